#pragma once
// One piece of a bridge that flies from where it is to its assembled place
// when its bridge section comes: an ease-out over its own 1 to 3 s (drawn
// from the shared generator when it is made), snapping to the final pose
// once 90% of the time has passed. Owned by its section. Main thread only.

#include "gameplay/objects/CinematicNodeObject.h"

class BridgePart : public CinematicNodeObject {
public:
    // `finalMatrix` already stands in the section (its offset added).
    BridgePart(const Matrix& finalMatrix, const Matrix& startMatrix);

    void update(float dt) override;
    // From the current pose towards the final one.
    void startMoving();

    const Matrix& getFinalMatrix() const { return finalMatrix_; }
    const Vector3& getFinalPosition() const { return finalPosition_; }
    const Quaternion& getFinalRotation() const { return finalRotation_; }
    float getDuration() const { return duration_; }
    float getProgress() const { return progress_; }
    bool isMoving() const { return moving_; }

private:
    Matrix finalMatrix_;
    Vector3 startPosition_;
    Vector3 finalPosition_;
    Quaternion startRotation_;
    Quaternion finalRotation_;
    float progress_ = 0.0f; // eased
    float time_ = 0.0f;     // seconds
    float duration_;        // seconds
    bool moving_ = false;
};
