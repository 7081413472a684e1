/*
 * Gives emitters the position, rotation and axes of their owner, and the position of an object
 * found by name.
 */
#include "gameplay/objects/WorldEmitterFrames.h"

#include "gameplay/objects/Entity.h"
#include "gameplay/objects/WorldLookup.h"
#include "gameplay/objects/WorldObject.h"

bool WorldEmitterFrames::getOwnerFrame(const InterfaceWorldObject& owner, EmitterOwnerFrame& frame)
{
    if (const auto* object = dynamic_cast<const WorldObject*>(&owner); object && object->getEntity()) {
        const Entity& e = *object->getEntity();
        // The position may come from the physics body, while rotation and axes are the entity's.
        frame.position = object->getPosition();
        frame.rotation = e.rotation;
        frame.right = e.right;
        frame.up = e.up;
        frame.front = e.front;
        return true;
    }
    frame.position = owner.getPosition();
    frame.rotation = owner.getRotation();
    // The rows of the rotation matrix are the axes: the identity rotation gives right (1,0,0), up
    // (0,1,0) and front (0,0,1).
    const Matrix m = matrixRotationQuaternion(frame.rotation);
    frame.right = {m.m[0][0], m.m[0][1], m.m[0][2]};
    frame.up = {m.m[1][0], m.m[1][1], m.m[1][2]};
    frame.front = {m.m[2][0], m.m[2][1], m.m[2][2]};
    return true;
}

bool WorldEmitterFrames::findObjectPosition(const std::string& name, Vector3& position)
{
    WorldLookup* world = WorldLookup::get();
    InterfaceWorldObject* object = world ? world->findWorldObject(name) : nullptr;
    // position is left untouched when the lookup or the object is absent.
    if (!object)
        return false;
    position = object->getPosition();
    return true;
}
