#pragma once
// What every renderer pass reads of a camera: the right-handed view and
// projection (row vectors, Direct3D order: viewProjection = view *
// projection, clip depth 0..1), the eye, the aim and the basis derived from
// them, and the lens (field of view, aspect, near and far planes). The
// render camera of the level (`Camera`, gameplay) is one; the renderer's
// own shadow cameras are plain CameraViews. Every change of the view or the
// projection rebuilds viewProjection before returning. Main thread only.

#include "platform/math/Math3D.h"

#include <cstdint>

class CameraView {
public:
    static constexpr float kDegreesToRadians = 0.017453292f;

    // Perspective: vertical field of view in degrees, aspect = width / height.
    CameraView(float fovDegrees, uint32_t width, uint32_t height, float nearPlane, float farPlane, const Vector3& eye,
               const Vector3& target, const Vector3& up);
    // Orthographic over a width x height box centred on the view axis; fov
    // and aspect stay 0.
    CameraView(uint32_t width, uint32_t height, float nearPlane, float farPlane, const Vector3& eye,
               const Vector3& target, const Vector3& up);
    virtual ~CameraView() = default;
    CameraView(const CameraView&) = delete;
    CameraView& operator=(const CameraView&) = delete;

    // Radians; keeps the four values.
    void setPerspective(float fovRadians, float aspect, float nearPlane, float farPlane);
    // Keeps near and far only (fov and aspect are left as they are).
    void setOrthographic(float width, float height, float nearPlane, float farPlane);
    // Radians; rebuilds the perspective with the kept aspect and planes.
    void setFov(float radians);
    // Places the eye (through placeEye), keeps target and up, rebuilds the
    // view, the basis, yaw and pitch. An eye equal to the target gives a
    // zero basis and zero angles, never NaN.
    void lookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
    void updateViewProjection() { viewProjection_ = view_ * projection_; }

    // The position the camera draws from (a collision body may hold it).
    virtual Vector3 getEyePosition() const { return eye_; }

    const Matrix& getView() const { return view_; }
    const Matrix& getProjection() const { return projection_; }
    const Matrix& getViewProjection() const { return viewProjection_; }
    const Vector3& getEye() const { return eye_; }
    const Vector3& getTargetPoint() const { return target_; }
    const Vector3& getUp() const { return up_; }
    const Vector3& getFront() const { return front_; }
    const Vector3& getRight() const { return right_; }
    const Vector3& getViewUp() const { return viewUp_; }
    float getYaw() const { return yaw_; }     // radians, atan2(front.x, front.z)
    float getPitch() const { return pitch_; } // radians, up positive
    float getFov() const { return fov_; }     // radians; 0 for an orthographic camera
    float getAspect() const { return aspect_; }
    float getNearPlane() const { return nearPlane_; }
    float getFarPlane() const { return farPlane_; }

protected:
    // Step 1 of lookAt: where the eye goes. A camera with a collision body
    // lets the body decide.
    virtual void placeEye(const Vector3& eye) { eye_ = eye; }
    void setEye(const Vector3& eye) { eye_ = eye; }

private:
    Matrix view_;
    Matrix projection_;
    Vector3 eye_;
    Vector3 target_;
    Vector3 up_;
    Vector3 front_;
    Vector3 right_;
    Vector3 viewUp_;
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    float fov_ = 0.0f;
    float aspect_ = 0.0f;
    float nearPlane_ = 0.0f;
    float farPlane_ = 0.0f;
    Matrix viewProjection_;
};
