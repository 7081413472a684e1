/*
 * Builds six inward-facing planes from a perspective camera and classifies spheres against them.
 * setProjection derives the half extents of the near and far rectangles, setView turns those into
 * corners and planes, and testSphere reads only the planes. A new projection therefore has no
 * effect on the tests until the next setView.
 */
#include "render/frame/Frustum.h"

#include "engine/util/ProcessService.h"

#include <cassert>
#include <cmath>

namespace {

// The plane through three corners whose normal is (c - b) x (a - b), with b
// as its point: with the corner orders below every normal points inward.
Plane planeThrough(const Vector3& a, const Vector3& b, const Vector3& c) { return planeFromPoints(c, a, b); }

} // namespace

Frustum& Frustum::getInstance() { return ProcessService<Frustum>::get(); }

void Frustum::setProjection(float fov, float aspect, float nearDistance, float farDistance)
{
    // An orthographic CameraView reports a fov of 0, which would collapse both rectangles to
    // points.
    assert(fov > 0.0f && aspect > 0.0f && "the shared frustum is perspective only");
    fov_ = fov;
    aspect_ = aspect;
    nearDistance_ = nearDistance;
    farDistance_ = farDistance;
    // Half the angle gives half extents: at 90 degrees tang_ is 1, so a distance of 10 has a half
    // height of 10 and, at aspect 1.5, a half width of 15.
    tang_ = std::tan(fov * 0.5f);
    nearHeight_ = nearDistance * tang_;
    nearWidth_ = aspect * nearHeight_;
    farHeight_ = farDistance * tang_;
    farWidth_ = aspect * farHeight_;
}

void Frustum::setView(const Vector3& p, const Vector3& l, const Vector3& u)
{
    const Vector3 z = vec3Normalize(p - l); // from the look-at point back to the camera
    const Vector3 x = vec3Normalize(vec3Cross(u, z));
    const Vector3 y = vec3Cross(z, x);

    // z points backwards, hence the minus to reach the near and far centres.
    const Vector3 nc = p - z * nearDistance_;
    const Vector3 fc = p - z * farDistance_;
    const Vector3 nearUp = y * nearHeight_, nearSide = x * nearWidth_;
    const Vector3 farUp = y * farHeight_, farSide = x * farWidth_;
    corners_[kNearTopLeft] = nc + nearUp - nearSide;
    corners_[kNearTopRight] = nc + nearUp + nearSide;
    corners_[kNearBottomLeft] = nc - nearUp - nearSide;
    corners_[kNearBottomRight] = nc - nearUp + nearSide;
    corners_[kFarTopLeft] = fc + farUp - farSide;
    corners_[kFarTopRight] = fc + farUp + farSide;
    corners_[kFarBottomLeft] = fc - farUp - farSide;
    corners_[kFarBottomRight] = fc - farUp + farSide;

    const Vector3* c = corners_;
    // The corner order decides which way each normal points; swapping the outer two would turn the
    // plane outward and make testSphere reject what is inside.
    planes_[kTop] = planeThrough(c[kNearTopRight], c[kNearTopLeft], c[kFarTopLeft]);
    planes_[kBottom] = planeThrough(c[kNearBottomLeft], c[kNearBottomRight], c[kFarBottomRight]);
    planes_[kLeft] = planeThrough(c[kNearTopLeft], c[kNearBottomLeft], c[kFarBottomLeft]);
    planes_[kRight] = planeThrough(c[kNearBottomRight], c[kNearTopRight], c[kFarBottomRight]);
    planes_[kNear] = planeThrough(c[kNearTopLeft], c[kNearTopRight], c[kNearBottomRight]);
    planes_[kFar] = planeThrough(c[kFarTopRight], c[kFarTopLeft], c[kFarBottomLeft]);
}

int Frustum::testSphere(const Vector3& center, float radius) const
{
    // The result only drops from inside: a sphere crossing one plane may still lie outside a later
    // one, so the loop goes on. With radius 2, a distance of -3 is outside, 1 intersects and 2 is
    // inside. Near an edge or corner, a sphere outside the volume can still be reported as
    // intersecting.
    int result = kInside;
    for (const Plane& plane : planes_) {
        const float dist = planeDistance(plane, center);
        if (dist < -radius)
            return kOutside;
        if (dist < radius)
            result = kIntersects;
    }
    return result;
}

void Frustum::reset()
{
    // Corners and planes keep their last values, so testSphere goes on answering for the old view.
    nearDistance_ = farDistance_ = aspect_ = fov_ = tang_ = 0;
    nearWidth_ = nearHeight_ = farWidth_ = farHeight_ = 0;
}
