#pragma once
// The one placer of the render camera. Holds the camera controllers by name
// (byte order): one active controller kept apart (normally the orbit camera
// that follows the girl), the zone cameras in the map, the random menu
// cameras among them. Each step the first enabled zone camera with a
// positive weight for the girl's position is blended over the active one by
// that weight, the result is smoothed against the previous step with the
// factors of whichever leads, and the render camera looks at it. Scripts
// switch controllers by name, force one onto the render camera at once,
// change the field of view and the collision flag, and pick random menu
// backgrounds. Also keeps the cinematic-active flag (while set, Escape
// opens no pause menu). Owns the controllers and the render camera; links
// to the renderer the game owns. Main thread only.

#include "engine/util/ProcessService.h"
#include "gameplay/camera/Camera.h"
#include "gameplay/camera/CameraController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Render;

class CameraManager {
public:
    static CameraManager& getInstance() { return ProcessService<CameraManager>::get(); }
    ~CameraManager() { clear(); }

    // Once per step outside menu mode. Without an active controller it does
    // nothing.
    void update(float dt, const Vector3& playerPosition);

    // A name already present (or the active name) keeps its controller: the
    // new one is deleted and the answer is false.
    bool addController(const std::string& name, std::unique_ptr<CameraController> controller);
    // addController, and the controller also becomes a random menu camera.
    bool addRandomController(const std::string& name, std::unique_ptr<CameraController> controller);
    // The active controller under the active name, otherwise the map's.
    CameraController* getController(const std::string& name) const;
    // The named controller leaves the map and becomes the active one; the
    // previous active one goes back into the map under its name. A name the
    // map does not hold changes nothing.
    void setActiveController(const std::string& name);
    CameraController* getActiveController() const { return active_.get(); }
    const std::string& getActiveName() const { return activeName_; }
    const std::map<std::string, std::unique_ptr<CameraController>>& getControllers() const { return controllers_; }
    const std::vector<CameraController*>& getRandomControllers() const { return random_; }
    CameraController* getCurrentRandomController() const { return currentRandom_; }

    // By name; false (or nothing) for a name that names no controller.
    bool setControllerActive(const std::string& name, bool on);
    void resetController(const std::string& name);
    void shakeController(const std::string& name);

    // The render camera takes the controller's pose at once, without a
    // collision sweep (after the controller's onActivate); the next update
    // computes but does not apply its result, the one after smooths from
    // the forced pose. Null: nothing.
    void forcePosition(CameraController* controller);
    void forcePositionByName(const std::string& name);

    // On: the current menu camera is switched off and one drawn from the
    // shared generator is switched on and forced; off: the current one is
    // switched off. An empty list changes nothing.
    void setRandomCamera(bool on);

    // New game: every map controller that is enabled is disabled, then
    // reset; camera collision on; no current menu camera. The active
    // controller is not touched.
    void resetAll();

    // Forwarded to the active controller.
    void setGliding(bool on);
    // Radians, to the render camera.
    void setFov(float radians);
    void setCameraCollision(bool on);

    // Takes the render camera (the previous one is deleted).
    void setCamera(std::unique_ptr<Camera> camera) { camera_ = std::move(camera); }
    Camera* getCamera() const { return camera_.get(); }
    // The renderer the game owns (not owned; null when none).
    void setRender(Render* render) { render_ = render; }
    Render* getRender() const { return render_; }

    // The smoothed eye and target of the last applied step.
    const Vector3& getEye() const { return eye_; }
    const Vector3& getEyeTarget() const { return target_; }

    // Deletes every controller and the render camera, drops the renderer
    // link; clears the flags.
    void clear();
    bool isCinematicActive() const { return cinematicActive_; }
    void setCinematicActive(bool active) { cinematicActive_ = active; }

private:
    std::map<std::string, std::unique_ptr<CameraController>> controllers_;
    std::vector<CameraController*> random_; // also in the map
    CameraController* currentRandom_ = nullptr;
    std::unique_ptr<CameraController> active_;
    std::string activeName_;
    std::unique_ptr<Camera> camera_;
    Render* render_ = nullptr;
    Vector3 eye_;
    Vector3 target_;
    bool skipSmoothing_ = false;
    bool cinematicActive_ = false;
};
