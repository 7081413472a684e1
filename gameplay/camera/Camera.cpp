/*
 * Moves the view's eye either directly or through a kinematic sphere. The constructors make no
 * sphere; createCollision adds it, and from then on the collision flag decides at each call
 * whether position reads and writes go through the body or straight to the eye. The holder owns
 * the body, and the camera keeps a bare pointer to it for access.
 */
#include "gameplay/camera/Camera.h"

#include "engine/physics/KinematicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/ShapeAttributes.h"
#include "engine/util/ProcessService.h"

#include <memory>

// Holds the collision sphere for the camera (which is no physics owner of
// its own) and hands it back when the camera goes.
class Camera::CollisionHolder : public InterfacePhysicsOwner {
public:
    explicit CollisionHolder(const Camera& camera) : camera_(camera) { }
    ~CollisionHolder() override
    {
        if (!body_)
            return;
        // Without a running manager the body stays in the holder and is freed with it.
        if (PhysicsManager* physics = ProcessService<PhysicsManager>::find())
            physics->removeObject(std::move(body_));
    }
    PhysicObject* getPhysicObject() const override { return body_.get(); }
    void setPhysicObject(std::unique_ptr<PhysicObject> body) override { body_ = std::move(body); }
    Vector3 getPhysicsPosition() const override { return camera_.getEye(); }

private:
    const Camera& camera_;
    std::unique_ptr<PhysicObject> body_;
};

Camera::Camera(float fovDegrees, uint32_t width, uint32_t height, float nearPlane, float farPlane, const Vector3& eye,
               const Vector3& target, const Vector3& up, float collisionRadius)
    : CameraView(fovDegrees, width, height, nearPlane, farPlane, eye, target, up), collisionRadius_(collisionRadius)
{
}

Camera::Camera(uint32_t width, uint32_t height, float nearPlane, float farPlane, const Vector3& eye,
               const Vector3& target, const Vector3& up, float collisionRadius)
    : CameraView(width, height, nearPlane, farPlane, eye, target, up), collisionRadius_(collisionRadius)
{
}

// Defaulted here because the unique_ptr needs the complete CollisionHolder to delete it.
Camera::~Camera() = default;

KinematicObject* Camera::getCollisionBody() const { return collisionBody_; }

Vector3 Camera::getPosition() const
{
    if (collisionBody_ && collisionEnabled_)
        return collisionBody_->getPosition();
    return getEye();
}

void Camera::setPosition(const Vector3& p)
{
    if (!collisionBody_ || !collisionEnabled_) {
        setEye(p);
        return;
    }
    // move takes a displacement, not a destination: from x = 2 to p at x = 5 it gets 3.
    collisionBody_->move(p - collisionBody_->getPosition());
    setEye(collisionBody_->getPosition());
}

void Camera::createCollision()
{
    if (collision_)
        return;
    // The holder must exist first, since it is passed as the body's owner. It also marks creation
    // as done, so later calls return early.
    collision_ = std::make_unique<CollisionHolder>(*this);
    auto sphere = std::make_unique<SphereShapeAttributes>();
    sphere->radius = collisionRadius_;
    sphere->name = "cameraCollisionSphere";
    sphere->offset = getEye();
    collisionBody_ = PhysicsManager::getInstance().createKinematicObject(collision_.get(), getEye(), Quaternion(),
                                                                         std::move(sphere), kCollisionGroup, 0, true);
    if (collisionBody_)
        collisionBody_->setControllerGravity(0.0f);
}

void Camera::placeCollision(const Vector3& position)
{
    if (!collisionBody_)
        return;
    // A zero displacement replaces the one left by setPosition, which would otherwise carry the
    // body on from its new place. The eye is not written here.
    collisionBody_->move(Vector3());
    collisionBody_->setPosition(position);
}
