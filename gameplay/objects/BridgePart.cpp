/*
 * Moves a piece from a recorded start pose to its final one, with position and rotation driven by
 * the same eased progress. startMoving() takes the present pose as the start, so a call in
 * mid-flight sets off from there with the full duration.
 */
#include "gameplay/objects/BridgePart.h"

namespace {
constexpr float kSnapProgress = 0.99f;
}

BridgePart::BridgePart(const Matrix& finalMatrix, const Matrix& startMatrix)
    : CinematicNodeObject("bridgePart", startMatrix), finalMatrix_(finalMatrix), duration_(1.0f + 2.0f * random01())
{
    Vector3 scale;
    matrixDecompose(finalMatrix_, scale, finalRotation_, finalPosition_);
}

void BridgePart::startMoving()
{
    moving_ = true;
    startPosition_ = getPosition();
    startRotation_ = getRotation();
    time_ = 0.0f;
    progress_ = 0.0f;
}

void BridgePart::update(float dt)
{
    WorldObject::update(dt);
    if (!moving_)
        return;
    time_ += dt;
    const float t = time_ / duration_;
    // Fast at first, then slowing: t = 0.5 gives 0.75, and t = 0.9 gives 0.9 * 1.1 = 0.99, the
    // snap threshold.
    progress_ = t * (2.0f - t);
    if (progress_ >= kSnapProgress) {
        moving_ = false;
        setPosition(finalPosition_);
        setRotation(finalRotation_);
        return;
    }
    setPosition(startPosition_ + (finalPosition_ - startPosition_) * progress_);
    setRotation(quaternionSlerp(startRotation_, finalRotation_, progress_));
}
