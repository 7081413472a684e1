#pragma once
// A two-bone skeleton type built in code ("root" and its child "tip" one unit
// up), with cycles and actions whose root tracks move in known steps, for
// the mixer, instance and cache tests.

#include "scene/animation/AnimationManager.h"
#include "scene/animation/AnimationTarget.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/CalCoreBuilder.h"
#include "scene/animation/SkeletalAnimation.h"
#include "scene/animation/SkeletalAnimationInfo.h"

#include <cal3d/coremodel.h>

#include <map>
#include <memory>
#include <string>

namespace animtest {

constexpr float kStep = 1.0f / 60.0f;

// Root translation keys (0, y0, 0) -> (0, y1, 0) over the duration, tip
// turning about X by `tipAngle` at the end.
inline CalCoreAnimationPtr rootSlide(float duration, float y0, float y1, float tipAngle = 0.0f)
{
    return buildCoreAnimation(duration,
                              {{0, {{0.0f, {0, y0, 0}, {}}, {duration, {0, y1, 0}, {}}}},
                               {1, {{0.0f, {0, 0, 1}, {}}, {duration, {0, 0, 1}, calRotation({1, 0, 0}, tipAngle)}}}});
}

inline std::vector<CoreBoneSpec> twoBones() { return {{"root", -1, {0, 0, 0}, {}}, {"tip", 0, {0, 0, 1}, {}}}; }

// The type and its records, owned together. Records are the type's own
// (not the process-wide registry).
struct TwoBoneSet {
    explicit TwoBoneSet(const std::string& name = "twoBones") : type(std::make_unique<SkeletalAnimation>(name))
    {
        type->getCoreModel().setCoreSkeleton(buildCoreSkeleton(twoBones()).get());
    }
    SkeletalAnimationInfo* add(const std::string& name, CalCoreAnimationPtr animation, int kind, float blendIn,
                               float blendOut)
    {
        int id = type->getCoreModel().addCoreAnimation(animation.get());
        type->getCoreModel().addAnimationName(name, id);
        records.addAnimation(name, std::make_unique<SkeletalAnimationInfo>(name, id, kind, blendIn, blendOut, 30));
        return records.findAnimation(name);
    }
    std::unique_ptr<SkeletalAnimation> type;
    AnimationManager records;
};

// The skeleton cache and the receiving object, as the game's cache and world
// objects take them.
struct FakeCache : SkeletonCache {
    SkeletalAnimation* addSkeletalAnimation(const std::string& name, std::unique_ptr<SkeletalAnimation> a) override
    {
        return types.try_emplace(name, std::move(a)).first->second.get();
    }
    SkeletalAnimation* getSkeletalAnimation(const std::string& name) const override
    {
        auto it = types.find(name);
        return it == types.end() ? nullptr : it->second.get();
    }
    std::map<std::string, std::unique_ptr<SkeletalAnimation>> types;
};

struct FakeTarget : AnimationTarget {
    void setAnimationInstance(std::unique_ptr<InstanceSkeletalAnimation> i) override { instance = std::move(i); }
    void setSkinnedMesh(const std::string& path, LoaderCounter* s) override
    {
        meshPath = path;
        section = s;
    }
    std::unique_ptr<InstanceSkeletalAnimation> instance;
    std::string meshPath;
    LoaderCounter* section = nullptr;
};

} // namespace animtest
