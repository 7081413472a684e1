#pragma once
// What an animation set reader hands its results to, implemented above the
// scene layer: the cache that keeps one skeleton type per set name (the
// resource cache), and the object that receives an animated instance (a
// world object and its render record). Main thread.

#include <memory>
#include <string>

class InstanceSkeletalAnimation;
class LoaderCounter;
class SkeletalAnimation;

class SkeletonCache {
public:
    virtual ~SkeletonCache() = default;
    // The first type of a name stays; a later one is deleted. Returns the cached type.
    virtual SkeletalAnimation* addSkeletalAnimation(const std::string& name,
                                                    std::unique_ptr<SkeletalAnimation> animation) = 0;
    virtual SkeletalAnimation* getSkeletalAnimation(const std::string& name) const = 0;
};

class AnimationTarget {
public:
    virtual ~AnimationTarget() = default;
    // The instance becomes the object's animation instance and its render
    // record's skinning instance.
    virtual void setAnimationInstance(std::unique_ptr<InstanceSkeletalAnimation> instance) = 0;
    // The render record's mesh becomes the cached mesh of the path (the
    // skinned ".mesh" cache), its load counted against the section.
    virtual void setSkinnedMesh(const std::string& meshPath, LoaderCounter* section) = 0;
};
