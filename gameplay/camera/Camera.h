#pragma once
// The render camera: the eye, target and up the camera manager places each
// step, the right-handed view and perspective projection built from them
// (row vectors, Direct3D order: viewProjection = view * projection), the
// basis and angles of the view direction, and the collision flag and radius
// of its optional collision sphere. Owned by the camera manager (the map
// reader makes it). Main thread only.
//
// Still to come: the orthographic form, the collision sphere and the
// renderer's own cameras grow here with the renderer.

#include "gameplay/objects/InterfaceWorldObject.h"
#include "platform/math/Math3D.h"

class Camera : public InterfaceWorldObject {
public:
    static constexpr float kDegreesToRadians = 0.017453292f;

    // aspect = width / height; aims the camera at once; collision off.
    Camera(float fovDegrees, int width, int height, float nearPlane, float farPlane, const Vector3& eye,
           const Vector3& target, const Vector3& up, float collisionRadius);

    Vector3 getPosition() const override { return eye_; }
    void setPosition(const Vector3& p) override { eye_ = p; }

    // Eye (through setPosition), target and up; rebuilds the view, the
    // basis, yaw and pitch and the view-projection. An eye equal to the
    // target gives a zero basis and zero angles, never NaN.
    void lookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
    // Radians; rebuilds the projection with the kept aspect and planes.
    void setFov(float radians);

    float getFov() const { return fov_; } // radians
    float getAspect() const { return aspect_; }
    float getNearPlane() const { return nearPlane_; }
    float getFarPlane() const { return farPlane_; }
    const Vector3& getTarget() const { return target_; }
    const Vector3& getUp() const { return up_; }
    const Vector3& getFront() const { return front_; }
    const Vector3& getRight() const { return right_; }
    const Vector3& getViewUp() const { return viewUp_; }
    float getYaw() const { return yaw_; }
    float getPitch() const { return pitch_; }
    const Matrix& getView() const { return view_; }
    const Matrix& getProjection() const { return projection_; }
    const Matrix& getViewProjection() const { return viewProjection_; }
    float getCollisionRadius() const { return collisionRadius_; }
    bool isCollisionEnabled() const { return collisionEnabled_; }
    void setCollisionEnabled(bool on) { collisionEnabled_ = on; }
    // With a collision sphere: stops its walk and puts it at the position;
    // without one (the game never makes it): nothing.
    void placeCollision(const Vector3& position) { (void)position; }

private:
    void setPerspective(float fovRadians, float aspect, float nearPlane, float farPlane);
    void updateViewProjection() { viewProjection_ = view_ * projection_; }

    Matrix view_;
    Matrix projection_;
    Matrix viewProjection_;
    float fov_ = 0.0f;
    float aspect_ = 0.0f;
    float nearPlane_ = 0.0f;
    float farPlane_ = 0.0f;
    Vector3 eye_;
    Vector3 target_;
    Vector3 up_;
    Vector3 front_;
    Vector3 right_;
    Vector3 viewUp_;
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    float collisionRadius_;
    bool collisionEnabled_ = false;
};
