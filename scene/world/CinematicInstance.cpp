/*
 * Plays one track onto the objects bound to its nodes. Binding stores a checked handle and a node,
 * `start` works out the offsets of each binding from where its object stands, and `update`
 * advances the clock and poses the objects through those offsets. Bindings should therefore be
 * added before `start`, which is what fills their offsets in.
 */
#include "scene/world/CinematicInstance.h"

#include "gameplay/objects/InterfaceWorldObject.h"
#include "scene/animation/CinematicAnimation.h"

#include <cmath>

CinematicInstance::CinematicInstance(CinematicAnimation* track, float timeScale, bool onlyRotation)
    : timeScale_(timeScale), track_(track), onlyRotation_(onlyRotation)
{
}

float CinematicInstance::getLength() const { return track_ ? track_->getLength() : 0.0f; }

void CinematicInstance::addBinding(InterfaceWorldObject* object, const std::string& nodeName)
{
    const CinematicNode* node = track_ && object ? track_->getNode(nodeName) : nullptr;
    if (!node)
        return;
    CinematicBinding binding;
    binding.object = object->scriptHandle();
    binding.node = node;
    bindings_.push_back(binding);
}

// The absolute value lets a backward run use negative times: with a length of 4, the times -4, -1
// and 0 give 1, 0.25 and 0.
float CinematicInstance::position() const { return std::fabs(time_ / getLength()); }

void CinematicInstance::start(bool loop, float time, bool relative)
{
    time_ = time;
    loop_ = loop;
    relative_ = relative;
    endTime_ = time + getLength();
    const float t = position();
    const uint32_t keys = track_ ? track_->getKeyCount() : 0;
    for (CinematicBinding& binding : bindings_) {
        InterfaceWorldObject* object = InterfaceWorldObject::resolve(binding.object);
        if (!object)
            continue;
        const Vector3 p = samplePosition(*binding.node, t, keys);
        const Quaternion q = sampleRotation(*binding.node, t, keys);
        // Undo the track's own turn at t, then turn as the object stands.
        binding.rotationOffset = quaternionMultiply(quaternionConjugate(q), object->getRotation());
        // With unit quaternions, `pose` at this same t multiplies q by its conjugate and the
        // object's rotation, which leaves that rotation, and the turned p cancels out of the
        // position.
        binding.positionOffset = object->getPosition() - quaternionRotate(binding.rotationOffset, p);
    }
}

void CinematicInstance::pose(const CinematicBinding& binding, float t) const
{
    InterfaceWorldObject* object = InterfaceWorldObject::resolve(binding.object);
    if (!object)
        return;
    // A binding exists only when `addBinding` had a track, so the pointer needs no check here.
    const uint32_t keys = track_->getKeyCount();
    if (!onlyRotation_) {
        const Vector3 p = samplePosition(*binding.node, t, keys);
        object->setPosition(quaternionRotate(binding.rotationOffset, p) + binding.positionOffset);
    }
    const Quaternion q = sampleRotation(*binding.node, t, keys);
    object->setRotation(quaternionMultiply(q, binding.rotationOffset));
}

void CinematicInstance::apply(float t)
{
    for (const CinematicBinding& binding : bindings_)
        pose(binding, t);
}

bool CinematicInstance::update(float dt)
{
    if (!track_ || !track_->isLoaded())
        return false;
    time_ += timeScale_ * dt;
    if (loop_ && time_ > endTime_) {
        // The overshoot is kept: with a length of 4, a time of 4.1 goes on from 0.1.
        time_ -= getLength();
        if (relative_)
            start(true, time_, true);
    }
    const bool ended = !loop_ && endTime_ < time_;
    // A run that has ended stands at its end: the last key forward, the
    // first key for a backward run (whose time passed 0, where |time| would
    // turn back into the track).
    apply(ended ? std::fabs(endTime_ / getLength()) : position());
    return ended;
}
