#pragma once
// The orbit camera ("controler_camera_orbit"), the manager's normal active
// controller: it circles a point above the girl at the configured distance.
// Configured once from section "camera" right after the map reader makes
// it. Owned by the camera manager. Main thread only.
//
// Still to come: the orbit, the glide mode, the ray slides and the shake;
// this holds the configuration and the render camera.

#include "gameplay/camera/CameraController.h"

#include <cstdint>

class Camera;
class Entity;

class NimbrelCameraController : public CameraController {
public:
    static constexpr const char* kConfigSection = "camera";

    explicit NimbrelCameraController(Camera* camera) : CameraController(Vector3(), Vector3()), camera_(camera) { }

    // Reads every key of section "camera"; the ground factors become the
    // keep and take factors, the ground distance the current and maximum
    // distance, the ground angles the current ones.
    void loadConfig();

    Camera* getCamera() const { return camera_; }
    void setNode(Entity* node) { node_ = node; }
    Entity* getNode() const { return node_; }

    struct Settings {
        float initialCameraEasing = 0.0f;
        float minCameraEasing = 0.0f;
        float deltaCameraEasing = 0.0f;
        float groundCameraDistance = 0.0f;
        float glideCameraDistance = 0.0f;
        float timeToCorrectCamerainAir = 1000.0f;
        float cameraCorrectionSpeed = 0.0f;
        float groundOldFactor = kKeepFactor;
        float groundDesiredFactor = kTakeFactor;
        float groundMaxAngle = 60.0f;
        float groundMinAngle = 1.0f;
        float glideOldFactor = 0.0f;
        float glideDesiredFactor = 0.0f;
        float glideMaxAngle = 80.0f;
        float glideMinAngle = -80.0f;
        float shakeIntensity = 0.1f;
        uint32_t shakeDuration = 200; // milliseconds
    };
    const Settings& getSettings() const { return settings_; }
    float getDistance() const { return distance_; }
    float getMaxDistance() const { return maxDistance_; }
    float getMaxAngle() const { return maxAngle_; }
    float getMinAngle() const { return minAngle_; }

private:
    Camera* camera_; // the manager's render camera
    Entity* node_ = nullptr;
    Settings settings_;
    float distance_ = 0.0f;
    float maxDistance_ = 0.0f;
    float maxAngle_ = 60.0f;
    float minAngle_ = 1.0f;
};
