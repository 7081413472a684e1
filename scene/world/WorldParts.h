#pragma once
// What the game world drives beyond its own sections and renderer: the
// process-wide managers of physics, input, sound, the resource cache, the
// bots, the triggers, the cameras, the projectiles, the cinematics and the
// debug controller (WorldManagers), and the floors above the world (the
// delayed script commands, the script facade's player controller, the plot
// lines and the menus), which the game adds in its own parts. A test puts
// fakes in their place and sees the order of the world's steps. Owned by
// the world. Main thread only.

#include "platform/math/Math3D.h"

#include <cstdint>
#include <string>
#include <vector>

class Camera;
class CameraController;
class Effect;
class Controller;
class InterfaceCollisionHandler;
class InterfacePhysicsOwner;
class LoadManager;
class Trigger;
class WorldObject;

class WorldParts {
public:
    virtual ~WorldParts() = default;

    // ---- engine ----
    virtual void enablePhysics() = 0;
    virtual void enableInput() = 0;
    virtual void loadInputConfig() = 0;
    virtual void loadSoundConfig() = 0;
    // Plays a 2D sound once (both flags of playSound false).
    virtual void playSound(const std::string& path) = 0;
    // Plays a stream at the origin, without velocity.
    virtual void playStream(const std::string& path) = 0;
    virtual void stopAllSoundEffects() = 0;
    virtual void registerCollisionCallback(InterfacePhysicsOwner* object, InterfaceCollisionHandler* handler,
                                           uint32_t mask) = 0;
    // The resource cache the world's own objects (the sky, the cinematics) load through.
    virtual LoadManager& getCache() = 0;
    // Drops the meshes read only for collision shapes.
    virtual void clearLevelObjects() = 0;
    // For the load watch: the millisecond clock when the last file arrived
    // (0 before the first), and what the resource cache still waits for.
    virtual uint32_t getLastFileArrival() { return 0; }
    virtual std::vector<std::string> getUnfinishedFiles() { return {}; }

    // ---- gameplay ----
    virtual void spawnPendingBots(bool firstSpawn) = 0;
    virtual void initBots() = 0;
    virtual void updateBots(float dt) = 0;
    virtual void runCinematicEvents() = 0;
    virtual void initTriggers() = 0;
    virtual void updateTriggers(const Vector3& point) = 0;
    virtual void resetTriggers() = 0;
    virtual CameraController* getCameraController(const std::string& name) = 0;
    // The camera manager's render camera, or null.
    virtual Camera* getRenderCamera() = 0;
    virtual bool hasRandomCameras() = 0;
    virtual void setRandomCamera(bool on) = 0;
    virtual void resetAllCameras() = 0;
    virtual void updateCameras(float dt, const Vector3& playerPosition) = 0;
    virtual void updateProjectiles(float dt) = 0;
    virtual void resetDebugController() = 0;

    // ---- the floors above the world ----
    // The delayed script commands due at `nowMs` of the millisecond clock.
    virtual void runDelayedCommands(uint32_t nowMs) = 0;
    // The controller the script facade's player commands address.
    virtual void setScriptPlayerController(Controller* controller) = 0;
    // The screen size the subtitles are laid out in, pixels.
    virtual void setPlotScreen(uint32_t width, uint32_t height) = 0;
    virtual void stopAllPlots() = 0;
    virtual void pushMenu(int id) = 0;
    // The colour of a full-screen colour fade; false when the effect is none.
    virtual bool setScreenColor(Effect* effect, const Vector3& color) = 0;
    // The warning vignette watches `watched` stray from `zone` from where it
    // stands now; false when the effect is none.
    virtual bool setWarningZone(Effect* effect, const Trigger* zone, const WorldObject* watched)
    {
        (void)effect, (void)zone, (void)watched;
        return false;
    }
    // A level author's error, said once where they see it.
    virtual void reportError(const std::string& message) = 0;
    // Whether the tutorials run (the girl's glide start tells the scripts).
    virtual bool isTutorialEnabled() = 0;
};

// The world's parts over the process-wide managers of the floors below the
// world; the floors above are left out (a world without scripts, plots or
// menus: tools and tests).
class WorldManagers : public WorldParts {
public:
    void enablePhysics() override;
    void enableInput() override;
    void loadInputConfig() override;
    void loadSoundConfig() override;
    void playSound(const std::string& path) override;
    void playStream(const std::string& path) override;
    void stopAllSoundEffects() override;
    void registerCollisionCallback(InterfacePhysicsOwner* object, InterfaceCollisionHandler* handler,
                                   uint32_t mask) override;
    LoadManager& getCache() override;
    void clearLevelObjects() override;
    uint32_t getLastFileArrival() override;
    std::vector<std::string> getUnfinishedFiles() override;

    void spawnPendingBots(bool firstSpawn) override;
    void initBots() override;
    void updateBots(float dt) override;
    void runCinematicEvents() override;
    void initTriggers() override;
    void updateTriggers(const Vector3& point) override;
    void resetTriggers() override;
    CameraController* getCameraController(const std::string& name) override;
    Camera* getRenderCamera() override;
    bool hasRandomCameras() override;
    void setRandomCamera(bool on) override;
    void resetAllCameras() override;
    void updateCameras(float dt, const Vector3& playerPosition) override;
    void updateProjectiles(float dt) override;
    void resetDebugController() override;

    void runDelayedCommands(uint32_t nowMs) override { (void)nowMs; }
    void setScriptPlayerController(Controller* controller) override { (void)controller; }
    void setPlotScreen(uint32_t width, uint32_t height) override
    {
        (void)width;
        (void)height;
    }
    void stopAllPlots() override { }
    void pushMenu(int id) override { (void)id; }
    bool setScreenColor(Effect* effect, const Vector3& color) override
    {
        (void)effect;
        (void)color;
        return false;
    }
    void reportError(const std::string& message) override;
    bool isTutorialEnabled() override { return false; }
};
