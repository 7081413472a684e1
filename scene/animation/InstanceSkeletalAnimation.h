#pragma once
// One object's animated instance of a skeleton type: its cycles, its root
// transform (a position and a rotation in the animation library's
// convention, the Direct3D quaternion with w negated) and the root-motion
// switch with which an action moves that transform. Owned by its world
// object; main thread only.
//
// This is the part of the instance that the world-object model drives; the
// skeleton playback itself grows here with the animation subsystem.

#include "platform/math/Math3D.h"

#include <string>

class SkeletalAnimation;

class InstanceSkeletalAnimation {
public:
    explicit InstanceSkeletalAnimation(SkeletalAnimation* skeleton) : skeleton_(skeleton) {}
    virtual ~InstanceSkeletalAnimation() = default;
    InstanceSkeletalAnimation(const InstanceSkeletalAnimation&) = delete;
    InstanceSkeletalAnimation& operator=(const InstanceSkeletalAnimation&) = delete;

    // Advances the instance by dt seconds; with root motion on, the running
    // action moves the root transform.
    virtual void update(float /*dt*/) {}

    SkeletalAnimation* getSkeleton() const { return skeleton_; }
    // Attaches the skeleton type's meshes to this instance.
    virtual void attachMeshes() {}
    // Starts or raises the named cycle to `weight` over `delay` seconds.
    virtual void blendCycleByName(const std::string& name, float /*weight*/, float /*delay*/) { lastCycle = name; }
    virtual void lookAt(const Vector3& /*direction*/) {}
    virtual void stopLookAt() {}

    void setRootMotion(bool on) { rootMotion = on; }
    bool hasRootMotion() const { return rootMotion; }
    void setRootPosition(const Vector3& p) { rootPosition = p; }
    const Vector3& getRootPosition() const { return rootPosition; }
    // The rotation in the animation library's convention (w negated).
    void setRootRotation(const Quaternion& q) { rootRotation = q; }
    const Quaternion& getRootRotation() const { return rootRotation; }

    bool rootMotion = false;
    Vector3 rootPosition;
    Quaternion rootRotation;
    std::string lastCycle; // the cycle most recently blended in by name

private:
    SkeletalAnimation* skeleton_; // the skeleton type, owned by LoadManager
};
