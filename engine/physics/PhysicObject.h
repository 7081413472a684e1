#pragma once

#include <cstdint>
#include <memory>

#include "platform/math/Math3D.h"

class btCollisionObject;
class btCollisionShape;
class btDiscreteDynamicsWorld;
class btVector3;
class InterfacePhysicsOwner;

enum class PhysicKind : int32_t { Other = -1, Rigid = 0, Kinematic = 1 };

// One body in the physics world: a library collision object on a shared
// shape (the manager's shape cache owns the shape), its collision group and
// mask and its owner (the world object that contact events and rays report).
// Created by PhysicsManager, held by its owner (a unique_ptr), which hands it
// back with PhysicsManager::removeObject(std::move(body)). The library collision object's
// user pointer is this PhysicObject. Main thread only.
class PhysicObject {
public:
    virtual ~PhysicObject();

    PhysicObject(const PhysicObject&) = delete;
    PhysicObject& operator=(const PhysicObject&) = delete;

    // Clears forces and velocities (rigid bodies; nothing for kinematic ones).
    virtual void resetVelocities() { }
    // A new body on the same shape with the same filter, not in any world
    // and without owner; used by PhysicsManager::addObject.
    virtual std::unique_ptr<PhysicObject> clone() const = 0;
    virtual void setPosition(const Vector3& position) = 0;
    virtual void move(const Vector3& delta) = 0;
    // Keeps the position.
    virtual void setRotation(const Quaternion& rotation);
    virtual void setMass(float mass) = 0;
    virtual void setLinearVelocity(const Vector3& velocity) = 0;

    // The collision object's world position; zero without one.
    Vector3 getPosition() const;

    void setUserObject(InterfacePhysicsOwner* owner) { owner_ = owner; }
    InterfacePhysicsOwner* getUserObject() const { return owner_; }

    int32_t getGroup() const { return group_; }
    int32_t getMask() const { return mask_; }
    PhysicKind getKind() const { return kind_; }
    float getMass() const { return mass_; }
    bool hasContactResponse() const { return response_; }
    btCollisionObject* getCollisionObject() const { return collisionObject_; }
    btCollisionShape* getShape() const { return shape_; }
    bool isInWorld() const { return inWorld_; }
    void setInWorld(bool inWorld) { inWorld_ = inWorld; }

    // Level bodies that never move by dynamics but still collide.
    void disableSimulation();
    // The group shares a bit with the ethereal groups (wisp, camera,
    // air_current), which rays look through.
    bool isEthereal() const;
    // (group | mask) of a shares a bit with (group | mask) of b.
    static bool collidesWith(const PhysicObject& a, const PhysicObject& b);

    // Queues the body's addition (true) or its removal without deletion
    // (false) for the next manager update, then resets its velocities.
    void enablePhysics(bool enable);

    // World membership by kind; used by PhysicsManager.
    virtual void addToWorld(btDiscreteDynamicsWorld& world);
    virtual void removeFromWorld(btDiscreteDynamicsWorld& world);
    // Called when a body already in the world is asked to be added again.
    virtual void restoreWorldGravity(const btVector3&) { }

protected:
    PhysicObject(PhysicKind kind, int32_t group, int32_t mask, float mass, bool response);
    // Derived destructors call this first, while their library objects are
    // still alive, so that no world or pending list keeps a dangling body.
    void detachFromManager();

    btCollisionShape* shape_ = nullptr;            // not owned
    btCollisionObject* collisionObject_ = nullptr; // owned by the derived class
    int32_t group_ = 0;
    int32_t mask_ = 0;
    PhysicKind kind_ = PhysicKind::Other;
    float mass_ = 0.0f;
    bool response_ = true; // off: a sensor without contact response
    bool inWorld_ = false;

private:
    friend class PhysicsManager;
    InterfacePhysicsOwner* owner_ = nullptr;
    int32_t listIndex_ = -1; // position in the manager's object list, -1 when not listed
    bool detached_ = false;
};
