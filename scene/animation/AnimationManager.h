#pragma once
// The process-wide map from animation name to its `SkeletalAnimationInfo`,
// owning the records. Names are global over every skeleton type: the first
// record of a name stays, a later one is dropped (and named in the trace).
// Main thread only.

#include "scene/animation/SkeletalAnimationInfo.h"

#include <map>
#include <memory>
#include <string>

class AnimationManager {
public:
    AnimationManager() = default;
    ~AnimationManager() { clear(); }
    AnimationManager(const AnimationManager&) = delete;
    AnimationManager& operator=(const AnimationManager&) = delete;

    static AnimationManager& getInstance();

    // The record of the name, or null (said in the trace).
    SkeletalAnimationInfo* getAnimation(const std::string& name) const;
    // The record of the name, or null; silent.
    SkeletalAnimationInfo* findAnimation(const std::string& name) const;
    // Stores the record under the name when the name is new; otherwise the
    // record is deleted. True when stored.
    bool addAnimation(const std::string& name, std::unique_ptr<SkeletalAnimationInfo> record);
    // Deletes every record.
    void clear() { records_.clear(); }
    size_t size() const { return records_.size(); }

private:
    std::map<std::string, std::unique_ptr<SkeletalAnimationInfo>> records_;
};
