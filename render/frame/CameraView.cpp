/*
 * Builds a camera's matrices together with its basis and angles. Both constructors set the
 * projection first and aim second; each step refreshes the product, which is complete only after
 * lookAt.
 */
#include "render/frame/CameraView.h"

#include <cmath>

CameraView::CameraView(float fovDegrees, uint32_t width, uint32_t height, float nearPlane, float farPlane,
                       const Vector3& eye, const Vector3& target, const Vector3& up)
{
    // A zero height falls back to a square aspect instead of dividing by zero.
    const float aspect = height != 0 ? float(width) / float(height) : 1.0f;
    setPerspective(fovDegrees * kDegreesToRadians, aspect, nearPlane, farPlane);
    // During construction the virtual placeEye resolves to this class's version, so a derived
    // camera's override has no part in this first aim.
    lookAt(eye, target, up);
}

CameraView::CameraView(uint32_t width, uint32_t height, float nearPlane, float farPlane, const Vector3& eye,
                       const Vector3& target, const Vector3& up)
{
    setOrthographic(float(width), float(height), nearPlane, farPlane);
    lookAt(eye, target, up);
}

void CameraView::setPerspective(float fovRadians, float aspect, float nearPlane, float farPlane)
{
    fov_ = fovRadians;
    aspect_ = aspect;
    nearPlane_ = nearPlane;
    farPlane_ = farPlane;
    projection_ = matrixPerspectiveFovRH(fov_, aspect_, nearPlane_, farPlane_);
    updateViewProjection();
}

void CameraView::setOrthographic(float width, float height, float nearPlane, float farPlane)
{
    nearPlane_ = nearPlane;
    farPlane_ = farPlane;
    projection_ = matrixOrthoRH(width, height, nearPlane_, farPlane_);
    updateViewProjection();
}

void CameraView::setFov(float radians) { setPerspective(radians, aspect_, nearPlane_, farPlane_); }

void CameraView::lookAt(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    // placeEye may put the eye elsewhere than asked, so the lines below read eye_ and not the
    // argument.
    placeEye(eye);
    target_ = target;
    up_ = up;
    view_ = matrixLookAtRH(eye_, target_, up_);
    front_ = vec3Normalize(target_ - eye_);
    right_ = vec3Normalize(vec3Cross(up_, front_));
    viewUp_ = vec3Cross(front_, right_);
    // Yaw is 0 along +z and grows towards +x: a front of (1, 0, 0) gives pi / 2.
    yaw_ = std::atan2(front_.x, front_.z);
    pitch_ = std::atan2(front_.y, std::sqrt(front_.x * front_.x + front_.z * front_.z));
    updateViewProjection();
}
