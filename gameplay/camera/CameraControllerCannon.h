#pragma once
// The camera that follows the girl while she aims a cannon
// ("controler_camera_cannon"): disabled until a cannon switches it on, then
// the whole view (weight 1) without smoothing (keep 0, take 1). The cannon
// hands it the point to follow every step; the first call after a reset
// snaps to it, later ones move a tenth of the way. Owned by the camera
// manager. Main thread only.

#include "gameplay/camera/CameraController.h"

class CameraControllerCannon : public CameraController {
public:
    CameraControllerCannon() : CameraController(Vector3(), Vector3())
    {
        keep_ = 0.0f;
        take_ = 1.0f;
        enabled = false;
    }

    void update(float /*dt*/) override { }
    void place() override { }
    float getWeight(const Vector3& /*playerPosition*/) const override { return enabled ? 1.0f : 0.0f; }
    // Position and target back to the origin: the next follow snaps.
    void reset() override
    {
        position_ = Vector3();
        target_ = Vector3();
    }

    // The eye goes towards `point`, the target towards point + offset.
    void follow(const Vector3& point, const Vector3& offset)
    {
        const Vector3 aim = point + offset;
        position_ = position_ == Vector3() ? point : position_ * 0.9f + point * 0.1f;
        target_ = target_ == Vector3() ? aim : target_ * 0.9f + aim * 0.1f;
    }
};
