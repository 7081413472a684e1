#pragma once
// The view frustum that culling tests bounding spheres against: six planes
// built from a camera's position, look-at point and up vector and its
// perspective projection. There is one for the whole program (`getInstance`):
// whoever culls first sets it from its camera (the renderer from the active
// camera every frame, the shadow code from each light camera), then tests.
// Main thread only; the shared instance is not locked.

#include "engine/util/MathHelpers.h"
#include "render/device/MeshHeader.h"

class Frustum {
public:
    enum PlaneIndex { kTop, kBottom, kLeft, kRight, kNear, kFar, kPlaneCount };
    enum CornerIndex {
        kNearTopLeft,
        kNearTopRight,
        kNearBottomLeft,
        kNearBottomRight,
        kFarTopLeft,
        kFarTopRight,
        kFarBottomLeft,
        kFarBottomRight,
        kCornerCount
    };
    // The answers of testSphere.
    enum SphereResult { kOutside = 0, kIntersects = 1, kInside = 2 };

    Frustum() = default;

    // The frustum the renderer and the shadow cascades share.
    static Frustum& getInstance();

    // Vertical field of view in radians (> 0), width over height (> 0), and
    // the near and far distances. Called before setView whenever the
    // projection changes; an orthographic camera never sets this frustum.
    void setProjection(float fov, float aspect, float nearDistance, float farDistance);
    // Rebuilds the corners and the planes for a camera at `position` looking
    // at `lookAt`; every plane's normal points inward.
    void setView(const Vector3& position, const Vector3& lookAt, const Vector3& up);
    // kOutside, kIntersects or kInside. Strict: a sphere touching a plane
    // from outside is not outside, one touching it from inside is inside.
    int testSphere(const Vector3& center, float radius) const;
    int testSphere(const BoundingSphere& sphere) const { return testSphere(sphere.center, sphere.radius); }
    // The projection values back to 0.
    void reset();

    const Plane& getPlane(int i) const { return planes_[i]; }
    const Vector3& getCorner(int i) const { return corners_[i]; }
    float getNearDistance() const { return nearDistance_; }
    float getFarDistance() const { return farDistance_; }
    float getAspect() const { return aspect_; }
    float getFov() const { return fov_; }
    float getTang() const { return tang_; }
    // Half extents of the near and far rectangles.
    float getNearWidth() const { return nearWidth_; }
    float getNearHeight() const { return nearHeight_; }
    float getFarWidth() const { return farWidth_; }
    float getFarHeight() const { return farHeight_; }

private:
    Plane planes_[kPlaneCount];
    Vector3 corners_[kCornerCount];
    float nearDistance_ = 0;
    float farDistance_ = 0;
    float aspect_ = 0;
    float fov_ = 0;  // radians
    float tang_ = 0; // tan(fov / 2)
    float nearWidth_ = 0;
    float nearHeight_ = 0;
    float farWidth_ = 0;
    float farHeight_ = 0;
};
