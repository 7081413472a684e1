#pragma once
// A camera flown by a cinematic: its eye and target follow the transforms
// of two world objects of the section (named after the camera, and after
// the camera + "Target") that the cinematic of the camera's name moves.
// Switched on, it poses them at their start, plays the cinematic, takes
// the whole view (weight 1, no smoothing) and marks a cinematic as running
// (no pause menu); once the cinematic has stopped it calls the level
// script's "onExit" + name every step until the script switches it off.
// `disable` calls "onDisable" + name(name) and puts the cinematic back at
// its start. Script calls run with the caller (the altar that owns the
// camera, or none) as the current caller. Owned by the camera manager.
// Main thread only.

#include "engine/util/ScriptHandle.h"
#include "gameplay/camera/CameraController.h"

#include <string>

class Entity;
class InterfaceWorldObject;

class CinematicCameraController : public CameraController {
public:
    static constexpr float kHighQualitySquaredDistance = 562500.0f; // 750 units

    // Poses the nodes at the given start positions (`place`).
    CinematicCameraController(Entity* eyeNode, Entity* targetNode, const Vector3& eyePosition,
                              const Vector3& targetPosition, const std::string& name, float fovDegrees, bool active);

    void setActive(bool on) override;
    void disable() override;
    void reset() override;
    void update(float dt) override;
    void place() override;
    float getWeight(const Vector3& /*playerPosition*/) const override { return enabled ? 1.0f : 0.0f; }

    void setCaller(InterfaceWorldObject* caller);
    InterfaceWorldObject* getCaller() const;

    Entity* getEyeNode() const { return eyeNode_; }
    Entity* getTargetNode() const { return targetNode_; }
    const Vector3& getEyeStart() const { return eyeStart_; }
    const Vector3& getTargetStart() const { return targetStart_; }
    const std::string& getName() const { return name_; }
    float getFov() const { return fov_; } // degrees
    bool getInitialActive() const { return initialActive_; }
    int getCinematicId() const { return cinematicId_; }
    bool isStarted() const { return started_; }

private:
    Entity* eyeNode_;    // the eye object's transform, owned by its section
    Entity* targetNode_; // the target object's transform, owned by its section
    ScriptHandle caller_;
    int cinematicId_ = -1;
    std::string name_;
    Vector3 eyeStart_;
    Vector3 targetStart_;
    float fov_;
    bool endTestOff_;
    bool initialEndTestOff_;
    bool initialActive_;
    bool started_ = false;
};
