// The shared view frustum: planes from a camera's position, look-at point
// and up vector, and the sphere test with its strict edges.

#include "render/frame/Frustum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A camera at the origin looking down -Z: a 90 degree square frustum from
// 1 to 100, so a point (x, y, z) is inside when |x| and |y| are below -z.
Frustum makeFrustum()
{
    Frustum f;
    f.setProjection(kPi / 2, 1.0f, 1.0f, 100.0f);
    f.setView({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    return f;
}

TEST(Frustum, ProjectionGivesTheHalfExtents)
{
    // The field of view is a full angle, so the tangent is tan(90/2 degrees) = 1 and the half
    // height at a distance equals that distance: 1 at the near plane, 100 at the far one. The far
    // check has a looser tolerance because rounding grows with the size.
    Frustum f = makeFrustum();
    EXPECT_NEAR(f.getTang(), 1.0f, 1e-6f);
    EXPECT_NEAR(f.getNearHeight(), 1.0f, 1e-6f);
    EXPECT_NEAR(f.getNearWidth(), 1.0f, 1e-6f);
    EXPECT_NEAR(f.getFarHeight(), 100.0f, 1e-4f);
    Frustum wide;
    // At near 0.5 the half height is 0.5 and the half width 2 * 0.5 = 1; at far 10 they are 10 and
    // 20.
    wide.setProjection(kPi / 2, 2.0f, 0.5f, 10.0f);
    EXPECT_NEAR(wide.getNearWidth(), 1.0f, 1e-6f) << "width is aspect times height";
    EXPECT_NEAR(wide.getFarWidth(), 20.0f, 1e-5f);
    wide.reset();
    EXPECT_EQ(wide.getTang(), 0.0f);
    EXPECT_EQ(wide.getFarWidth(), 0.0f);
    EXPECT_EQ(wide.getFov(), 0.0f);
}

TEST(Frustum, SpheresInsideOutsideAndOnThePlanes)
{
    const Frustum f = makeFrustum();
    // The side planes lean 45 degrees here, so (-10, 0, -10) lies on the left plane, while (-12,
    // 0, -10) is 2 / sqrt(2) = 1.41 behind it, more than its radius of 1. The ball of radius 500
    // has its centre inside but reaches past the planes, so it counts as crossing.
    struct Case {
        const char* name;
        Vector3 center;
        float radius;
        int expected;
    } cases[] = {
        {"a point in the middle", {0, 0, -50}, 0, Frustum::kInside},
        {"a ball well inside", {0, 0, -50}, 10, Frustum::kInside},
        {"just before the near plane", {0, 0, -0.9f}, 0, Frustum::kOutside},
        {"straddling the near plane", {0, 0, -1}, 0.5f, Frustum::kIntersects},
        {"beyond the far plane", {0, 0, -101}, 0.5f, Frustum::kOutside},
        {"straddling the far plane", {0, 0, -100}, 2, Frustum::kIntersects},
        {"straddling the left plane", {-10, 0, -10}, 1, Frustum::kIntersects},
        {"left of the left plane", {-12, 0, -10}, 1, Frustum::kOutside},
        {"straddling the right plane", {10, 0, -10}, 1, Frustum::kIntersects},
        {"above the top plane", {0, 12, -10}, 1, Frustum::kOutside},
        {"straddling the bottom plane", {0, -10, -10}, 1, Frustum::kIntersects},
        {"behind the camera", {0, 0, 5}, 1, Frustum::kOutside},
        {"around the whole frustum", {0, 0, -50}, 500, Frustum::kIntersects},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.testSphere(c.center, c.radius), c.expected) << c.name;
    EXPECT_EQ(f.testSphere(BoundingSphere{{0, 0, -50}, 0}), Frustum::kInside);
}

TEST(Frustum, TouchingAPlaneIsNeitherOutsideNorCrossing)
{
    const Frustum f = makeFrustum();
    const Plane& near = f.getPlane(Frustum::kNear);
    // Radii equal to the distances the test itself computes.
    const Vector3 inside(0, 0, -2), outside(0, 0, -0.5f);
    // Computed rather than written as 1 and 0.5, since a radius off by the last bit would land on
    // the other side of the strict comparison.
    const float in = planeDistance(near, inside), out = planeDistance(near, outside);
    ASSERT_GT(in, 0.0f);
    ASSERT_LT(out, 0.0f);
    // The side planes are 2 / sqrt(2) = 1.41 away, beyond the radius of 1, so the near plane alone
    // decides this result.
    EXPECT_EQ(f.testSphere(inside, in), Frustum::kInside) << "dist = r still counts as inside";
    EXPECT_EQ(f.testSphere(outside, -out), Frustum::kIntersects) << "dist = -r is not outside";
    EXPECT_EQ(f.testSphere(outside, -out * 0.99f), Frustum::kOutside);
}

TEST(Frustum, EveryPlaneFacesInwardForAnyCamera)
{
    struct Camera {
        // The up vectors need not be perpendicular to the view direction, nor the look-at point
        // one unit away.
        Vector3 position, lookAt, up;
        float fov, aspect;
    } cameras[] = {
        {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}, kPi / 2, 1},
        {{10, 5, 3}, {-4, 2, 20}, {0, 1, 0}, 1.3f, 16.0f / 9},
        {{0, 50, 0}, {1, 0, 1}, {0, 0, 1}, 0.4f, 0.75f},
    };
    for (const Camera& c : cameras) {
        Frustum f;
        f.setProjection(c.fov, c.aspect, 0.1f, 3950.0f);
        f.setView(c.position, c.lookAt, c.up);
        const Vector3 forward = vec3Normalize(c.lookAt - c.position);
        const Vector3 middle = c.position + forward * 2000.0f;
        for (int i = 0; i < Frustum::kPlaneCount; ++i) {
            // The sphere test compares plane distances with radii, which holds only for unit
            // normals.
            EXPECT_NEAR(vec3Length(f.getPlane(i).normal), 1.0f, 1e-5f);
            // The point is on the view axis between near and far, so a flipped normal would make
            // its distance negative.
            EXPECT_GT(planeDistance(f.getPlane(i), middle), 0.0f) << "plane " << i;
        }
        // Every corner lies on the planes it was made from.
        EXPECT_NEAR(planeDistance(f.getPlane(Frustum::kLeft), f.getCorner(Frustum::kFarTopLeft)), 0.0f, 0.05f)
            << "float rounding at thousands of units";
        EXPECT_NEAR(planeDistance(f.getPlane(Frustum::kNear), f.getCorner(Frustum::kNearBottomLeft)), 0.0f, 1e-4f);
        EXPECT_EQ(f.testSphere(middle, 1.0f), Frustum::kInside);
        EXPECT_EQ(f.testSphere(c.position - forward * 10.0f, 1.0f), Frustum::kOutside) << "behind the camera";
    }
}

TEST(Frustum, OneInstanceIsShared)
{
    Frustum& shared = Frustum::getInstance();
    EXPECT_EQ(&shared, &Frustum::getInstance());
    shared.setProjection(1.0f, 1.0f, 1.0f, 10.0f);
    EXPECT_EQ(Frustum::getInstance().getFarDistance(), 10.0f);
    // The instance outlives this test, so its values are cleared for whatever uses it next; the
    // non-fatal check above lets this run even on failure.
    shared.reset();
}

} // namespace
