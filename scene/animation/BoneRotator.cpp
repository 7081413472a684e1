/*
 * Bends one bone from its animated pose toward a direction, by a share that fades in and out.
 * lookAt and stopLookAt only set the fade; update applies the turn, then moves the fade on.
 */
#include "scene/animation/BoneRotator.h"

#include "engine/util/MathHelpers.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

#include <cal3d/bone.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

void BoneRotator::setBone(InstanceSkeletalAnimation* instance, const std::string& boneName, float w)
{
    model = instance;
    boneId = instance ? instance->getBoneId(boneName) : -1;
    weight = w;
}

void BoneRotator::lookAt(const Vector3& direction)
{
    active = true;
    target = direction;
    // Each call restarts the fade, so calling this before every update would hold the share at 0.
    blend = 0.0f;
    speed = kBlendSpeed;
}

void BoneRotator::stopLookAt()
{
    blend = 1.0f;
    speed = -kBlendSpeed;
}

void BoneRotator::update()
{
    if (!active || boneId < 0 || !model || (target.x == 0.0f && target.y == 0.0f && target.z == 0.0f))
        return;
    std::vector<CalBone*>& bones = model->getCalModel().getSkeleton()->getVectorBone();
    if (size_t(boneId) >= bones.size())
        return;
    CalBone* bone = bones[boneId];
    Vector3 d = vec3Normalize(target);

    // The direction in the bone's own space.
    const CalQuaternion& absolute = bone->getRotationAbsolute();
    float n = absolute.x * absolute.x + absolute.y * absolute.y + absolute.z * absolute.z + absolute.w * absolute.w;
    CalQuaternion inverse = absolute;
    // The inverse is the conjugate over the squared length; a zero quaternion is left as it is to
    // avoid the division.
    if (n != 0.0f)
        inverse = CalQuaternion(-absolute.x / n, -absolute.y / n, -absolute.z / n, absolute.w / n);
    CalVector local(d.x, d.y, d.z);
    local *= inverse;

    // The share acts twice: on the angle, then again in the slerp.
    float f = weight * blend;
    // With weight 0.5 and blend 1, half the angle is halved again, leaving a quarter.
    Quaternion q = rotationTowards(axis, Vector3(local.x, local.y, local.z), f);
    q = quaternionSlerp(Quaternion(), q, f);

    // Cal3D's quaternion has w negated.
    CalQuaternion turn(q.x, q.y, q.z, -q.w);
    turn *= bone->getRotation();
    bone->setRotation(turn);
    bone->calculateState();

    blend += speed;
    if (blend > 1.0f) {
        blend = 1.0f;
    } else if (blend < 0.0f) {
        blend = 0.0f;
        // Only a finished fade-out ends the activity; a finished fade-in holds at 1.
        active = false;
    }
}
