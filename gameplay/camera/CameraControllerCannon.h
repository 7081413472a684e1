#pragma once
// The camera that follows the girl while she aims a cannon
// ("controler_camera_cannon"): position and target at the origin, keep 0,
// take 1, disabled until a cannon switches it on. Owned by the camera
// manager. Main thread only.
//
// Still to come: following the aim; this holds its initial state.

#include "gameplay/camera/CameraController.h"

class CameraControllerCannon : public CameraController {
public:
    CameraControllerCannon() : CameraController(Vector3(), Vector3())
    {
        keep_ = 0.0f;
        take_ = 1.0f;
        enabled = false;
    }
};
