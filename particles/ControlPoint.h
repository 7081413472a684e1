#pragma once
// Colour and size gradients over a particle's life. A gradient is a list of
// control points in rising percent, read from the emitter template files;
// the kinds evaluate it at t, the fraction of a particle's life from 0
// towards 1. Between two points the channels are interpolated; outside the
// first and last point they extrapolate along the end segment (no clamp).
// A size gradient keeps its factor in the alpha byte (255 is a factor of 1).
// Plain values and free functions; main thread.

#include "platform/math/Math3D.h"

#include <cstdint>
#include <span>
#include <vector>

struct ControlPoint {
    uint32_t colour = 0; // packed A8R8G8B8, alpha in the top byte
    float aplha = 0;     // kept with the point; the evaluations read the colour's alpha byte
    float percent = 0;   // position on the 0 to 1 axis of a particle's life
};

// The segment (points s and s + 1) that t falls in: the first one for t at or
// below the second point's percent, the last one for t above every percent.
// 0 for fewer than two points.
unsigned gradientSegment(std::span<const ControlPoint> points, float t);

// The evaluations. A gradient of one point is that point's value
// everywhere; one of none is white and opaque, (1, 1, 1, 1). Two points of
// one percent make a step: the first colour below that percent, the second
// at and above it.

// The alpha channel, 0 to 1 between the points.
float alphaAt(std::span<const ControlPoint> points, float t);
// (red, green, blue, 1).
Vector4 rgbAt(std::span<const ControlPoint> points, float t);
// (red, green, blue, alpha).
Vector4 colorAt(std::span<const ControlPoint> points, float t);

// A gradient's points and channels by pointer, for the loops over records:
// taken once before the loop, it lives in registers, where a gradient read
// through its owner is fetched again after every store into a record. Valid
// while its gradient is unchanged.
struct GradientView {
    const ControlPoint* points = nullptr;
    const Vector4* channels = nullptr; // of each point, (red, green, blue, alpha)
    size_t count = 0;

    // Inline: the kinds call these for every particle of every update.
    float alphaAt(float t) const
    {
        float f = 0;
        const size_t s = segment(t, f);
        if (s == kNone)
            return count == 0 ? 1.0f : channels[0].w;
        const float ca = channels[s].w;
        return ca + (channels[s + 1].w - ca) * f;
    }
    Vector4 colorAt(float t) const
    {
        float f = 0;
        const size_t s = segment(t, f);
        if (s == kNone)
            return count == 0 ? Vector4(1, 1, 1, 1) : channels[0];
        const Vector4& ca = channels[s];
        return ca + (channels[s + 1] - ca) * f;
    }
    Vector4 rgbAt(float t) const
    {
        Vector4 c = colorAt(t);
        c.w = 1;
        return c;
    }

private:
    static constexpr size_t kNone = ~size_t(0);

    // The segment t falls in and the fraction along it, as gradientSegment
    // and the evaluations above find them; kNone for fewer than two points.
    size_t segment(float t, float& f) const
    {
        const size_t n = count;
        if (n < 2)
            return kNone;
        size_t i = 1;
        while (points[i].percent < t && i < n - 1)
            ++i;
        const float a = points[i - 1].percent;
        const float span = points[i].percent - a;
        f = span != 0 ? (t - a) / span : (t < a ? 0.0f : 1.0f);
        return i - 1;
    }
};

// A gradient as an emitter kind holds it: its points and, unpacked once
// when they are set, their channels, so that the evaluations of every
// particle of every update read no packed colour. Evaluates exactly as the
// functions above do on its points.
class Gradient {
public:
    Gradient() = default;
    explicit Gradient(std::vector<ControlPoint> points) { assign(std::move(points)); }
    Gradient& operator=(std::vector<ControlPoint> points)
    {
        assign(std::move(points));
        return *this;
    }

    const std::vector<ControlPoint>& points() const { return points_; }
    operator std::span<const ControlPoint>() const { return points_; }
    bool empty() const { return points_.empty(); }
    size_t size() const { return points_.size(); }
    GradientView view() const { return {points_.data(), channels_.data(), points_.size()}; }

    float alphaAt(float t) const { return view().alphaAt(t); }
    Vector4 colorAt(float t) const { return view().colorAt(t); }
    Vector4 rgbAt(float t) const { return view().rgbAt(t); }

private:
    void assign(std::vector<ControlPoint> points);

    std::vector<ControlPoint> points_;
    std::vector<Vector4> channels_; // of each point, (red, green, blue, alpha)
};

inline float alphaAt(const Gradient& gradient, float t) { return gradient.alphaAt(t); }
inline Vector4 rgbAt(const Gradient& gradient, float t) { return gradient.rgbAt(t); }
inline Vector4 colorAt(const Gradient& gradient, float t) { return gradient.colorAt(t); }
