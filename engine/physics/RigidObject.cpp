#include "engine/physics/RigidObject.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsManager.h"
#include "engine/physics/ShapeAttributes.h"

namespace {

btVector3 toBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

// Inertia only means something for convex shapes; the library asserts on
// concave ones.
btVector3 inertiaFor(const btCollisionShape* shape, float mass) {
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (shape && mass > 0.0f && (shape->isConvex() || shape->isCompound()))
        shape->calculateLocalInertia(mass, inertia);
    return inertia;
}

}  // namespace

RigidObject::RigidObject(std::string_view name, const Vector3& position,
                         std::unique_ptr<BasicShapeAttributes> description, float mass,
                         int32_t group, int32_t mask, bool response)
    : PhysicObject(PhysicKind::Rigid, group, mask, mass, response) {
    btTransform local = btTransform::getIdentity();
    btVector3 scale(1.0f, 1.0f, 1.0f);
    if (description) {
        const Quaternion& r = description->rotation;
        local.setRotation(btQuaternion(r.x, r.y, r.z, r.w));
        local.setOrigin(toBt(description->offset));
        scale = toBt(description->scale);
    }
    const btTransform start = btTransform(btQuaternion::getIdentity(), toBt(position)) * local;
    m_shape = PhysicsManager::getInstance().createShape(name, std::move(description));
    m_shape->setLocalScaling(scale);
    build(start);
}

RigidObject::RigidObject(btCollisionShape* shape, const btTransform& start, float mass,
                         int32_t group, int32_t mask, bool response)
    : PhysicObject(PhysicKind::Rigid, group, mask, mass, response) {
    m_shape = shape;
    build(start);
}

void RigidObject::build(const btTransform& start) {
    m_motionState = std::make_unique<btDefaultMotionState>(start);
    btRigidBody::btRigidBodyConstructionInfo info(m_mass, m_motionState.get(), m_shape,
                                                  inertiaFor(m_shape, m_mass));
    m_body = std::make_unique<btRigidBody>(info);
    m_body->activate();
    if (!m_response) {
        int flags = m_body->getCollisionFlags();
        flags &= ~btCollisionObject::CF_STATIC_OBJECT;
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        m_body->setCollisionFlags(flags);
    }
    m_body->setUserPointer(static_cast<PhysicObject*>(this));
    m_collisionObject = m_body.get();
}

RigidObject::~RigidObject() {
    detachFromManager();
    // The motion state goes first, then the body.
    m_collisionObject = nullptr;
    m_motionState.reset();
    m_body.reset();
}

void RigidObject::resetVelocities() {
    m_body->clearForces();
    // The world gives the body its gravity back when it is next added.
    m_body->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    m_body->setDamping(0.0f, 0.0f);
    m_body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
}

std::unique_ptr<PhysicObject> RigidObject::clone() const {
    return std::unique_ptr<PhysicObject>(new RigidObject(
        m_shape, m_body->getWorldTransform(), m_mass, m_group, m_mask, m_response));
}

void RigidObject::setWorldTransform(const btTransform& transform) {
    m_body->setWorldTransform(transform);
    m_body->setInterpolationWorldTransform(transform);
    m_motionState->setWorldTransform(transform);
    // A moved body wakes up (disabled simulation and static bodies stay as
    // they are).
    if (!m_body->isStaticObject()) m_body->activate(true);
}

void RigidObject::setPosition(const Vector3& position) {
    btTransform transform = m_body->getWorldTransform();
    transform.setOrigin(toBt(position));
    setWorldTransform(transform);
}

void RigidObject::move(const Vector3& delta) {
    btTransform transform = m_body->getWorldTransform();
    transform.setOrigin(transform.getOrigin() + toBt(delta));
    setWorldTransform(transform);
}

void RigidObject::setRotation(const Quaternion& rotation) {
    btTransform transform = m_body->getWorldTransform();
    transform.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
    setWorldTransform(transform);
}

void RigidObject::setMass(float mass) {
    m_body->setMassProps(mass, inertiaFor(m_shape, mass));
    m_body->updateInertiaTensor();
}

void RigidObject::setLinearVelocity(const Vector3& velocity) {
    m_body->setLinearVelocity(toBt(velocity));
}

void RigidObject::addToWorld(btDiscreteDynamicsWorld& world) {
    world.addRigidBody(m_body.get(), m_group, m_mask);
}

void RigidObject::removeFromWorld(btDiscreteDynamicsWorld& world) {
    world.removeRigidBody(m_body.get());
}

void RigidObject::restoreWorldGravity(const btVector3& gravity) {
    if (m_body->getInvMass() > 0.0f) m_body->setGravity(gravity);
}
