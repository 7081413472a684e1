#pragma once
// What the projectile registry needs of the world its projectiles fly in:
// a list of dynamic objects (objects of no section, whose render records the
// world queues with the renderer) that takes and forgets objects by name.
// The world of sections implements it; the map reader hands it to
// ProjectileManager. Main thread only.

#include <string>

class WorldObject;

class DynamicObjectWorld {
public:
    virtual ~DynamicObjectWorld() = default;

    // Registers the object under the name (not owned; a taken name keeps its
    // object) and queues its render record.
    virtual void addDynamicObject(WorldObject* object, const std::string& name) = 0;
    // Takes the object's record out of the renderer and forgets the name.
    virtual void removeDynamicObject(const std::string& name) = 0;
};
