#pragma once
// The view behind the girl during her gliding strike ("playerCamera",
// "meshes_Player_Camera"): a radial zone camera around the point she struck
// from, built disabled; the girl's controller hands it her transform and
// switches it on for the strike. Switched on, it looks from 8 units behind
// her at where she is, over a zone of radius 90. Owned by the camera
// manager. Main thread only.

#include "gameplay/camera/CameraController.h"
#include "gameplay/objects/Entity.h"

class AirshockCameraController : public CameraController {
public:
    static constexpr float kDistanceBehind = 8.0f;
    static constexpr float kStrikeRadius = 90.0f;

    explicit AirshockCameraController(float radius) : CameraController(Vector3(), Vector3()), radius_(radius)
    {
        enabled = false;
    }

    void update(float /*dt*/) override { }
    void place() override { }
    float getWeight(const Vector3& playerPosition) const override
    {
        return radialWeight(vec3Length(playerPosition - centre_), radius_);
    }
    // On: placed behind the followed girl (without one, only switched on).
    void setActive(bool on) override
    {
        if (on && node_) {
            centre_ = node_->position;
            setTarget(centre_);
            setPosition(centre_ - node_->front * kDistanceBehind);
            setUp(Vector3(0, 1, 0));
            radius_ = kStrikeRadius;
        }
        enabled = on;
    }

    float getRadius() const { return radius_; }
    const Vector3& getCentre() const { return centre_; }
    void setNode(Entity* node) { node_ = node; }
    Entity* getNode() const { return node_; }

private:
    Vector3 centre_;
    float radius_;
    Entity* node_ = nullptr; // the girl's transform, not owned
};
