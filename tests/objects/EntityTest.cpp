#include "gameplay/objects/Entity.h"

#include <gtest/gtest.h>

namespace {

constexpr float kEps = 1e-5f;
constexpr float kHalfPi = kPi * 0.5f;

void expectVec(const Vector3& a, const Vector3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, kEps) << what;
    EXPECT_NEAR(a.y, b.y, kEps) << what;
    EXPECT_NEAR(a.z, b.z, kEps) << what;
}

void expectAxesFromRows(const Entity& e)
{
    expectVec(e.right, e.world.row3(0), "right is row 1");
    expectVec(e.up, e.world.row3(1), "up is row 2");
    expectVec(e.front, e.world.row3(2), "front is row 3");
}

TEST(Entity, RotateAgainstAnalyticRotations)
{
    struct Case {
        const char* name;
        float yaw, pitch, roll;
        Vector3 front, right, up;
    } cases[] = {
        {"nothing", 0, 0, 0, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"yaw +pi/2 turns front to +x", kHalfPi, 0, 0, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"pitch +pi/2 about right", 0, kHalfPi, 0, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {"roll +pi/2 about front", 0, 0, kHalfPi, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        // All three axes are read before the turns: the pitch runs about the
        // starting right axis (1, 0, 0), which the yaw has already moved
        // the front onto, so the front stays on +x.
        {"yaw then pitch about the starting frame", kHalfPi, kHalfPi, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Entity e;
        e.rotate(c.yaw, c.pitch, c.roll);
        expectVec(e.front, c.front, c.name);
        expectVec(e.right, c.right, c.name);
        expectVec(e.up, c.up, c.name);
        expectAxesFromRows(e);
        Quaternion q = e.rotation;
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, kEps) << c.name;
    }
}

TEST(Entity, RotateComposesOnTheCurrentRotation)
{
    // Two quarter yaws equal one half yaw; a pitch after a yaw is about the
    // turned right axis (the entity's own frame).
    Entity e;
    e.rotate(kHalfPi, 0, 0);
    e.rotate(kHalfPi, 0, 0);
    expectVec(e.front, {0, 0, -1}, "half turn");
    e.rotate(0, kHalfPi, 0);
    expectVec(e.front, {0, -1, 0}, "pitch in own frame looks down");
    expectVec(e.right, {-1, 0, 0}, "right unchanged by pitch");
}

TEST(Entity, AxesCarryTheScaleAndMatrixIsScaleRotationTranslation)
{
    Entity e;
    e.setScale(2, 3, 4);
    e.setRotation(quaternionRotationAxis({0, 1, 0}, kHalfPi));
    e.setPosition({5, 6, 7});
    expectVec(e.front, {4, 0, 0}, "front scaled by z scale");
    expectVec(e.right, {0, 0, -2}, "right scaled by x scale");
    expectVec(e.up, {0, 3, 0}, "up scaled by y scale");
    // A point is scaled, then rotated, then moved.
    expectVec(vec3TransformCoord({0, 0, 1}, e.world), {9, 6, 7}, "transform order");
}

TEST(Entity, SetMatrixKeepsTheMatrixExactlyAndTranslatePatchesOnlyTheRow)
{
    Matrix m = matrixScaling(1, 2, 1) * matrixRotationY(0.3f) * matrixTranslation(1, 2, 3);
    m.m[0][3] = 0.25f; // a value no rebuild would reproduce
    Entity e;
    e.setMatrix(m);
    EXPECT_TRUE(e.world == m);
    expectVec(e.position, {1, 2, 3}, "position");
    expectVec(e.scale, {1, 2, 1}, "scale");
    expectAxesFromRows(e);

    Vector3 frontBefore = e.front;
    e.translate({1, 0, -1});
    expectVec(e.position, {2, 2, 2}, "translated");
    expectVec(e.world.translation(), {2, 2, 2}, "row follows");
    EXPECT_EQ(e.world.m[0][3], 0.25f);
    expectVec(e.front, frontBefore, "axes stay");
}

} // namespace
