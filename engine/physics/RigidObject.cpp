/*
 * Wraps one Bullet rigid body and its motion state around a shape that the physics manager shares
 * out. Both constructors end in build(), which creates the body at a start transform and links it
 * back to this object. Position, move and rotation changes edit a copy of the body's current
 * transform and pass through setWorldTransform, which keeps Bullet's copies of the pose in step.
 * The destructor detaches from the manager before it frees the body.
 */
#include "engine/physics/RigidObject.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsManager.h"
#include "engine/physics/ShapeAttributes.h"

namespace {

btVector3 toBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

// Inertia only means something for convex shapes; the library asserts on
// concave ones.
btVector3 inertiaFor(const btCollisionShape* shape, float mass)
{
    // Zero inertia makes Bullet use a zero inverse inertia, so a body with mass on a concave shape
    // cannot be turned by torque.
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (shape && mass > 0.0f && (shape->isConvex() || shape->isCompound()))
        shape->calculateLocalInertia(mass, inertia);
    return inertia;
}

} // namespace

RigidObject::RigidObject(std::string_view name, const Vector3& position,
                         std::unique_ptr<BasicShapeAttributes> description, float mass, int32_t group, int32_t mask,
                         bool response)
    : PhysicObject(PhysicKind::Rigid, group, mask, mass, response)
{
    btTransform local = btTransform::getIdentity();
    btVector3 scale(1.0f, 1.0f, 1.0f);
    if (description) {
        const Quaternion& r = description->rotation;
        local.setRotation(btQuaternion(r.x, r.y, r.z, r.w));
        local.setOrigin(toBt(description->offset));
        scale = toBt(description->scale);
    }
    // The outer rotation is identity, so the offset is simply added: position (10, 0, 0) with
    // offset (0, 1, 0) starts at (10, 1, 0), whatever the local rotation.
    const btTransform start = btTransform(btQuaternion::getIdentity(), toBt(position)) * local;
    // The description is given away here, so its rotation, offset and scale must be read above.
    shape_ = PhysicsManager::getInstance().createShape(name, std::move(description));
    // Scaling comes before build(), because the inertia is computed from the scaled shape.
    shape_->setLocalScaling(scale);
    build(start);
}

RigidObject::RigidObject(btCollisionShape* shape, const btTransform& start, float mass, int32_t group, int32_t mask,
                         bool response)
    : PhysicObject(PhysicKind::Rigid, group, mask, mass, response)
{
    // The shape already carries its scale, so none is applied here.
    shape_ = shape;
    build(start);
}

void RigidObject::build(const btTransform& start)
{
    motionState_ = std::make_unique<btDefaultMotionState>(start);
    // Bullet takes the starting pose from the motion state.
    btRigidBody::btRigidBodyConstructionInfo info(mass_, motionState_.get(), shape_, inertiaFor(shape_, mass_));
    body_ = std::make_unique<btRigidBody>(info);
    body_->activate();
    if (!response_) {
        int flags = body_->getCollisionFlags();
        // Mass 0 makes Bullet mark the body static; with the flag cleared, setWorldTransform also
        // wakes a massless sensor.
        flags &= ~btCollisionObject::CF_STATIC_OBJECT;
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body_->setCollisionFlags(flags);
    }
    // A void pointer must be read back as the type it was stored as, here PhysicObject*.
    body_->setUserPointer(static_cast<PhysicObject*>(this));
    collisionObject_ = body_.get();
}

RigidObject::~RigidObject()
{
    // Must run here, while body_ exists and virtual calls still reach this class.
    detachFromManager();
    // The motion state goes first, then the body.
    collisionObject_ = nullptr;
    motionState_.reset();
    body_.reset();
}

void RigidObject::resetVelocities()
{
    body_->clearForces();
    // The world gives the body its gravity back when it is next added.
    body_->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    body_->setDamping(0.0f, 0.0f);
    body_->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
}

std::unique_ptr<PhysicObject> RigidObject::clone() const
{
    // The clone starts at the current pose but with the construction mass; velocities and later
    // setMass changes are not carried over.
    return std::unique_ptr<PhysicObject>(
        new RigidObject(shape_, body_->getWorldTransform(), mass_, group_, mask_, response_));
}

void RigidObject::setWorldTransform(const btTransform& transform)
{
    body_->setWorldTransform(transform);
    // Bullet derives motion state updates from the interpolation transform, so a stale one would
    // bring the old pose back.
    body_->setInterpolationWorldTransform(transform);
    motionState_->setWorldTransform(transform);
    // A moved body wakes up (disabled simulation and static bodies stay as
    // they are).
    if (!body_->isStaticObject())
        body_->activate(true);
}

void RigidObject::setPosition(const Vector3& position)
{
    btTransform transform = body_->getWorldTransform();
    transform.setOrigin(toBt(position));
    setWorldTransform(transform);
}

void RigidObject::move(const Vector3& delta)
{
    btTransform transform = body_->getWorldTransform();
    transform.setOrigin(transform.getOrigin() + toBt(delta));
    setWorldTransform(transform);
}

void RigidObject::setRotation(const Quaternion& rotation)
{
    btTransform transform = body_->getWorldTransform();
    transform.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
    setWorldTransform(transform);
}

void RigidObject::setMass(float mass)
{
    body_->setMassProps(mass, inertiaFor(shape_, mass));
    // setMassProps changes only the local inertia; this recomputes the world-space tensor from it.
    body_->updateInertiaTensor();
}

void RigidObject::setLinearVelocity(const Vector3& velocity) { body_->setLinearVelocity(toBt(velocity)); }

void RigidObject::addToWorld(btDiscreteDynamicsWorld& world) { world.addRigidBody(body_.get(), group_, mask_); }

void RigidObject::removeFromWorld(btDiscreteDynamicsWorld& world) { world.removeRigidBody(body_.get()); }

void RigidObject::restoreWorldGravity(const btVector3& gravity)
{
    // Tests Bullet's inverse mass rather than mass_, so a change made through setMass counts.
    if (body_->getInvMass() > 0.0f)
        body_->setGravity(gravity);
}
