#pragma once
// The zone camera of weight 1 that follows the girl up the inside of the
// tower ("Nimbrels_K_torre_CameraTower"): it looks from below her, along
// her up axis, at a point one unit above her, and shakes its target on
// request (the girl's impacts in the tower). The girl's controller and the
// scripts switch it on and off; while on it is the whole view. The centre
// and radius are kept and never used. Owned by the camera manager. Main
// thread only.

#include "gameplay/camera/CameraController.h"

#include <cstdint>

class Entity;

class TowerCameraController : public CameraController {
public:
    static constexpr float kTargetShift = 1.1f; // the first target, moved in x and z
    static constexpr float kShakeIntensity = 0.1f;
    static constexpr uint32_t kShakeDuration = 300; // milliseconds

    TowerCameraController(const Vector3& target, const Vector3& position, const Vector3& centre, float radius)
        : CameraController(position, target + Vector3(kTargetShift, 0.0f, kTargetShift)),
          centre_(centre),
          radius_(radius)
    {
        keep_ = 0.1f;
        take_ = 0.9f;
    }

    // Placed from the girl's position and up axis alone; no girl: nothing.
    void update(float dt) override;
    void place() override { }
    void setShake(bool on) override;
    float getWeight(const Vector3& /*playerPosition*/) const override { return 1.0f; }

    void setNode(Entity* node) { node_ = node; }
    Entity* getNode() const { return node_; }
    const Vector3& getCentre() const { return centre_; }
    float getRadius() const { return radius_; }

private:
    Vector3 centre_;
    float radius_;
    Entity* node_ = nullptr; // the girl's transform, not owned
    uint32_t shakeStart_ = 0;
};
