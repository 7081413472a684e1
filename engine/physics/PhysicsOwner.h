#pragma once

#include "engine/physics/ContactPoint.h"
#include "platform/math/Math3D.h"

class PhysicObject;

// The object that owns a physics body, seen from the physics world: the
// game's world objects implement it. Contact events and ray tests report
// owners; the manager links a new body to its owner through
// setPhysicObject. Main thread only.
class InterfacePhysicsOwner {
public:
    virtual ~InterfacePhysicsOwner() = default;

    // The owner's physics body, or null.
    virtual PhysicObject* getPhysicObject() const = 0;
    // Called by the manager when it builds a body for this owner.
    virtual void setPhysicObject(PhysicObject* body) = 0;
    // Where rays cast "from this object" start (the object's position).
    virtual Vector3 getPhysicsPosition() const = 0;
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
