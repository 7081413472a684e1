#include "render/frame/Effect.h"

#include "render/frame/Render.h"

#include <atomic>

namespace {
// Serial ids of every effect made in the process, from 1.
std::atomic<int> gNextEffectId{1};
} // namespace

Effect::Effect(Render* render) : render_(render), id_(gNextEffectId.fetch_add(1)) { }

Effect::~Effect() = default;

void Effect::beginFadeOut()
{
    duration_ = fadeOut_;
    fadeIn_ = 0.0f;
    start_ = render_ ? render_->getClock() : 0.0f;
}

void Effect::setTimes(float duration, float fadeIn, float fadeOut)
{
    duration_ = duration;
    fadeIn_ = fadeIn;
    fadeOut_ = fadeOut;
}
