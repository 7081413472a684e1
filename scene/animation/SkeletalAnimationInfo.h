#pragma once
// One named animation of an animation set: the record controllers and
// scripts start animations by. `type` 0 plays as a cycle (a looping
// animation blended by weight), any other value as an action (played once).
// For an action `blendIn` and `blendOut` are its fade-in and fade-out times
// in seconds; for a cycle `blendIn` is the weight it is blended to and
// `blendOut` the blend time in seconds. Owned by `AnimationManager`; main
// thread.

#include <string>

struct SkeletalAnimationInfo {
    static constexpr int kCycle = 0;
    static constexpr int kUnset = -100; // an attribute the set file leaves out

    SkeletalAnimationInfo() = default;
    SkeletalAnimationInfo(std::string name, int id, int type, float blendIn, float blendOut, int fps)
        : name(std::move(name)), id(id), type(type), blendIn(blendIn), blendOut(blendOut), fps(fps)
    {
    }
    virtual ~SkeletalAnimationInfo() = default;

    virtual void setActive(bool on) { active = on; }
    bool isCycle() const { return type == kCycle; }

    std::string name = "ERROR";
    int id = kUnset;   // the core-animation id within its skeleton type
    int type = kUnset; // 0 cycle, anything else action
    float blendIn = kUnset;
    float blendOut = kUnset;
    int fps = kUnset;    // kept for the controllers
    bool active = false; // set when started, cleared when stopped
};
