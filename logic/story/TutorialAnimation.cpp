/*
 * Steps a sprite sheet through a list of tracks and shows it with an effect of the current world's
 * renderer. start() goes back to the first track and passes the effect frame_, the pointer to the
 * frame number that nextFrame() moves on. The effect is looked up for each use, and without one
 * the frame count still works while nothing is drawn.
 */
#include "logic/story/TutorialAnimation.h"

#include "render/effects/ScreenEffects.h"
#include "render/effects/TutorialEffect.h"
#include "render/frame/Render.h"
#include "resources/LoadManager.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiScene.h"

TutorialAnimation::TutorialAnimation(const std::string& type, const std::string& img, const Vector2& position,
                                     float scale, int columns, int rows, float frameWidth, float frameHeight)
    : type_(type),
      img_(img),
      effectName_(type == kAnimationType ? screeneffects::kTutorialAnimations : screeneffects::kTutorialControls),
      texture_(LoadManager::getInstance().findTexture(img)),
      position_(position),
      scale_(scale),
      columns_(columns),
      rows_(rows),
      frameWidth_(frameWidth),
      frameHeight_(frameHeight)
{
}

TutorialAnimation::~TutorialAnimation() = default;

TutorialEffect* TutorialAnimation::getEffect() const
{
    MultiScene* world = getCurrentMultiScene();
    Render* render = world ? world->getRenderer() : nullptr;
    return render ? dynamic_cast<TutorialEffect*>(render->getEffect(effectName_)) : nullptr;
}

bool TutorialAnimation::isFor(bool pad) const
{
    // The animation type suits both input devices; the other two types each match one.
    return type_ == kAnimationType || type_ == (pad ? kGamepadType : kKeyboardType);
}

void TutorialAnimation::start(float fadeIn, float fadeOut)
{
    if (tracks_.empty())
        return;
    count_ = 0;
    track_ = 0;
    *frame_ = tracks_[0]->start;
    // Set even when no effect was found, but not when there are no tracks.
    started_ = true;
    if (TutorialEffect* effect = getEffect()) {
        effect->setTexture(texture_);
        effect->setSpriteAnimation(Effect::kEndless, fadeIn, fadeOut, frameWidth_, frameHeight_, rows_, columns_,
                                   scale_, position_, frame_);
        effect->getRender()->activateEffect(effect);
    }
}

void TutorialAnimation::nextFrame()
{
    if (tracks_.empty())
        return;
    // A track from 3 to 5 with 2 loops gives 3, 4, 5, 3, 4, 5: stepping past 5 goes back to 3 and
    // counts a pass, and the second pass moves on to the next track.
    const AnimationTrack& track = *tracks_[track_];
    if (++*frame_ <= track.end)
        return;
    *frame_ = track.start;
    if (++count_ < track.loops)
        return;
    // After the last track the first one follows, so the sequence repeats.
    track_ = (track_ + 1) % tracks_.size();
    count_ = 0;
    *frame_ = tracks_[track_]->start;
}

void TutorialAnimation::fadeOut()
{
    // Frame and track stay where they are; start() is what rewinds them.
    if (TutorialEffect* effect = getEffect())
        effect->beginFadeOut();
}
