#include "render/frame/Effect.h"

#include "render/frame/Render.h"

namespace {
int nextEffectId = 1; // serial ids of every effect made in the process
}

Effect::Effect(Render* render) : render_(render), id_(nextEffectId++) { }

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
