/*
 * Ties each body to the manager's bookkeeping and passes transform and activation changes on to
 * its library collision object. Construction reports the body to the manager, and destruction
 * withdraws it through detachFromManager, with the base destructor as a fallback. Entering and
 * leaving the world goes through the manager's queues, which later call addToWorld and
 * removeFromWorld.
 */
#include "engine/physics/PhysicObject.h"

#include <btBulletDynamicsCommon.h>

#include "engine/xml/CollisionGroup.h"
#include "engine/physics/PhysicsManager.h"

PhysicObject::PhysicObject(PhysicKind kind, int32_t group, int32_t mask, float mass, bool response)
    : group_(group), mask_(mask), kind_(kind), mass_(mass), response_(response)
{
    PhysicsManager::onObjectCreated(this);
}

PhysicObject::~PhysicObject()
{
    // Derived classes detach while their library objects live; this only
    // catches a class that forgot to.
    if (!detached_)
        PhysicsManager::onObjectDestroyed(this, false);
}

void PhysicObject::detachFromManager()
{
    if (detached_)
        return;
    detached_ = true;
    PhysicsManager::onObjectDestroyed(this, true);
}

Vector3 PhysicObject::getPosition() const
{
    if (!collisionObject_)
        return Vector3{0.0f, 0.0f, 0.0f};
    const btVector3& origin = collisionObject_->getWorldTransform().getOrigin();
    return Vector3{origin.x(), origin.y(), origin.z()};
}

void PhysicObject::setRotation(const Quaternion& rotation)
{
    if (!collisionObject_)
        return;
    btTransform transform = collisionObject_->getWorldTransform();
    transform.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
    collisionObject_->setWorldTransform(transform);
    // Bullet also keeps an interpolation transform; left alone, it would still hold the old
    // rotation.
    collisionObject_->setInterpolationWorldTransform(transform);
}

void PhysicObject::disableSimulation()
{
    if (!collisionObject_)
        return;
    // A body set never to sleep keeps that state and goes on being simulated.
    const int state = collisionObject_->getActivationState();
    if (state == DISABLE_DEACTIVATION || state == DISABLE_SIMULATION)
        return;
    collisionObject_->setActivationState(DISABLE_SIMULATION);
}

bool PhysicObject::isEthereal() const { return (group_ & CollisionGroups::kEthereal) != 0; }

// Group 4 with mask 1 gives 5, and group 1 with mask 8 gives 9: they share bit 1, so the result is
// true. Against group 2 with mask 8, which gives 10, it is false.
bool PhysicObject::collidesWith(const PhysicObject& a, const PhysicObject& b)
{
    return ((a.group_ | a.mask_) & (b.group_ | b.mask_)) != 0;
}

void PhysicObject::enablePhysics(bool enable)
{
    PhysicsManager& manager = PhysicsManager::getInstance();
    if (enable)
        manager.queueAddition(this);
    else
        manager.removeObject(this);
    resetVelocities();
}

void PhysicObject::addToWorld(btDiscreteDynamicsWorld& world)
{
    if (collisionObject_)
        world.addCollisionObject(collisionObject_, group_, mask_);
}

void PhysicObject::removeFromWorld(btDiscreteDynamicsWorld& world)
{
    if (collisionObject_)
        world.removeCollisionObject(collisionObject_);
}
