/*
 * Keeps a list of script handles to carried objects and shifts each one that still resolves by the
 * offset its carrier moved. Both moving and querying go through live(), which also prunes the
 * list.
 */
#include "gameplay/objects/MovingPlataform.h"

void CarriedObjects::add(InterfaceWorldObject* object)
{
    if (object)
        carried_.push_back(object->scriptHandle());
}

void CarriedObjects::remove(InterfaceWorldObject* object)
{
    if (!object)
        return;
    for (auto it = carried_.begin(); it != carried_.end(); ++it)
        if (*it == object->scriptHandle()) {
            // An object added twice needs two removals.
            carried_.erase(it);
            return;
        }
}

std::vector<InterfaceWorldObject*> CarriedObjects::live() const
{
    std::vector<InterfaceWorldObject*> objects;
    size_t kept = 0;
    for (ScriptHandle handle : carried_) {
        InterfaceWorldObject* object = ScriptHandled<InterfaceWorldObject>::resolve(handle);
        if (!object)
            continue;
        objects.push_back(object);
        // Survivors slide down over dead entries in order: A, dead, B becomes A, B, and the resize
        // cuts the tail.
        carried_[kept++] = handle;
    }
    carried_.resize(kept);
    return objects;
}

void CarriedObjects::moveAll(const Vector3& d)
{
    for (InterfaceWorldObject* object : live())
        object->setPosition(object->getPosition() + d);
}

void MovingPlataform::move(const Vector3& d)
{
    WorldObject::move(d);
    carried_.moveAll(d);
}

void MovingPlataform::addCarried(InterfaceWorldObject* object)
{
    // Asking live() rather than size() keeps a destroyed passenger from blocking the next one.
    if (carried_.live().empty())
        carried_.add(object);
}
