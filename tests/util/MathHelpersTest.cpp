/*
 * Checks the angle, random, colour, hash and box helpers against values worked out by hand or
 * fixed in advance. The random checks share one generator, so each expected sequence is valid only
 * after a new engineSeed(1), and the order and number of draws count as part of the result.
 */
#include "engine/util/MathHelpers.h"
#include "platform/core/Hash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr float kEps = 1e-5f;

void expectVec(const Vector3& a, const Vector3& b, float eps = kEps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Angles, WrapAndDifferenceTable)
{
    // Both ends of the range are kept as they are: pi is not turned into -pi, nor the reverse.
    struct Case {
        const char* name;
        float value;
        float expected;
    } cases[] = {
        {"3pi/2 wraps to -pi/2", 1.5f * kPi, -0.5f * kPi},
        {"-3pi/2 wraps to pi/2", -1.5f * kPi, 0.5f * kPi},
        {"pi stays pi", kPi, kPi},
        {"-pi stays -pi", -kPi, -kPi},
        {"inside stays", 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(wrapAngle(c.value), c.expected, kEps) << c.name;

    // First minus second, wrapped to the short way round: the plain difference is 2 pi - 0.2,
    // which becomes -0.2.
    EXPECT_NEAR(angleDifference(kPi - 0.1f, -kPi + 0.1f), -0.2f, 1e-5f);
    EXPECT_NEAR(angleDifference(-kPi + 0.1f, kPi - 0.1f), 0.2f, 1e-5f);
    EXPECT_NEAR(angleDifference(0.5f, 0.25f), 0.25f, kEps);
}

TEST(Angles, YawPitchConvention)
{
    // Yaw is zero along +Z and grows towards +X; pitch is positive upwards.
    EXPECT_NEAR(getYaw({1, 0, 0}), kPi / 2, kEps);
    EXPECT_NEAR(getYaw({0, 0, 1}), 0.0f, kEps);
    EXPECT_NEAR(getPitch({0, 1, 1}), kPi / 4, kEps);
    expectVec(directionFromAngles(kPi / 2, 0), {1, 0, 0});
    expectVec(directionFromAngles(0, kPi / 2), {0, 1, 0});
    // Turning from +Z to +X is a positive yaw of pi/2.
    EXPECT_NEAR(yawDifference({0, 0, 1}, {1, 0, 0}), kPi / 2, kEps);
}

TEST(Angles, RotationTowards)
{
    Vector3 a(0, 0, 1), b(1, 0, 0);
    Quaternion q0 = rotationTowards(a, b, 0.0f);
    EXPECT_NEAR(q0.w, 1.0f, kEps);
    expectVec(rotateByQuaternion(rotationTowards(a, b, 1.0f), a), b);
    // The last argument is the share of the turn, so a half ends midway between +Z and +X.
    expectVec(rotateByQuaternion(rotationTowards(a, b, 0.5f), a), vec3Normalize({1, 0, 1}));

    // Equal and opposite directions never give NaN.
    Quaternion same = rotationTowards(a, a, 1.0f);
    EXPECT_EQ(same, Quaternion());
    // Opposite directions have no single axis of turn, so only the end direction is checked, with
    // a wider tolerance.
    Quaternion opposite = rotationTowards(a, -a, 1.0f);
    Vector3 turned = rotateByQuaternion(opposite, a);
    EXPECT_FALSE(std::isnan(turned.x) || std::isnan(turned.y) || std::isnan(turned.z));
    expectVec(turned, -a, 1e-4f);
}

TEST(Random, EngineSequenceAndDrawOrder)
{
    engineSeed(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected)
        EXPECT_EQ(engineRand(), e);

    // randomDirectionXZ draws x first, then z.
    engineSeed(1);
    // A draw from 0 to 32767 is mapped to -1 to 1: 41 gives about -0.9975 and 18467 about 0.127.
    float x = (41 / 32767.0f - 0.5f) * 2.0f;
    float z = (18467 / 32767.0f - 0.5f) * 2.0f;
    expectVec(randomDirectionXZ(), vec3Normalize({x, 0, z}));

    // A zero spread draws nothing.
    engineSeed(1);
    Vector3 dir(0, 0, 1);
    EXPECT_EQ(randomDirectionInCone(dir, 0.0f), dir);
    // Still the first number of the sequence, which proves that the call above took none.
    EXPECT_EQ(engineRand(), 41);

    // Yaw is drawn before pitch.
    engineSeed(1);
    Vector3 cone = randomDirectionInCone(dir, 0.5f);
    float yaw = 0.5f * (41 / 32767.0f - 0.5f) * 2.0f;
    float pitch = 0.5f * (18467 / 32767.0f - 0.5f) * 2.0f;
    // The base direction is +Z, with yaw and pitch zero, so the drawn offsets are the final
    // angles.
    expectVec(cone, directionFromAngles(yaw, pitch));

    // random01 reaches 1 exactly when the draw is 32767.
    bool sawOne = false;
    // The value is expected about once in 32768 draws, so some six times within this limit.
    for (int i = 0; i < 200000 && !sawOne; ++i)
        sawOne = random01() == 1.0f;
    EXPECT_TRUE(sawOne);
    // Leaves the shared generator in a known state for whatever runs next.
    engineSeed(1);
}

TEST(Colors, PackingAndFades)
{
    // Channels are clamped to 0 to 1 and then cut, not rounded: 2 gives FF, 0.5 gives 127.5 and so
    // 7F, and -1 gives 00. Alpha is the last argument but the top byte.
    EXPECT_EQ(colorToArgb(2, 0.5f, -1, 1), 0xFFFF7F00u);
    // Here alpha comes first, and values are not clamped: 258 keeps its low byte, 2, and 3.9 is
    // cut to 3.
    EXPECT_EQ(packColor(255, 1, 256 + 2, 3.9f), 0xFF010203u);
    EXPECT_FLOAT_EQ(fadeFactor(0.5f, 10, 1, 1), 0.5f);
    EXPECT_FLOAT_EQ(fadeFactor(5, 10, 1, 1), 1.0f);
    // Half a second is left of ten with a fade-out of one, hence 0.5; past the end the factor
    // stays at zero.
    EXPECT_FLOAT_EQ(fadeFactor(9.5f, 10, 1, 1), 0.5f);
    EXPECT_FLOAT_EQ(fadeFactor(11, 10, 1, 1), 0.0f);
    for (float t : {0.5f, 5.0f, 1e6f})
        EXPECT_GT(fadeFactor(t, kEndless, 1, 1), 0.0f) << t;
}

TEST(Hashes, MurmurVectors)
{
    EXPECT_EQ(hashString(""), 0u);
    EXPECT_EQ(hashString("hello"), 0x248BFA47u);
    // Murmur takes four bytes at a time. These 29 bytes are seven blocks and one byte over, so the
    // step for the remainder is checked too.
    EXPECT_EQ(hashString("DIFFUSE_MAP1SKIN1USE_GBUFFER1"), 0xF9F77B5Fu);
}

TEST(Boxes, StrictContainmentAndPlanes)
{
    Box box = makeBox({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(boxContains(box, {0.5f, 0.5f, 0.5f}));
    // Points on a face are outside here, on the low side as well as the high one.
    EXPECT_FALSE(boxContains(box, {1.0f, 0.5f, 0.5f}));
    EXPECT_FALSE(boxContains(box, {0, 0, 0}));
    // Corners are stored as given, not sorted. With min.x 1 and max.x 0, no x lies between them.
    Box reversed = makeBox({1, 0, 0}, {0, 1, 1});
    EXPECT_EQ(reversed.min.x, 1.0f);
    EXPECT_FALSE(boxContains(reversed, {0.5f, 0.5f, 0.5f}));

    Bounds bounds;
    resetBounds(bounds);
    // All coordinates are negative, so a maximum that started at zero would never take this point.
    Vector3 p(-3, -4, -5);
    vec3Min(bounds.box.min, p);
    vec3Max(bounds.box.max, p);
    expectVec(bounds.box.max, p);

    // The order of the points decides the side: this one gives a normal along +Y, and swapping two
    // of them would flip it.
    Plane plane = planeFromPoints({1, 0, 0}, {0, 0, -1}, {0, 0, 0});
    expectVec(plane.normal, {0, 1, 0});
    EXPECT_NEAR(planeDistance(plane, {5, 2, 5}), 2.0f, kEps);
}

} // namespace
