/*
 * Gives scripts a set of free functions that act on the camera manager singleton; the LogicManager
 * each one receives is never used. The two calls that need a controller object share one lookup
 * helper, which traces a miss and returns null. The remaining calls pass their flag or number
 * straight to the manager.
 */
#include "logic/facade/CameraScriptMethods.h"

#include "gameplay/camera/Camera.h"
#include "gameplay/camera/CameraManager.h"
#include "logic/facade/LogicManager.h"
#include "logic/scripting/ScriptBinder.h"
#include "platform/core/Log.h"

#include <string>

namespace {

CameraManager& cameras() { return CameraManager::getInstance(); }

// The call argument only labels the trace line, so a failed lookup shows which script method was
// used.
CameraController* namedController(const char* call, const std::string& name)
{
    CameraController* controller = cameras().getController(name);
    if (!controller)
        debugLog("%s: no camera controller \"%s\"\n", call, name.c_str());
    return controller;
}

void setActiveCamera(LogicManager&, const std::string& name, bool on)
{
    // The manager looks the name up itself, and a false result is reported as an unknown name.
    if (!cameras().setControllerActive(name, on))
        debugLog("setActiveCamera: no camera controller \"%s\"\n", name.c_str());
}

void resetCameraController(LogicManager&, const std::string& name)
{
    if (CameraController* controller = namedController("resetCameraController", name))
        controller->reset();
}

void forceCameraPosition(LogicManager&, const std::string& name)
{
    if (CameraController* controller = namedController("forceCameraPosition", name))
        cameras().forcePosition(controller);
}

// For example, 90 degrees reaches the manager as about 1.571 radians.
void setCameraFov(LogicManager&, float degrees) { cameras().setFov(degrees * Camera::kDegreesToRadians); }

void setCameraCollision(LogicManager&, bool on) { cameras().setCameraCollision(on); }

void setMenuMode(LogicManager&, bool on) { cameras().setRandomCamera(on); }

} // namespace

void registerCameraScriptMethods(ScriptBinder& binder)
{
    // The quoted strings are the names scripts use, so changing one breaks the scripts that call
    // it.
    binder.addClass<LogicManager>("LogicManager", "", ScriptPolicy::NoCopy)
        .method<&setActiveCamera>("setActiveCamera")
        .method<&resetCameraController>("resetCameraController")
        .method<&forceCameraPosition>("forceCameraPosition")
        .method<&setCameraFov>("setCameraFov")
        .method<&setCameraCollision>("setCameraCollision")
        .method<&setMenuMode>("setMenuMode");
}
