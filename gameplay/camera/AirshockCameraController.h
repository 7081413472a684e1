#pragma once
// The view behind the girl during her gliding strike ("playerCamera",
// "meshes_Player_Camera"): a radial zone camera around the point she struck
// from, built disabled; the girl's controller hands it her transform.
// Owned by the camera manager. Main thread only.
//
// Still to come: the activation and the weight; this holds the settings.

#include "gameplay/camera/CameraController.h"

class Entity;

class AirshockCameraController : public CameraController {
public:
    explicit AirshockCameraController(float radius) : CameraController(Vector3(), Vector3()), radius_(radius)
    {
        enabled = false;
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
