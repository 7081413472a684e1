/*
 * Passes each displacement of the island on to what travels with it. init() collects the named
 * children into the carried list and keeps the golem and the wall in handles of their own; move()
 * then applies the same offset to all of them. Setting a position also goes through move(), as the
 * difference from the current one.
 */
#include "gameplay/objects/MovingIsland.h"

#include "gameplay/ai/AIManager.h"
#include "gameplay/ai/Controller.h"
#include "gameplay/objects/WorldLookup.h"
#include "gameplay/triggers/Trigger.h"
#include "gameplay/triggers/TriggerManager.h"

namespace {

InterfaceWorldObject* findByName(const std::string& name)
{
    if (WorldLookup* world = WorldLookup::get())
        if (InterfaceWorldObject* object = world->findWorldObject(name))
            return object;
    // World objects win over triggers when both have the name.
    return TriggerManager::getInstance().getTrigger(name);
}

ScriptHandle handleOf(InterfaceWorldObject* object) { return object ? object->scriptHandle() : ScriptHandle{}; }

void moveBy(InterfaceWorldObject* object, const Vector3& d)
{
    if (object)
        object->setPosition(object->getPosition() + d);
}

} // namespace

void MovingIsland::init()
{
    WorldObject::init();
    Controller* golem = AIManager::getInstance()->getBotByName(kGolem);
    // Without a bot of that name the handle stays empty, and moveBy() later ignores the null it
    // resolves to.
    golem_ = handleOf(golem ? golem->worldObject : nullptr);
    wall_ = handleOf(findByName(kWall));
    for (const std::string& child : childs_)
        carried_.add(findByName(kPrefix + child));
}

InterfaceWorldObject* MovingIsland::getGolem() const { return ScriptHandled<InterfaceWorldObject>::resolve(golem_); }
InterfaceWorldObject* MovingIsland::getWall() const { return ScriptHandled<InterfaceWorldObject>::resolve(wall_); }

void MovingIsland::move(const Vector3& d)
{
    WorldObject::move(d);
    carried_.moveAll(d);
    moveBy(getGolem(), d);
    moveBy(getWall(), d);
}

void MovingIsland::setPhysicsEnable(bool on)
{
    // Neither value changes the island's own physics here; switching off instead switches the
    // carried world objects on.
    if (on)
        return;
    for (InterfaceWorldObject* object : carried_.live())
        if (auto* passenger = dynamic_cast<WorldObject*>(object))
            passenger->setPhysicsEnable(true);
}
