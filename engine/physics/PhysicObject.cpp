#include "engine/physics/PhysicObject.h"

#include <btBulletDynamicsCommon.h>

#include "engine/xml/CollisionGroup.h"
#include "engine/physics/PhysicsManager.h"

PhysicObject::PhysicObject(PhysicKind kind, int32_t group, int32_t mask, float mass, bool response)
    : m_group(group), m_mask(mask), m_kind(kind), m_mass(mass), m_response(response) {
    PhysicsManager::onObjectCreated(this);
}

PhysicObject::~PhysicObject() {
    // Derived classes detach while their library objects live; this only
    // catches a class that forgot to.
    if (!m_detached) PhysicsManager::onObjectDestroyed(this, false);
}

void PhysicObject::detachFromManager() {
    if (m_detached) return;
    m_detached = true;
    PhysicsManager::onObjectDestroyed(this, true);
}

Vector3 PhysicObject::getPosition() const {
    if (!m_collisionObject) return Vector3{0.0f, 0.0f, 0.0f};
    const btVector3& origin = m_collisionObject->getWorldTransform().getOrigin();
    return Vector3{origin.x(), origin.y(), origin.z()};
}

void PhysicObject::setRotation(const Quaternion& rotation) {
    if (!m_collisionObject) return;
    btTransform transform = m_collisionObject->getWorldTransform();
    transform.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
    m_collisionObject->setWorldTransform(transform);
    m_collisionObject->setInterpolationWorldTransform(transform);
}

void PhysicObject::disableSimulation() {
    if (!m_collisionObject) return;
    const int state = m_collisionObject->getActivationState();
    if (state == DISABLE_DEACTIVATION || state == DISABLE_SIMULATION) return;
    m_collisionObject->setActivationState(DISABLE_SIMULATION);
}

bool PhysicObject::isEthereal() const {
    return (m_group & CollisionGroups::kEthereal) != 0;
}

bool PhysicObject::collidesWith(const PhysicObject& a, const PhysicObject& b) {
    return ((a.m_group | a.m_mask) & (b.m_group | b.m_mask)) != 0;
}

void PhysicObject::enablePhysics(bool enable) {
    PhysicsManager& manager = PhysicsManager::getInstance();
    if (enable)
        manager.queueAddition(this);
    else
        manager.removeObject(this);
    resetVelocities();
}

void PhysicObject::addToWorld(btDiscreteDynamicsWorld& world) {
    if (m_collisionObject) world.addCollisionObject(m_collisionObject, m_group, m_mask);
}

void PhysicObject::removeFromWorld(btDiscreteDynamicsWorld& world) {
    if (m_collisionObject) world.removeCollisionObject(m_collisionObject);
}
