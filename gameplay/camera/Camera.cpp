#include "gameplay/camera/Camera.h"

#include <cmath>

Camera::Camera(float fovDegrees, int width, int height, float nearPlane, float farPlane, const Vector3& eye,
               const Vector3& target, const Vector3& up, float collisionRadius)
    : collisionRadius_(collisionRadius)
{
    setPerspective(fovDegrees * kDegreesToRadians, height != 0 ? float(width) / float(height) : 1.0f, nearPlane,
                   farPlane);
    lookAt(eye, target, up);
}

void Camera::setPerspective(float fovRadians, float aspect, float nearPlane, float farPlane)
{
    fov_ = fovRadians;
    aspect_ = aspect;
    nearPlane_ = nearPlane;
    farPlane_ = farPlane;
    projection_ = matrixPerspectiveFovRH(fov_, aspect_, nearPlane_, farPlane_);
    updateViewProjection();
}

void Camera::setFov(float radians) { setPerspective(radians, aspect_, nearPlane_, farPlane_); }

void Camera::lookAt(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    setPosition(eye);
    target_ = target;
    up_ = up;
    view_ = matrixLookAtRH(eye_, target_, up_);
    front_ = vec3Normalize(target_ - eye_);
    right_ = vec3Normalize(vec3Cross(up_, front_));
    viewUp_ = vec3Cross(front_, right_);
    yaw_ = std::atan2(front_.x, front_.z);
    pitch_ = std::atan2(front_.y, std::sqrt(front_.x * front_.x + front_.z * front_.z));
    updateViewProjection();
}
