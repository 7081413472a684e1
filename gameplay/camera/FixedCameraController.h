#pragma once
// A zone camera that looks from a fixed eye at a fixed target and weighs
// the girl's distance to its centre against its radius (the level's
// "fixed", "menu" and "fixedTarget" cameras). A radius of the largest float
// (the level's default) weighs 1 everywhere. Owned by the camera manager.
// Main thread only.

#include "gameplay/camera/CameraController.h"

class FixedCameraController : public CameraController {
public:
    FixedCameraController(const Vector3& target, const Vector3& position, const Vector3& centre, float radius)
        : CameraController(position, target), centre_(centre), radius_(radius)
    {
    }

    void update(float /*dt*/) override { }
    void place() override { }
    float getWeight(const Vector3& playerPosition) const override
    {
        return radialWeight(vec3Length(playerPosition - centre_), radius_);
    }

    const Vector3& getCentre() const { return centre_; }
    float getRadius() const { return radius_; }

private:
    Vector3 centre_;
    float radius_;
};
