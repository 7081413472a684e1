/*
 * Turns the map file into cameras and filled sections. The start of the map element puts a camera
 * in the camera manager, each section element is read completely, both detail levels, before its
 * handler returns, and the end of the map builds the orbit controller on that camera. The world
 * pointer and window size are members read by these handlers, so they must be set before parsing.
 */
#include "scene/import/XMLImporterMap.h"

#include "gameplay/camera/Camera.h"
#include "gameplay/camera/CameraControllerCannon.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/camera/NimbrelCameraController.h"
#include "gameplay/objects/ProjectileManager.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "resources/LoadManager.h"
#include "scene/import/XMLImporterLowScene.h"
#include "scene/import/XMLImporterScene.h"
#include "scene/world/MultiSceneNimbrel.h"
#include "scene/world/SceneNimbrel.h"

#include <cstdio>
#include <memory>

namespace {

// "Can be opened for reading": a missing low-detail file is no error.
bool opensForReading(const std::string& path)
{
    std::FILE* file = platform::openFile(path, "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

XMLImporterMap::XMLImporterMap(LoadManager* cache) : cache_(cache ? *cache : LoadManager::getInstance())
{
    setTextWanted(false);
    registerElement("map", &XMLImporterMap::onMap, &XMLImporterMap::onMapEnd);
    registerElement("section", &XMLImporterMap::onSection);
}

XMLImporterMap::~XMLImporterMap() = default;

void XMLImporterMap::onMap(std::string_view, const XMLAttributes&)
{
    const Vector3 zero;
    CameraManager::getInstance().setCamera(std::make_unique<Camera>(kCameraFov, width_, height_, kCameraNear,
                                                                    kCameraFar, zero, zero, zero, kCameraRadius));
    ProjectileManager::getInstance().setWorld(world_);
}

void XMLImporterMap::onMapEnd(std::string_view)
{
    CameraManager& cameras = CameraManager::getInstance();
    auto orbit = std::make_unique<NimbrelCameraController>(cameras.getCamera());
    // The plain pointer is taken before the move and used only when the manager reports that it
    // took the controller; otherwise the controller may already be destroyed.
    NimbrelCameraController* configured = orbit.get();
    if (cameras.addController(kOrbitCamera, std::move(orbit)))
        configured->loadConfig();
    cameras.setActiveController(kOrbitCamera);
    cameras.addController(kCannonCamera, std::make_unique<CameraControllerCannon>());
}

void XMLImporterMap::onSection(std::string_view, const XMLAttributes& attributes)
{
    if (!world_) {
        debugLog("XMLImporterMap: a section outside a world is skipped\n");
        return;
    }
    const std::string name = getAttributeString(attributes, "name", "ERROR");
    const Vector3 position = getAttributeVec3(attributes, "position", Vector3());
    auto owned = std::make_unique<SceneNimbrel>(name, getAttributeBool(attributes, "noContains", false));
    // The world takes ownership in the next line, so both readers below fill the section through
    // this plain pointer.
    SceneNimbrel* section = owned.get();
    world_->addScene(std::move(owned));

    XMLImporterScene level(cache_, section, world_, position, name);
    level.parseFile(level.levelFile());

    // The same position and name go to both readers, so the low-detail objects get the same offset
    // as the full level.
    XMLImporterLowScene low(cache_, section, position, name);
    const std::string lowFile = low.lowDetailFile();
    if (opensForReading(lowFile))
        low.parseFile(lowFile);
}
