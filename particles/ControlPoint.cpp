/*
 * Turns packed control points into interpolated colours and size factors. The free functions
 * unpack two points on each call, while a Gradient unpacks its points once, on assignment, into
 * segments its view reads later. Both ways must use the same sums, or one gradient would give two
 * different results.
 */
#include "particles/ControlPoint.h"

namespace {

// The channels of a packed colour on the 0 to 1 scale, as (red, green,
// blue, alpha).
Vector4 channels(uint32_t colour)
{
    constexpr float kByteScale = 1.0f / 255.0f;
    return {float((colour >> 16) & 0xFF) * kByteScale, float((colour >> 8) & 0xFF) * kByteScale,
            float(colour & 0xFF) * kByteScale, float((colour >> 24) & 0xFF) * kByteScale};
}

Vector4 evaluate(std::span<const ControlPoint> points, float t)
{
    if (points.empty())
        return {1, 1, 1, 1};
    if (points.size() == 1)
        return channels(points[0].colour);
    const unsigned s = gradientSegment(points, t);
    const ControlPoint& a = points[s];
    const ControlPoint& b = points[s + 1];
    const float span = b.percent - a.percent;
    // With points at 0.2 and 0.6, t = 0.5 gives 0.75. A zero span would divide by zero, so it
    // becomes a step.
    const float f = span != 0 ? (t - a.percent) / span : (t < a.percent ? 0.0f : 1.0f);
    const Vector4 ca = channels(a.colour);
    return ca + (channels(b.colour) - ca) * f;
}

} // namespace

unsigned gradientSegment(std::span<const ControlPoint> points, float t)
{
    const size_t n = points.size();
    if (n < 2)
        return 0;
    // The search starts at the second point and stops at the last, so s + 1 is a valid index.
    // Percents 0, 0.5 and 1 give segment 1 for t = 0.7 and for t = 2.
    size_t i = 1;
    while (points[i].percent < t && i < n - 1)
        ++i;
    return unsigned(i - 1);
}

float alphaAt(std::span<const ControlPoint> points, float t) { return evaluate(points, t).w; }

Vector4 rgbAt(std::span<const ControlPoint> points, float t)
{
    Vector4 c = evaluate(points, t);
    c.w = 1;
    return c;
}

Vector4 colorAt(std::span<const ControlPoint> points, float t) { return evaluate(points, t); }

void Gradient::assign(std::vector<ControlPoint> points)
{
    points_ = std::move(points);
    // Cleared before the early return, so a shorter new list leaves no old segments behind.
    segments_.clear();
    single_ = points_.empty() ? Vector4(1, 1, 1, 1) : channels(points_[0].colour);
    if (points_.size() < 2)
        return;
    segments_.reserve(points_.size() - 1);
    for (size_t s = 0; s + 1 < points_.size(); ++s) {
        const ControlPoint& a = points_[s];
        const ControlPoint& b = points_[s + 1];
        const Vector4 from = channels(a.colour);
        segments_.push_back({a.percent, b.percent - a.percent, from, channels(b.colour) - from});
    }
}
