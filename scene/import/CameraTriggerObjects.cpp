/*
 * Turns trigger and camera elements into entries of the trigger and camera managers. Attributes
 * are read with defaults, and further matrices in the element are moved by the section offset,
 * which the given transform already carries. A controller is owned by the camera manager once
 * added; a plain pointer to it is taken before the move and followed only if the manager says it
 * kept it.
 */
#include "scene/import/CameraTriggerObjects.h"

#include "engine/xml/XMLAttributes.h"
#include "gameplay/camera/AirshockCameraController.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/camera/CinematicCameraController.h"
#include "gameplay/camera/FixedCameraController.h"
#include "gameplay/camera/TowerCameraController.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/triggers/Trigger.h"
#include "gameplay/triggers/TriggerManager.h"
#include "platform/core/Log.h"
#include "scene/import/XMLImporterScene.h"
#include "scene/world/SceneNimbrel.h"

#include <memory>

namespace {

constexpr const char* kNoName = "ERROR";

// A world object of the section that a cinematic moves: numbered, named and
// placed, registered in the section at the back.
WorldObject* addCameraNode(LevelReaderState& state, const std::string& type, const std::string& name,
                           const Matrix& matrix)
{
    auto node = std::make_unique<WorldObject>(type);
    // Numbers follow the order of the calls: with 7 as the next number, the eye takes 7 and its
    // target 8.
    node->number = state.takeNumber();
    node->setName(name);
    node->setMatrix(matrix);
    // Ownership leaves as a plain pointer, so the caller must hand it to the section.
    return node.release();
}

// Makes the eye and target objects first, because the controller is built from their entities and
// positions.
void buildCinematicCamera(LevelReaderState& state, const std::string& controllerName, const Matrix& transform,
                          const XMLAttributes& attributes, const std::string& objType)
{
    WorldObject* eye = addCameraNode(state, objType, controllerName, transform);
    // "targetMtx" is still in section coordinates: with an offset of x 100, a target at x 5 ends
    // at x 105.
    WorldObject* target = addCameraNode(state, objType, controllerName + "Target",
                                        state.placed(getAttributeMatrix(attributes, "targetMtx")));
    const float fov = getAttributeFloat(attributes, "fov", 75.0f);
    const bool active = getAttributeBool(attributes, "active", false);
    auto controller = std::make_unique<CinematicCameraController>(
        eye->getEntity(), target->getEntity(), eye->getPosition(), target->getPosition(), controllerName, fov, active);
    CameraController* made = controller.get();
    const bool kept = CameraManager::getInstance().addController(controllerName, std::move(controller));
    // Both nodes join the section even when the manager refuses the controller.
    state.section->addObject(controllerName, eye, false);
    state.section->addObject(controllerName + "Target", target, false);
    if (kept && !active)
        made->setActive(false);
}

} // namespace

void buildTriggerObject(const XMLAttributes& attributes, XMLImporterScene& reader, const std::string& name,
                        const Matrix& transform)
{
    const std::optional<Box> box = getAttributeBox(attributes, "aabb");
    if (!box)
        return;
    const LevelReaderState& state = reader.state();
    (void)getAttributeString(attributes, "type", "standard"); // read, not used
    // A missing father or target is prefixed too: in section "isle" it reads "isle_ERROR".
    const std::string father = state.prefixed(getAttributeString(attributes, "father", kNoName));
    const std::string target = state.prefixed(getAttributeString(attributes, "target", kNoName));
    const bool enabled = getAttributeBool(attributes, "enabled", true);
    const Trigger trigger(box->max, box->min, name, transform, father, target, enabled);
    TriggerManager::getInstance().addTrigger(trigger);
}

void buildCameraObject(const std::string& name, const Matrix& transform, XMLImporterScene& reader,
                       const XMLAttributes& attributes, const std::string& objType)
{
    LevelReaderState& state = reader.state();
    const std::string controllerName = state.prefixed(name);
    const std::string cameraType = getAttributeString(attributes, "cameraType", "cinematic");
    CameraManager& cameras = CameraManager::getInstance();

    if (cameraType == "cinematic") {
        buildCinematicCamera(state, controllerName, transform, attributes, objType);
        return;
    }
    // This controller takes no eye or target, so the element's matrix goes unused.
    if (cameraType == "playerCamera") {
        cameras.addController(
            controllerName, std::make_unique<AirshockCameraController>(getAttributeFloat(attributes, "radius", 0.0f)));
        return;
    }
    const bool tower = cameraType == "tower";
    const bool fixedTarget = cameraType == "fixedTarget";
    // Past this test the type is tower, fixedTarget, fixed or menu.
    if (!tower && !fixedTarget && cameraType != "fixed" && cameraType != "menu")
        return;

    const Vector3 eye = transform.translation();
    const Vector3 target = state.placed(getAttributeMatrix(attributes, "targetMtx")).translation();
    // Only "fixedTarget" centres its zone on a matrix of its own; for the others the zone lies
    // around the point looked at.
    const Vector3 centre =
        fixedTarget ? state.placed(getAttributeMatrix(attributes, "radiusTarget")).translation() : target;
    std::unique_ptr<CameraController> controller;
    if (tower)
        controller = std::make_unique<TowerCameraController>(target, eye, centre, kUnboundedCameraRadius);
    else
        controller = std::make_unique<FixedCameraController>(
            target, eye, centre, getAttributeFloat(attributes, "radius", kUnboundedCameraRadius));
    CameraController* made = controller.get();
    const bool kept = cameraType == "menu" ? cameras.addRandomController(controllerName, std::move(controller))
                                           : cameras.addController(controllerName, std::move(controller));
    // These cameras are active unless the data say otherwise, while a cinematic starts inactive.
    const bool active = getAttributeBool(attributes, "active", true);
    if (kept && !active)
        made->setActive(false);
    // A tower is left out because it never reads "radius", so a missing one tells nothing about
    // the data.
    if (kept && active && !tower && !attributes.has("radius"))
        debugLog("level: camera %s is active and has no radius: it takes the whole view wherever the girl is\n",
                 controllerName.c_str());
}
