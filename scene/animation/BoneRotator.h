#pragma once
// Turns one bone toward a look-at direction on top of the animated pose (the
// girl's torso, neck and head). `lookAt` fades the turn in over 100 updates,
// `stopLookAt` starts it at full share and fades it out over 100 updates,
// after which the rotator rests. Stored by value in its instance; main
// thread.

#include "platform/math/Math3D.h"

#include <string>

class InstanceSkeletalAnimation;

class BoneRotator {
public:
    // Change of `blend` per update while fading in or out.
    static constexpr float kBlendSpeed = 0.01f;

    virtual ~BoneRotator() = default;

    // model = instance; boneId = the core skeleton's id of the name (-1 when
    // there is none); weight = the rotator's share of the full turn.
    void setBone(InstanceSkeletalAnimation* instance, const std::string& boneName, float weight);
    void lookAt(const Vector3& direction);
    void stopLookAt();
    // Turns the bone (and so its children) by its share toward the target.
    void update();

    Vector3 axis{0, 1, 0}; // the bone-space direction turned toward the target
    Vector3 target;        // model-space look-at direction; (0, 0, 0): none
    int boneId = -1;
    InstanceSkeletalAnimation* model = nullptr;
    float blend = 1.0f; // fade factor, 0..1
    float weight = 1.0f;
    bool active = false;
    float speed = 0.0f; // change of blend per update
};
