#pragma once
// The zone camera of weight 1 that follows the girl up the inside of the
// tower ("Nimbrels_K_torre_CameraTower"). Owned by the camera manager.
// Main thread only.
//
// Still to come: following the girl and the shake; this holds the
// construction values (the centre and radius are kept and never used).

#include "gameplay/camera/CameraController.h"

class Entity;

class TowerCameraController : public CameraController {
public:
    static constexpr float kTargetShift = 1.1f; // the first target, moved in x and z

    TowerCameraController(const Vector3& target, const Vector3& position, const Vector3& centre, float radius)
        : CameraController(position, target + Vector3(kTargetShift, 0.0f, kTargetShift)),
          centre_(centre),
          radius_(radius)
    {
        keep_ = 0.1f;
        take_ = 0.9f;
    }

    const Vector3& getCentre() const { return centre_; }
    float getRadius() const { return radius_; }
    // The girl's transform, set by the world after loading (not owned).
    void setNode(Entity* node) { node_ = node; }
    Entity* getNode() const { return node_; }

private:
    Entity* node_ = nullptr;
    Vector3 centre_;
    float radius_;
};
