/*
 * Starts a piece of scenery on its looping animation and scales its time by a factor drawn once at
 * construction.
 */
#include "gameplay/objects/AnimatedScenarioObject.h"

#include "scene/animation/AnimationManager.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

AnimatedScenarioObject::AnimatedScenarioObject(const std::string& animationName)
    : WorldObject("typeAnimatedScenarioObject"), animationName_(animationName), speedFactor_(randomRange(0.5f, 1.0f))
{
}

void AnimatedScenarioObject::init()
{
    if (animation) {
        SkeletalAnimationInfo* info = AnimationManager::getInstance().findAnimation(animationName_);
        animation->clearAllCycles();
        if (info)
            animation->playCycle(info);
        // Comes after playCycle, so that the random offset advances the new cycle.
        animation->update(random01());
    }
    WorldObject::init();
}
