/*
 * Pins the conventions of the math library by feeding it inputs whose results can be worked out by
 * hand. Vectors act as rows, so products of matrices and of quaternions both apply the left factor
 * first; views are right-handed and look down -Z, and clip depth runs from 0 to 1. Two helpers
 * compare vectors and matrices within a tolerance, and the tests share no state, so they can run
 * in any order.
 */
#include "platform/math/Math3D.h"

#include <gtest/gtest.h>

namespace {

constexpr float kEps = 1e-5f;

void expectVec(const Vector3& a, const Vector3& b, float eps = kEps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A mismatch doesn't stop the loop, so one run reports every wrong element with its row and
// column.
void expectMatrix(const Matrix& a, const Matrix& b, float eps = kEps)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a(r, c), b(r, c), eps) << "row " << r << " col " << c;
}

TEST(Math3D, NormalizeZeroGivesZero)
{
    // Zero length must not lead to a division, which would give NaN. The second case has length 5,
    // hence 3/5 and 4/5.
    EXPECT_EQ(vec3Normalize({0, 0, 0}), Vector3());
    expectVec(vec3Normalize({3, 0, 4}), {0.6f, 0, 0.8f});
}

TEST(Math3D, LookAtOfKnownCamera)
{
    // Eye at (0, 0, 5) looking at the origin: the view is a plain translation.
    Matrix view = matrixLookAtRH({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    expectMatrix(view, matrixTranslation(0, 0, -5));
    expectVec(vec3TransformCoord({1, 2, 0}, view), {1, 2, -5});

    // Eye on +X looking at the origin: the world's -Z axis points right.
    Matrix side = matrixLookAtRH({10, 0, 0}, {0, 0, 0}, {0, 1, 0});
    // The target is 10 units ahead, which is z = -10 in view space.
    expectVec(vec3TransformCoord({0, 0, -1}, side), {1, 0, -10});
}

TEST(Math3D, PerspectiveDepthZeroToOne)
{
    Matrix proj = matrixPerspectiveFovRH(kPi / 2, 2.0f, 1.0f, 100.0f);
    // Y scale is 1/tan(45°) = 1, and X divides that by the aspect ratio 2.
    EXPECT_NEAR(proj(0, 0), 0.5f, kEps);
    EXPECT_NEAR(proj(1, 1), 1.0f, kEps);
    // This element puts -z into w, so the divide in vec3TransformCoord shrinks distant points.
    EXPECT_NEAR(proj(2, 3), -1.0f, kEps);
    EXPECT_NEAR(vec3TransformCoord({0, 0, -1}, proj).z, 0.0f, kEps);
    EXPECT_NEAR(vec3TransformCoord({0, 0, -100}, proj).z, 1.0f, kEps);
    // A point at 45 degrees up on the near plane lands on the top edge.
    EXPECT_NEAR(vec3TransformCoord({0, 1, -1}, proj).y, 1.0f, kEps);

    Matrix ortho = matrixOrthoOffCenterRH(0, 100, 0, 50, 0, 1);
    expectVec(vec3TransformCoord({100, 50, 0}, ortho), {1, 1, 0});
    expectVec(vec3TransformCoord({0, 0, -1}, ortho), {-1, -1, 1});
    // A centred 4 by 2 volume has half extents 2 and 1, so this point is its top right far corner.
    expectVec(vec3TransformCoord({2, 1, -1}, matrixOrthoRH(4, 2, 0, 1)), {1, 1, 1});
}

TEST(Math3D, ProductOrderIsFirstAThenB)
{
    Quaternion yaw = quaternionRotationAxis({0, 1, 0}, kPi / 2);   // +Z -> +X
    Quaternion pitch = quaternionRotationAxis({1, 0, 0}, kPi / 2); // +Z -> -Y
    Vector3 front(0, 0, 1);
    // Yaw first takes front to +X, which the pitch about X leaves alone.
    expectVec(quaternionRotate(quaternionMultiply(yaw, pitch), front), {1, 0, 0});
    // Pitch first takes it to -Y, which the yaw about Y leaves alone.
    expectVec(quaternionRotate(quaternionMultiply(pitch, yaw), front), {0, -1, 0});

    // The reverse order would move front to (0, 0, 11) before turning it, giving (11, 0, 0).
    Matrix m = matrixMultiply(matrixRotationY(kPi / 2), matrixTranslation(0, 0, 10));
    expectVec(vec3TransformCoord(front, m), {1, 0, 10});
    expectMatrix(matrixRotationQuaternion(quaternionMultiply(yaw, pitch)),
                 matrixRotationY(kPi / 2) * matrixRotationX(kPi / 2));
    expectMatrix(matrixRotationAxis({0, 1, 0}, 0.7f), matrixRotationY(0.7f));
    expectMatrix(matrixRotationQuaternion(quaternionRotationYawPitchRoll(0.3f, 0.2f, 0.1f)),
                 matrixRotationYawPitchRoll(0.3f, 0.2f, 0.1f));
}

TEST(Math3D, SlerpEndsAndMiddle)
{
    Quaternion a;
    Quaternion b = quaternionRotationAxis({0, 1, 0}, kPi / 2);
    struct Case {
        float t;
        float angle;
    } cases[] = {{0.0f, 0.0f}, {0.5f, kPi / 4}, {1.0f, kPi / 2}};
    for (const Case& c : cases) {
        Quaternion q = quaternionSlerp(a, b, c.t);
        Quaternion e = quaternionRotationAxis({0, 1, 0}, c.angle);
        // Components are compared with their signs, so an equivalent but negated quaternion would
        // fail here.
        EXPECT_NEAR(q.x, e.x, kEps) << c.t;
        EXPECT_NEAR(q.y, e.y, kEps) << c.t;
        EXPECT_NEAR(q.z, e.z, kEps) << c.t;
        EXPECT_NEAR(q.w, e.w, kEps) << c.t;
    }
}

TEST(Math3D, DecomposeScaleRotateTranslate)
{
    Quaternion rot = quaternionRotationAxis(vec3Normalize({1, 2, 3}), 0.8f);
    Matrix m = matrixScaling(2, 3, 4) * matrixRotationQuaternion(rot) * matrixTranslation(5, 6, 7);
    Vector3 s, t;
    Quaternion q;
    ASSERT_TRUE(matrixDecompose(m, s, q, t));
    expectVec(s, {2, 3, 4}, 1e-4f);
    expectVec(t, {5, 6, 7});
    // q and -q are the same rotation, so the result is brought to rot's sign before comparing.
    if (q.w * rot.w < 0)
        q = {-q.x, -q.y, -q.z, -q.w};
    EXPECT_NEAR(q.x, rot.x, 1e-4f);
    EXPECT_NEAR(q.y, rot.y, 1e-4f);
    EXPECT_NEAR(q.z, rot.z, 1e-4f);
    EXPECT_NEAR(q.w, rot.w, 1e-4f);
    // A zero scale flattens the X axis, leaving no rotation to recover from it.
    EXPECT_FALSE(matrixDecompose(matrixScaling(0, 1, 1), s, q, t));
}

TEST(Math3D, InverseAndCatmullRom)
{
    Matrix m = matrixScaling(2, 2, 2) * matrixRotationX(0.4f) * matrixTranslation(1, -2, 3);
    Matrix inv;
    ASSERT_TRUE(matrixInverse(m, inv));
    expectMatrix(m * inv, Matrix::identity());
    Matrix singular = matrixScaling(1, 0, 1);
    // Holds a recognisable value to show that a failed inverse leaves its output alone.
    Matrix untouched = matrixTranslation(9, 9, 9);
    EXPECT_FALSE(matrixInverse(singular, untouched));
    EXPECT_EQ(untouched, matrixTranslation(9, 9, 9));

    Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(2, 1, 0), p3(3, 1, 0);
    // The curve passes through the inner points at t = 0 and t = 1; the outer ones only shape its
    // tangents.
    expectVec(vec3CatmullRom(p0, p1, p2, p3, 0), p1);
    expectVec(vec3CatmullRom(p0, p1, p2, p3, 1), p2);
    // Points on one line are interpolated along it.
    expectVec(vec3CatmullRom({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.5f), {1.5f, 0, 0});
}

} // namespace
