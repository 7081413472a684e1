// The script facade's objects, triggers and sections: finding scriptable
// things by name, activating and enabling them, switching their physics,
// resetting sections, moving the spawn point, showing interest points and
// managing trigger volumes.
#include "logic/facade/LogicManager.h"

#include "engine/physics/PhysicObject.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/triggers/Trigger.h"
#include "gameplay/triggers/TriggerManager.h"
#include "logic/facade/ScriptNumbers.h"
#include "platform/core/Log.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiScene.h"
#include "scene/world/Scene.h"

namespace {

constexpr const char* kPlayerName = "chica";

// Returns null both when no world is current and when the world has no section of that name, so
// callers need a single test.
Scene* sectionNamed(const std::string& name)
{
    MultiScene* world = getCurrentMultiScene();
    return world ? world->getSceneByName(name) : nullptr;
}

} // namespace

InterfaceWorldObject* LogicManager::findWorldObject(const std::string& name)
{
    MultiScene* world = getCurrentMultiScene();
    if (!world) {
        return nullptr;
    }
    // The girl's name is tested before the sections are searched, so a section object with the
    // same name cannot be found through this call.
    if (name == kPlayerName) {
        return world->getPlayer();
    }
    return world->findObject(name);
}

NodeSceneRender* LogicManager::findRenderNodeAt(const Vector3& point)
{
    MultiScene* world = getCurrentMultiScene();
    // A point outside any section, or a missing world, ends in null instead of a node.
    Scene* section = world ? world->getSceneAt(point) : nullptr;
    return section ? section->getRenderNode() : nullptr;
}

// A trigger that shares its name with a world object is hidden from this lookup, though
// enableTrigger and disableTrigger still reach it because they ask the registry directly.
InterfaceWorldObject* LogicManager::getWorldObject(const std::string& name)
{
    if (InterfaceWorldObject* object = findWorldObject(name)) {
        return object;
    }
    return TriggerManager::getInstance().getTrigger(name);
}

// The lookup result needs no test here, since activateWorldObject ignores null.
void LogicManager::activateWorldObjectByName(const std::string& name) { activateWorldObject(getWorldObject(name)); }

void LogicManager::setEnableWorldObject(const std::string& name, bool on)
{
    if (InterfaceWorldObject* object = getWorldObject(name)) {
        object->setEnable(on);
    }
}

void LogicManager::enablePhysics(const std::string& name, bool on)
{
    debugLog("LogicManager::enablePhysics -> %s %s", name.c_str(), on ? "true" : "false");
    // The cast also gives null for a null input, so the one test below covers both an unknown name
    // and an object of another class.
    auto* object = dynamic_cast<WorldObject*>(findWorldObject(name));
    if (object == nullptr) {
        return;
    }
    // The body and the object's own flag are switched together so that they agree; without a body
    // neither changes.
    if (PhysicObject* body = object->getPhysicObject()) {
        body->enablePhysics(on);
        object->setPhysicsEnable(on);
    }
}

void LogicManager::enableScenePhysics(const std::string& section, bool on)
{
    if (Scene* scene = sectionNamed(section)) {
        // This switches the section as a whole and does not visit its objects one by one.
        scene->setActive(on);
    }
}

void LogicManager::resetScene(const std::string& section)
{
    if (Scene* scene = sectionNamed(section)) {
        scene->resetObjects();
    }
}

void LogicManager::handleCheckpoint(InterfaceWorldObject* object, const std::string& spawn, bool force)
{
    if (MultiScene* world = getCurrentMultiScene()) {
        world->setCheckpoint(spawn, force);
    }
    // Also when the checkpoint was refused: the trigger that offered it is spent.
    if (object != nullptr) {
        object->setEnable(false);
    }
}

void LogicManager::hideInterestPoint(const std::string& name)
{
    if (MultiScene* world = getCurrentMultiScene()) {
        world->hideInterestPoint(name);
    }
}

void LogicManager::showNextInterestPoint(float count)
{
    if (MultiScene* world = getCurrentMultiScene()) {
        // The count is truncated like other script numbers, so 2.9 asks for 2.
        world->showNextInterestPoint(facade::truncated(count));
    }
}

void LogicManager::enableTrigger(const std::string& name)
{
    if (!name.empty()) {
        TriggerManager::getInstance().setTriggerEnable(name, true);
    }
}

void LogicManager::disableTrigger(const std::string& name)
{
    if (!name.empty()) {
        TriggerManager::getInstance().setTriggerEnable(name, false);
    }
}

void LogicManager::deleteCaller(InterfaceWorldObject* object)
{
    // A null object and an object that is not a trigger both fail the cast, so nothing is removed
    // for them.
    if (auto* trigger = dynamic_cast<Trigger*>(object)) {
        TriggerManager::getInstance().removeTrigger(trigger);
    }
}

void LogicManager::addTrigger(const std::string& name, const Matrix& matrix, float maxX, float maxY, float maxZ,
                              float minX, float minY, float minZ, const std::string& father, const std::string& target,
                              bool enabled)
{
    // Triggers are found by name, so one without a name could not be addressed by enableTrigger or
    // disableTrigger, which ignore an empty name.
    if (name.empty()) {
        return;
    }
    // The maximum corner comes before the minimum one, in the parameters as well as in the
    // constructor. This local only serves as the model handed to the registry: init runs on the
    // pointer the registry returns, because the local is gone when the function ends.
    const Trigger made(Vector3(maxX, maxY, maxZ), Vector3(minX, minY, minZ), name, matrix, father, target, enabled);
    // The level's triggers find their father and target when the world has
    // loaded; one added during play finds them now, so its script can ask.
    if (Trigger* stored = TriggerManager::getInstance().addTrigger(made)) {
        stored->init();
    }
}
