/*
 * Hangs the eye and target on a node's position and up vector, anew at each update, with an
 * optional shake.
 */
#include "gameplay/camera/TowerCameraController.h"

#include "engine/util/MathHelpers.h"
#include "gameplay/objects/Entity.h"
#include "platform/core/Clock.h"

void TowerCameraController::update(float /*dt*/)
{
    if (!node_)
        return;
    const Vector3& p = node_->position;
    const Vector3& u = node_->up;
    up_ = u;
    // With up at (0, 1, 0) the eye ends 1.5 below the node and the target 1 above it.
    position_ = p + u * 2.0f - Vector3(0.0f, 3.0f, 0.0f) - u * 0.5f;
    target_ = p + u;
    if (shake_) {
        // Only the target shakes; the eye stays put.
        target_.x += kShakeIntensity * random01();
        target_.y += kShakeIntensity * random01();
        target_.z += kShakeIntensity * random01();
        if (platform::timeGetTime() - shakeStart_ > kShakeDuration)
            shake_ = false;
    }
}

void TowerCameraController::setShake(bool on)
{
    shake_ = on;
    shakeStart_ = platform::timeGetTime();
}
