#pragma once
// The camera controllers by name (byte order): one active controller kept
// apart, the zone cameras in the map, the random menu cameras among them,
// and the render camera they place. Also keeps the cinematic-active flag
// that scripts set with "setCinematicActive". Owns the controllers and the
// render camera. Main thread only.
//
// Still to come: the per-step blend of the zone cameras over the active
// one, the smoothing, forcePosition, the random menu camera and the reset;
// this holds the registry the level readers fill.

#include "gameplay/camera/Camera.h"
#include "gameplay/camera/CameraController.h"
#include "engine/util/ProcessService.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CameraManager {
public:
    static CameraManager& getInstance() { return ProcessService<CameraManager>::get(); }
    // Once per step outside menus, with the girl's position.
    void update(float dt, const Vector3& playerPosition)
    {
        (void)dt;
        (void)playerPosition;
    }
    // A new game: the zone cameras back to their start.
    void resetAll() { }
    // On: one of the random menu cameras takes over; off: none does.
    void setRandomCamera(bool on) { (void)on; }

    // A name already present keeps its controller: the new one is deleted
    // and the answer is false.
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

    // Takes the render camera (the previous one is deleted).
    void setCamera(std::unique_ptr<Camera> camera) { camera_ = std::move(camera); }
    Camera* getCamera() const { return camera_.get(); }

    // Deletes every controller and the render camera; clears the flag.
    void clear();
    bool isCinematicActive() const { return cinematicActive_; }
    void setCinematicActive(bool active) { cinematicActive_ = active; }

private:
    std::map<std::string, std::unique_ptr<CameraController>> controllers_;
    std::vector<CameraController*> random_; // also in the map
    std::unique_ptr<CameraController> active_;
    std::string activeName_;
    std::unique_ptr<Camera> camera_;
    bool cinematicActive_ = false;
};
