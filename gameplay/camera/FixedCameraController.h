#pragma once
// A zone camera that looks from a fixed eye at a fixed target and weighs
// the player's distance to its centre against its radius (the level's
// "fixed", "menu" and "fixedTarget" cameras). Owned by the camera manager.
// Main thread only.
//
// Still to come: the radial weight; this holds the settings.

#include "gameplay/camera/CameraController.h"

class FixedCameraController : public CameraController {
public:
    FixedCameraController(const Vector3& target, const Vector3& position, const Vector3& centre, float radius)
        : CameraController(position, target), centre_(centre), radius_(radius)
    {
    }

    const Vector3& getCentre() const { return centre_; }
    float getRadius() const { return radius_; }

private:
    Vector3 centre_;
    float radius_;
};
