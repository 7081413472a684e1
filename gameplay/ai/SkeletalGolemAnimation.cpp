/*
 * Turns animation names into records and forwards each request to the skeletal instance. The
 * constructor fills the name table once, and the methods that take a name go through find, whose
 * null answer covers both an unknown name and a missing instance, so they need no instance check
 * of their own. The two methods without a name test the instance themselves.
 */
#include "gameplay/ai/SkeletalGolemAnimation.h"

#include "scene/animation/AnimationManager.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

namespace {
constexpr int kActionDuration = 1; // getAnimationDuration's type for an action
}

SkeletalGolemAnimation::SkeletalGolemAnimation(InstanceSkeletalAnimation* instance,
                                               const std::vector<const char*>& names)
    : instance_(instance)
{
    AnimationManager& animations = AnimationManager::getInstance();
    for (const char* name : names) {
        // A name without a record stays out of the table, so an entry that is found is never null.
        if (SkeletalAnimationInfo* record = animations.getAnimation(name))
            records_[name] = record;
    }
}

SkeletalAnimationInfo* SkeletalGolemAnimation::find(const std::string& name) const
{
    auto it = records_.find(name);
    return instance_ && it != records_.end() ? it->second : nullptr;
}

void SkeletalGolemAnimation::playByType(const std::string& name)
{
    if (SkeletalAnimationInfo* record = find(name))
        instance_->playAnimation(record);
}

void SkeletalGolemAnimation::playCycle(const std::string& name)
{
    if (SkeletalAnimationInfo* record = find(name)) {
        // Cleared only once the record is found, so an unknown name leaves the running cycles
        // alone.
        instance_->clearAllCycles();
        instance_->playCycle(record);
    }
}

void SkeletalGolemAnimation::executeAction(const std::string& name)
{
    if (SkeletalAnimationInfo* record = find(name))
        instance_->executeAction(record);
}

void SkeletalGolemAnimation::playActionThenCycle(const std::string& action, const std::string& cycle)
{
    // An unknown cycle goes out as null and the action still plays; an unknown action drops the
    // cycle too.
    if (SkeletalAnimationInfo* record = find(action))
        instance_->playAction(record, find(cycle), nullptr);
}

void SkeletalGolemAnimation::stop(const std::string& name)
{
    if (SkeletalAnimationInfo* record = find(name))
        instance_->stopAnimation(record);
}

void SkeletalGolemAnimation::clearAllCycles()
{
    if (instance_)
        instance_->clearAllCycles();
}

void SkeletalGolemAnimation::removeAllActions()
{
    if (instance_)
        instance_->removeAllActions();
}

bool SkeletalGolemAnimation::isActionPlaying(const std::string& name) const
{
    SkeletalAnimationInfo* record = find(name);
    return record && instance_->isActionPlaying(record);
}

bool SkeletalGolemAnimation::isCycleActive(const std::string& name) const
{
    SkeletalAnimationInfo* record = find(name);
    return record && instance_->isCycleActive(record);
}

float SkeletalGolemAnimation::actionProgress(const std::string& name) const
{
    SkeletalAnimationInfo* record = find(name);
    return record ? instance_->getActionProgress(record->id) : 0.0f;
}

float SkeletalGolemAnimation::progressPercent(const std::string& name) const
{
    SkeletalAnimationInfo* record = find(name);
    if (!record)
        return 0.0f;
    const bool action = !record->isCycle();
    const float duration = instance_->getAnimationDuration(record->id, action ? kActionDuration : 0);
    // The negated test also catches a NaN duration, along with zero and negative ones, before the
    // division.
    if (!(duration > 0.0f))
        return 0.0f;
    // An action's time is asked for by record id, a cycle's from the instance as a whole. Time 0.5
    // of duration 2 gives 100 * 0.5 / 2 = 25.
    const float time = action ? instance_->getActionTime(record->id) : instance_->getAnimationTime();
    return 100.0f * time / duration;
}
