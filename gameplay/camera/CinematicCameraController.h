#pragma once
// A camera flown by a cinematic: its eye and target follow the transforms
// of two world objects of the section (named after the camera, and after
// the camera + "Target") that the cinematic of the camera's name moves; it
// calls the level script's "onExit" + name once the cinematic has stopped
// and "onDisable" + name when it is switched off. Owned by the camera
// manager. Main thread only.
//
// Still to come: playing, following and the script calls; this holds the
// settings and the stored start poses.

#include "gameplay/camera/CameraController.h"

#include <string>

class Entity;

class CinematicCameraController : public CameraController {
public:
    CinematicCameraController(Entity* eyeNode, Entity* targetNode, const Vector3& eyePosition,
                              const Vector3& targetPosition, const std::string& name, float fovDegrees, bool active)
        : CameraController(eyePosition, targetPosition),
          eyeNode_(eyeNode),
          targetNode_(targetNode),
          eyeStart_(eyePosition),
          targetStart_(targetPosition),
          name_(name),
          fov_(fovDegrees),
          initialActive_(active)
    {
        keep_ = 0.0f;
        take_ = 1.0f;
        enabled = active;
    }

    Entity* getEyeNode() const { return eyeNode_; }
    Entity* getTargetNode() const { return targetNode_; }
    const Vector3& getEyeStart() const { return eyeStart_; }
    const Vector3& getTargetStart() const { return targetStart_; }
    const std::string& getName() const { return name_; }
    float getFov() const { return fov_; } // degrees
    bool getInitialActive() const { return initialActive_; }

private:
    Entity* eyeNode_;    // the eye object's transform, owned by its section
    Entity* targetNode_; // the target object's transform, owned by its section
    Vector3 eyeStart_;
    Vector3 targetStart_;
    std::string name_;
    float fov_;
    bool initialActive_;
};
