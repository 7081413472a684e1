#pragma once

#include "engine/physics/ContactPoint.h"
#include "platform/math/Math3D.h"

#include <memory>

class PhysicObject;

// The object that owns a physics body, seen from the physics world: the
// game's world objects implement it. Contact events and ray tests report
// owners; the manager hands a new body to its owner through setPhysicObject,
// and the owner hands it back with PhysicsManager::removeObject. Main thread
// only.
class InterfacePhysicsOwner {
public:
    virtual ~InterfacePhysicsOwner() = default;

    // The owner's physics body, or null.
    virtual PhysicObject* getPhysicObject() const = 0;
    // Takes the body the manager built for this owner.
    virtual void setPhysicObject(std::unique_ptr<PhysicObject> body) = 0;
    // Where rays cast "from this object" start (the object's position).
    virtual Vector3 getPhysicsPosition() const = 0;
    // The offset from the body's centre to the visible pivot, set when a
    // walker's body is built from its mesh (world objects keep it as their
    // centre offset).
    virtual void setPhysicsCenterOffset(const Vector3& /*offset*/) { }
};

// Keeps bodies that belong to a place rather than to one object (a map
// section keeps the slippery bodies of its objects, switches them with its
// physics and hands them back when it goes). Main thread only.
class InterfacePhysicsBodyKeeper {
public:
    virtual ~InterfacePhysicsBodyKeeper() = default;
    virtual void keepPhysicBody(std::unique_ptr<PhysicObject> body) = 0;
};

// Receives the contact begin and end events of a registered owner after
// each physics step (see PhysicsManager::registerCollisionCallback). The
// game's controllers implement it. Main thread only.
class InterfaceCollisionHandler {
public:
    virtual ~InterfaceCollisionHandler() = default;
    virtual void onCollisionEnter(const ContactPoint& point, InterfacePhysicsOwner* other) = 0;
    virtual void onCollisionExit(const ContactPoint& point, InterfacePhysicsOwner* other) = 0;
};
