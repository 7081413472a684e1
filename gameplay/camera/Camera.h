#pragma once
// The render camera: a scriptable world object whose position slots are its
// eye, and a CameraView that every renderer pass reads. The camera manager
// owns it (the map reader makes it) and aims it every step. An optional
// kinematic collision sphere can hold the eye back at obstacles; the game
// never makes it, so the collision flag changes nothing there. Main thread
// only.

#include "gameplay/objects/InterfaceWorldObject.h"
#include "render/frame/CameraView.h"

#include <cstdint>
#include <memory>

class KinematicObject;
class PhysicObject;

class Camera : public InterfaceWorldObject, public CameraView {
public:
    // Perspective: degrees, aspect = width / height; aimed at once, no body,
    // collision off.
    Camera(float fovDegrees, uint32_t width, uint32_t height, float nearPlane, float farPlane, const Vector3& eye,
           const Vector3& target, const Vector3& up, float collisionRadius);
    // Orthographic: fov and aspect 0.
    Camera(uint32_t width, uint32_t height, float nearPlane, float farPlane, const Vector3& eye, const Vector3& target,
           const Vector3& up, float collisionRadius);
    // Hands a collision body back to the physics manager.
    ~Camera() override;

    // With a body and the flag on: the body's position; otherwise the eye.
    Vector3 getPosition() const override;
    // With a body and the flag on: the body walks towards p (stopping at
    // obstacles in the next physics step) and the eye is where it is now;
    // otherwise the eye becomes p.
    void setPosition(const Vector3& p) override;
    Vector3 getEyePosition() const override { return getPosition(); }

    bool isCollisionEnabled() const { return collisionEnabled_; }
    void setCollisionEnabled(bool on) { collisionEnabled_ = on; }
    float getCollisionRadius() const { return collisionRadius_; }
    KinematicObject* getCollisionBody() const;
    // Makes the collision sphere (radius collisionRadius, group 128, mask 0,
    // no gravity) at the eye. Once.
    void createCollision();
    // With a body: stops its walk and puts it at the position.
    void placeCollision(const Vector3& position);

    static constexpr int32_t kCollisionGroup = 128;

protected:
    void placeEye(const Vector3& eye) override { setPosition(eye); }

private:
    class CollisionHolder;
    std::unique_ptr<CollisionHolder> collision_; // null unless createCollision ran
    KinematicObject* collisionBody_ = nullptr;   // the holder's body
    float collisionRadius_;
    bool collisionEnabled_ = false;
};
