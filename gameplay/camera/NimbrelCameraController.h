#pragma once
// The orbit camera ("controler_camera_orbit"), the manager's normal active
// controller: it circles a point 1.5 units above the girl at the configured
// distance, turns with the player's look input on the ground, pulls itself
// behind her heading while she glides (input ignored), slides in front of
// obstacles by ray tests while the render camera's collision flag is set,
// and shakes on request. The smoothing factors blend from one mode's pair
// to the other's after a mode change. Configured once from section
// "camera" right after the map reader makes it. Owned by the camera
// manager. Main thread only.

#include "gameplay/camera/CameraController.h"

#include <cstdint>

class Camera;
class Entity;

class NimbrelCameraController : public CameraController {
public:
    static constexpr const char* kConfigSection = "camera";
    static constexpr float kCentreHeight = 1.5f;
    static constexpr float kMinDistance = 0.3f;
    // Every collision group but player, wisp, noCameraCollision and
    // air_current.
    static constexpr int32_t kRayMask = 65258;

    explicit NimbrelCameraController(Camera* camera) : CameraController(Vector3(), Vector3()), camera_(camera) { }

    // Reads every key of section "camera"; the ground factors become the
    // keep and take factors, the ground distance the current and maximum
    // distance, the ground angles the current ones.
    void loadConfig();

    void update(float dt) override;
    // Re-aims behind the girl (onActivate).
    void place() override { onActivate(); }
    void setGliding(bool on) override;
    void setShake(bool on) override;
    // Stands behind the girl looking along her front; no girl: nothing.
    void onActivate() override;
    // The orbit centre.
    void setTarget(const Vector3& centre) override { centre_ = centre; }
    float getWeight(const Vector3& /*playerPosition*/) const override { return 1.0f; }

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
    float getYaw() const { return yaw_; }
    float getPitch() const { return pitch_; }
    void setYawPitch(float yaw, float pitch)
    {
        yaw_ = yaw;
        pitch_ = pitch;
    }
    const Vector3& getCentre() const { return centre_; }
    bool isGliding() const { return gliding_; }
    bool isTransitionRunning() const { return transitionRunning_; }

private:
    // Clamps the pitch, puts the eye on the orbit and, with camera
    // collision on, in front of what the rays hit.
    void placeOrbit();

    Camera* camera_; // the manager's render camera
    Entity* node_ = nullptr;
    Settings settings_;
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    Vector3 centre_;
    float distance_ = 0.0f;
    float maxDistance_ = 0.0f;
    float maxAngle_ = 60.0f;
    float minAngle_ = 1.0f;
    float progress_ = 0.0f;
    bool transitionRunning_ = false;
    bool gliding_ = false;
    uint32_t shakeStart_ = 0;
};
