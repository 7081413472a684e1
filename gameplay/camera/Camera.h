#pragma once
// The render camera: the eye, target and up the camera manager places each
// step, the perspective it draws with (field of view, aspect, near and far
// planes) and the collision flag and radius of its optional collision
// sphere. Owned by the camera manager (the map reader makes it). Main
// thread only.
//
// Still to come: this holds the construction values; the look-at, the
// view and projection matrices and the collision sphere grow here with the
// renderer's camera.

#include "gameplay/objects/InterfaceWorldObject.h"

class Camera : public InterfaceWorldObject {
public:
    static constexpr float kDegreesToRadians = 0.017453292f;

    // aspect = width / height.
    Camera(float fovDegrees, int width, int height, float nearPlane, float farPlane, const Vector3& eye,
           const Vector3& target, const Vector3& up, float collisionRadius)
        : fov_(fovDegrees * kDegreesToRadians),
          aspect_(height != 0 ? float(width) / float(height) : 1.0f),
          nearPlane_(nearPlane),
          farPlane_(farPlane),
          eye_(eye),
          target_(target),
          up_(up),
          collisionRadius_(collisionRadius)
    {
    }

    Vector3 getPosition() const override { return eye_; }
    void setPosition(const Vector3& p) override { eye_ = p; }

    float getFov() const { return fov_; } // radians
    float getAspect() const { return aspect_; }
    float getNearPlane() const { return nearPlane_; }
    float getFarPlane() const { return farPlane_; }
    const Vector3& getTarget() const { return target_; }
    const Vector3& getUp() const { return up_; }
    float getCollisionRadius() const { return collisionRadius_; }
    bool getCollision() const { return collision_; }
    void setCollision(bool on) { collision_ = on; }

private:
    float fov_;
    float aspect_;
    float nearPlane_;
    float farPlane_;
    Vector3 eye_;
    Vector3 target_;
    Vector3 up_;
    float collisionRadius_;
    bool collision_ = true;
};
