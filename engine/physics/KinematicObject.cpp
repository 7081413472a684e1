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
constexpr float kCloneCcdMotionThreshold = 0.0001f;  // metres
constexpr float kCloneCcdSweptSphereRadius = 0.01f;  // metres
const btVector3 kUpAxis(0.0f, 1.0f, 0.0f);

std::unique_ptr<BasicShapeAttributes> convexOrFallback(std::unique_ptr<BasicShapeAttributes> d) {
    if (d && isConvexShapeKind(d->kind)) return d;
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

}  // namespace

KinematicObject::KinematicObject(int32_t group, int32_t mask,
                                 std::unique_ptr<BasicShapeAttributes> description,
                                 InterfacePhysicsOwner* owner, const Vector3& position,
                                 const Quaternion& rotation)
    : PhysicObject(PhysicKind::Kinematic, group, mask, 0.0f, true) {
    description = convexOrFallback(std::move(description));
    const Vector3 scale = description->scale;
    m_shape = PhysicsManager::getInstance().createShape("kinematic", std::move(description));
    m_shape->setLocalScaling(btVector3(scale.x, scale.y, scale.z));

    m_ghost = std::make_unique<btPairCachingGhostObject>();
    m_ghost->setWorldTransform(btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                                           btVector3(position.x, position.y, position.z)));
    m_ghost->setCollisionShape(m_shape);
    m_ghost->setFriction(kGhostFriction);
    m_ghost->setUserPointer(static_cast<PhysicObject*>(this));
    setUserObject(owner);
    m_collisionObject = m_ghost.get();
    buildController();
}

KinematicObject::KinematicObject(CloneTag, const KinematicObject& source)
    : PhysicObject(PhysicKind::Kinematic, source.m_group, source.m_mask, 0.0f, source.m_response) {
    m_shape = source.m_shape;
    m_ghost = std::make_unique<btPairCachingGhostObject>();
    m_ghost->setWorldTransform(btTransform::getIdentity());
    m_ghost->setCollisionShape(m_shape);
    m_ghost->setCcdMotionThreshold(kCloneCcdMotionThreshold);
    m_ghost->setCcdSweptSphereRadius(kCloneCcdSweptSphereRadius);
    if (!m_response)
        m_ghost->setCollisionFlags(m_ghost->getCollisionFlags() |
                                   btCollisionObject::CF_NO_CONTACT_RESPONSE);
    m_ghost->setUserPointer(static_cast<PhysicObject*>(this));
    m_collisionObject = m_ghost.get();
    buildController();
}

void KinematicObject::buildController() {
    const PhysicsSettings& settings = PhysicsManager::getInstance().settings();
    // The library's controller starts with up +Z and turns the ghost when
    // it is given another up axis, which would lay a capsule on its side;
    // the shapes are already upright along +Y, so the ghost keeps its pose.
    const btTransform pose = m_ghost->getWorldTransform();
    // The shape is convex: the constructors only let convex kinds through.
    m_controller = std::make_unique<btKinematicCharacterController>(
        m_ghost.get(), static_cast<btConvexShape*>(m_shape), settings.stepHeight, kUpAxis);
    m_ghost->setWorldTransform(pose);
    m_controller->setMaxSlope(settings.maxSlopeDegrees * kDegreesToRadians);
}

KinematicObject::~KinematicObject() {
    detachFromManager();
    m_collisionObject = nullptr;
    m_controller.reset();
    m_ghost.reset();
}

std::unique_ptr<PhysicObject> KinematicObject::clone() const {
    return std::unique_ptr<PhysicObject>(new KinematicObject(CloneTag{}, *this));
}

void KinematicObject::setPosition(const Vector3& position) {
    btTransform transform = m_ghost->getWorldTransform();
    transform.setOrigin(btVector3(position.x, position.y, position.z));
    m_ghost->setWorldTransform(transform);
}

void KinematicObject::move(const Vector3& delta) {
    m_controller->setWalkDirection(btVector3(delta.x, delta.y, delta.z));
}

void KinematicObject::setRotation(const Quaternion& rotation) {
    btTransform transform = m_ghost->getWorldTransform();
    transform.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
    m_ghost->setWorldTransform(transform);
}

void KinematicObject::setMass(float mass) {
    if (mass <= kWeightlessMass)
        setControllerGravity(0.0f);
    else
        setControllerGravity(-PhysicsManager::getInstance().settings().gravity);
}

void KinematicObject::setControllerGravity(float magnitude) {
    // The library also turns its up axis against any non-zero gravity, so
    // gravity always points down -Y here.
    m_controller->setGravity(btVector3(0.0f, -std::fabs(magnitude), 0.0f));
}

void KinematicObject::setMaxSlope(float degrees) {
    m_controller->setMaxSlope(degrees * kDegreesToRadians);
}

float KinematicObject::getMaxSlope() const {
    return m_controller->getMaxSlope() * kRadiansToDegrees;
}

void KinematicObject::addToWorld(btDiscreteDynamicsWorld& world) {
    world.addCollisionObject(m_ghost.get(), m_group, m_mask);
    world.addAction(m_controller.get());
}

void KinematicObject::removeFromWorld(btDiscreteDynamicsWorld& world) {
    world.removeAction(m_controller.get());
    world.removeCollisionObject(m_ghost.get());
}
