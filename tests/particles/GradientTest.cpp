// Colour and size gradients at and between their points.

#include "particles/ControlPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Compares two colours channel by channel, with x to w as red, green, blue and alpha. The
// tolerance of 1e-5 is far below one step of an 8-bit channel, about 0.004, so only rounding is
// forgiven.
void expectColour(const Vector4& got, const Vector4& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what << " red";
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what << " green";
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what << " blue";
    EXPECT_NEAR(got.w, want.w, 1e-5f) << what << " alpha";
}

} // namespace

TEST(Gradient, BlackOpaqueToWhiteClear)
{
    // The last number of a point is its position. A quarter of the way, the colour channels have
    // risen from 0 to 0.25 and alpha has fallen from 1 to 0.75; rgbAt gives the same colour with
    // alpha fixed at 1.
    const std::vector<ControlPoint> points = {{0xFF000000u, 0, 0}, {0x00FFFFFFu, 0, 1}};
    expectColour(colorAt(points, 0.25f), {0.25f, 0.25f, 0.25f, 0.75f}, "colorAt");
    expectColour(rgbAt(points, 0.25f), {0.25f, 0.25f, 0.25f, 1}, "rgbAt");
    EXPECT_NEAR(alphaAt(points, 0.25f), 0.75f, 1e-6f);
    expectColour(colorAt(points, 0), {0, 0, 0, 1}, "at the first point");
    expectColour(colorAt(points, 1), {1, 1, 1, 0}, "at the last point");
}

TEST(Gradient, ChannelsComeFromTheirBytes)
{
    // Both points are alike, so interpolation changes nothing and only the byte order counts: 80
    // is alpha, FF red, 40 green and 00 blue.
    const std::vector<ControlPoint> points = {{0x80FF4000u, 0, 0}, {0x80FF4000u, 0, 1}};
    expectColour(colorAt(points, 0.5f), {1, 64 / 255.0f, 0, 128 / 255.0f}, "A8R8G8B8");
}

TEST(Gradient, SegmentsAndExtrapolation)
{
    // Points at 0.2 and 0.8: outside them the end segment goes on.
    const std::vector<ControlPoint> two = {{0x00000000u, 0, 0.2f}, {0xFFFFFFFFu, 0, 0.8f}};
    // Nothing is clamped. At 0 the fraction is (0 - 0.2) / 0.6, or -1/3, and at 1 it is 0.8 / 0.6,
    // or 4/3.
    EXPECT_NEAR(alphaAt(two, 0), -1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(alphaAt(two, 1), 4.0f / 3.0f, 1e-5f);

    const std::vector<ControlPoint> four = {
        {0, 0, 0}, {0x40000000u, 0, 0.3f}, {0x80000000u, 0, 0.6f}, {0xFF000000u, 0, 1}};
    struct Case {
        // Segment i runs from point i to point i + 1, and a position exactly on an inner point
        // belongs to the segment before it: 0.3 gives 0 and 0.31 gives 1. Positions outside use
        // the first or last segment.
        float t;
        unsigned segment;
    } cases[] = {{-1, 0}, {0, 0}, {0.3f, 0}, {0.31f, 1}, {0.6f, 1}, {0.7f, 2}, {1, 2}, {5, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(gradientSegment(four, c.t), c.segment) << "t = " << c.t;
    // 0.45 is halfway from 0.3 to 0.6, so alpha is halfway from 0x40 to 0x80, which is 96 / 255.
    EXPECT_NEAR(alphaAt(four, 0.45f), (0x40 + 0x40 * 0.5f) / 255.0f, 1e-5f);
}

TEST(Gradient, ShortAndDegenerateListsStayInside)
{
    // An empty list gives opaque white, and a single point gives its own colour at every position.
    const std::vector<ControlPoint> none;
    const std::vector<ControlPoint> one = {{0x80402010u, 0, 0.5f}};
    expectColour(colorAt(none, 0.3f), {1, 1, 1, 1}, "no points");
    EXPECT_EQ(alphaAt(none, 0.3f), 1.0f);
    expectColour(colorAt(one, 0.9f), {0x40 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f, 0x80 / 255.0f}, "one point");
    expectColour(rgbAt(one, 0.1f), {0x40 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f, 1}, "one point, rgb");
    EXPECT_EQ(gradientSegment(one, 0.9f), 0u);

    // Two points of one percent are a step, never a non-finite value.
    const std::vector<ControlPoint> step = {{0x00000000u, 0, 0.5f}, {0xFF000000u, 0, 0.5f}};
    EXPECT_EQ(alphaAt(step, 0.4f), 0.0f);
    EXPECT_EQ(alphaAt(step, 0.5f), 1.0f);
    EXPECT_EQ(alphaAt(step, 0.6f), 1.0f);
}

// The gradient the kinds hold evaluates exactly (bit for bit) as the
// functions do on its points, for every length of list, steps included,
// inside and outside the points, and after its points are replaced.
TEST(Gradient, TheKindsGradientEvaluatesAsTheFunctions)
{
    const std::vector<std::vector<ControlPoint>> lists = {
        {},
        {{0x80FF4020u, 0, 0.3f}},
        {{0xFF000000u, 0, 0}, {0x00FFFFFFu, 0, 1}},
        {{0x10203040u, 0, 0.5f}, {0xF0E0D0C0u, 0, 0.5f}},
        {{0xFF102030u, 0, 0}, {0x80405060u, 0, 0.25f}, {0x40FF0000u, 0, 0.25f}, {0x00000000u, 0, 0.9f}},
    };
    const float ts[] = {-0.5f, 0, 0.1f, 0.25f, 0.3f, 0.5f, 0.77f, 0.9f, 1, 1.7f};
    // One object takes all the lists in turn, so anything it kept from the previous points would
    // show up as a difference.
    Gradient held;
    for (const auto& points : lists) {
        held = points;
        ASSERT_EQ(held.points().size(), points.size());
        for (float t : ts) {
            EXPECT_EQ(held.colorAt(t), colorAt(points, t)) << points.size() << " points at " << t;
            EXPECT_EQ(held.rgbAt(t), rgbAt(points, t)) << points.size() << " points at " << t;
            const float a = held.alphaAt(t), b = alphaAt(points, t);
            // Comparing the bytes is stricter than ==, which holds 0 and -0 to be equal.
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << points.size() << " points at " << t;
        }
    }
}
