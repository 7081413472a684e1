/*
 * Combines a Bullet ghost object, which holds the pose and shape, with a character controller that
 * moves the ghost on each world step. Both constructors set up the ghost first and then call
 * buildController, which needs the ghost and its shape. Poses are written straight to the ghost,
 * while walking, gravity and slope go through the controller. The two enter and leave the world
 * together, one as a collision object and the other as an action.
 */
#include "engine/physics/KinematicObject.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cmath>

#include "engine/physics/PhysicsManager.h"
#include "engine/physics/ShapeAttributes.h"
#include "platform/core/Log.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kGhostFriction = 1.0f;
constexpr float kCloneCcdMotionThreshold = 0.0001f; // metres
constexpr float kCloneCcdSweptSphereRadius = 0.01f; // metres
const btVector3 kUpAxis(0.0f, 1.0f, 0.0f);

// Takes ownership and never returns null: a missing or non-convex description is replaced by a
// capsule that keeps the old name and scale. With radius 0.5 and cylinder height 1 it stands 0.5 +
// 1 + 0.5 = 2 metres tall before scaling.
std::unique_ptr<BasicShapeAttributes> convexOrFallback(std::unique_ptr<BasicShapeAttributes> d)
{
    if (d && isConvexShapeKind(d->kind))
        return d;
    debugLog("PhysicsManager: kinematic body needs a convex shape (%s), using a capsule\n",
             d ? d->name.c_str() : "none");
    auto capsule = std::make_unique<CapsuleShapeAttributes>();
    capsule->radius = KinematicObject::kFallbackCapsuleRadius;
    capsule->height = KinematicObject::kFallbackCapsuleHeight;
    if (d) {
        capsule->name = d->name;
        capsule->scale = d->scale;
    }
    return capsule;
}

} // namespace

KinematicObject::KinematicObject(int32_t group, int32_t mask, std::unique_ptr<BasicShapeAttributes> description,
                                 InterfacePhysicsOwner* owner, const Vector3& position, const Quaternion& rotation)
    : PhysicObject(PhysicKind::Kinematic, group, mask, 0.0f, true)
{
    description = convexOrFallback(std::move(description));
    // The scale is copied first because the next line moves the description away.
    const Vector3 scale = description->scale;
    shape_ = PhysicsManager::getInstance().createShape("kinematic", std::move(description));
    shape_->setLocalScaling(btVector3(scale.x, scale.y, scale.z));

    ghost_ = std::make_unique<btPairCachingGhostObject>();
    ghost_->setWorldTransform(btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                                          btVector3(position.x, position.y, position.z)));
    ghost_->setCollisionShape(shape_);
    ghost_->setFriction(kGhostFriction);
    // Cast to the base first, since a void pointer must be read back as the type it was stored as.
    ghost_->setUserPointer(static_cast<PhysicObject*>(this));
    setUserObject(owner);
    collisionObject_ = ghost_.get();
    buildController();
}

KinematicObject::KinematicObject(CloneTag, const KinematicObject& source)
    : PhysicObject(PhysicKind::Kinematic, source.group_, source.mask_, 0.0f, source.response_)
{
    // The clone uses the source's shape itself, not a copy, so a later change of its scaling shows
    // in both. The pose is not copied: the clone starts at the origin, unrotated.
    shape_ = source.shape_;
    ghost_ = std::make_unique<btPairCachingGhostObject>();
    ghost_->setWorldTransform(btTransform::getIdentity());
    ghost_->setCollisionShape(shape_);
    ghost_->setCcdMotionThreshold(kCloneCcdMotionThreshold);
    ghost_->setCcdSweptSphereRadius(kCloneCcdSweptSphereRadius);
    if (!response_)
        ghost_->setCollisionFlags(ghost_->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    ghost_->setUserPointer(static_cast<PhysicObject*>(this));
    collisionObject_ = ghost_.get();
    buildController();
}

void KinematicObject::buildController()
{
    const PhysicsSettings& settings = PhysicsManager::getInstance().settings();
    // The library's controller starts with up +Z and turns the ghost when
    // it is given another up axis, which would lay a capsule on its side;
    // the shapes are already upright along +Y, so the ghost keeps its pose.
    const btTransform pose = ghost_->getWorldTransform();
    // The shape is convex: the constructors only let convex kinds through.
    controller_ = std::make_unique<btKinematicCharacterController>(ghost_.get(), static_cast<btConvexShape*>(shape_),
                                                                   settings.stepHeight, kUpAxis);
    ghost_->setWorldTransform(pose);
    // Bullet takes the slope in radians: 45 degrees becomes about 0.785.
    controller_->setMaxSlope(settings.maxSlopeDegrees * kDegreesToRadians);
}

KinematicObject::~KinematicObject()
{
    // The order matters: the object leaves its manager while ghost and controller still exist, and
    // the controller goes before the ghost it points to.
    detachFromManager();
    collisionObject_ = nullptr;
    controller_.reset();
    ghost_.reset();
}

std::unique_ptr<PhysicObject> KinematicObject::clone() const
{
    return std::unique_ptr<PhysicObject>(new KinematicObject(CloneTag{}, *this));
}

void KinematicObject::setPosition(const Vector3& position)
{
    btTransform transform = ghost_->getWorldTransform();
    transform.setOrigin(btVector3(position.x, position.y, position.z));
    ghost_->setWorldTransform(transform);
}

void KinematicObject::move(const Vector3& delta)
{
    // The delta counts per simulation step and is not scaled by time: 0.1 along X covers 6 metres
    // in 60 unobstructed steps. A zero vector stops the walk.
    controller_->setWalkDirection(btVector3(delta.x, delta.y, delta.z));
}

void KinematicObject::setRotation(const Quaternion& rotation)
{
    btTransform transform = ghost_->getWorldTransform();
    transform.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
    ghost_->setWorldTransform(transform);
}

void KinematicObject::setMass(float mass)
{
    // The mass is not stored and only selects gravity on or off, so 1 and 80 fall alike. The sign
    // passed below does not matter, as setControllerGravity uses the magnitude.
    if (mass <= kWeightlessMass)
        setControllerGravity(0.0f);
    else
        setControllerGravity(-PhysicsManager::getInstance().settings().gravity);
}

void KinematicObject::setControllerGravity(float magnitude)
{
    // The library also turns its up axis against any non-zero gravity, so
    // gravity always points down -Y here.
    controller_->setGravity(btVector3(0.0f, -std::fabs(magnitude), 0.0f));
}

void KinematicObject::setMaxSlope(float degrees) { controller_->setMaxSlope(degrees * kDegreesToRadians); }

float KinematicObject::getMaxSlope() const { return controller_->getMaxSlope() * kRadiansToDegrees; }

void KinematicObject::addToWorld(btDiscreteDynamicsWorld& world)
{
    world.addCollisionObject(ghost_.get(), group_, mask_);
    world.addAction(controller_.get());
}

void KinematicObject::removeFromWorld(btDiscreteDynamicsWorld& world)
{
    // The action goes first, so the world stops stepping the controller before its ghost is taken
    // out.
    world.removeAction(controller_.get());
    world.removeCollisionObject(ghost_.get());
}
