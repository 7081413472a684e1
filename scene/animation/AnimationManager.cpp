/*
 * Looks up and stores animation records by name in one ordered map that owns them. getAnimation is
 * findAnimation plus a log line for a missing name.
 */
#include "scene/animation/AnimationManager.h"

#include "engine/util/ProcessService.h"

#include "platform/core/Log.h"

AnimationManager& AnimationManager::getInstance() { return ProcessService<AnimationManager>::get(); }

SkeletalAnimationInfo* AnimationManager::findAnimation(const std::string& name) const
{
    auto it = records_.find(name);
    return it == records_.end() ? nullptr : it->second.get();
}

SkeletalAnimationInfo* AnimationManager::getAnimation(const std::string& name) const
{
    SkeletalAnimationInfo* record = findAnimation(name);
    if (!record)
        debugLog("AnimationManager: no animation named %s\n", name.c_str());
    return record;
}

bool AnimationManager::addAnimation(const std::string& name, std::unique_ptr<SkeletalAnimationInfo> record)
{
    // Refusing null keeps a null result of findAnimation meaning that the name is absent.
    if (!record)
        return false;
    // The null placeholder joins test and insertion in one lookup; a new slot is filled just
    // below.
    auto [it, added] = records_.try_emplace(name, nullptr);
    if (!added) {
        debugLog("AnimationManager: the animation %s is already registered; the later one is dropped\n", name.c_str());
        return false;
    }
    it->second = std::move(record);
    return true;
}
