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

// One stretch between two neighbouring points of a gradient, worked out
// once when the points are set: where it starts, how long it is, the first
// point's channels and their change to the second. An evaluation in it is
// from + delta x (t - start) / span, the very sums the free functions above
// make from the two points.
struct GradientSegment {
    float start = 0; // the first point's percent
    float span = 0;  // the second point's percent minus the first's
    Vector4 from;    // the first point's channels, (red, green, blue, alpha)
    Vector4 delta;   // the second point's channels minus the first's
};

// A gradient's points and segments by pointer, for the loops over records:
// taken once before the loop, it lives in registers, where a gradient read
// through its owner is fetched again after every store into a record. Valid
// while its gradient is unchanged.
struct GradientView {
    const ControlPoint* points = nullptr;
    const GradientSegment* segments = nullptr; // count - 1 of them
    Vector4 single{1, 1, 1, 1};                // the value of a gradient of fewer than two points
    size_t count = 0;

    // Inline: the kinds call these for every particle of every update.
    float alphaAt(float t) const
    {
        if (count < 2)
            return single.w;
        float f = 0;
        const GradientSegment& g = segment(t, f);
        return g.from.w + g.delta.w * f;
    }
    Vector4 colorAt(float t) const
    {
        if (count < 2)
            return single;
        float f = 0;
        const GradientSegment& g = segment(t, f);
        return g.from + g.delta * f;
    }
    Vector4 rgbAt(float t) const
    {
        Vector4 c = colorAt(t);
        c.w = 1;
        return c;
    }

private:
    // The segment t falls in and the fraction along it, as gradientSegment
    // and the evaluations above find them; two points at least.
    const GradientSegment& segment(float t, float& f) const
    {
        size_t i = 1;
        while (points[i].percent < t && i < count - 1)
            ++i;
        const GradientSegment& g = segments[i - 1];
        f = g.span != 0 ? (t - g.start) / g.span : (t < g.start ? 0.0f : 1.0f);
        return g;
    }
};

// A gradient as an emitter kind holds it: its points and, worked out once
// when they are set, their segments, so that the evaluations of every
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
    GradientView view() const { return {points_.data(), segments_.data(), single_, points_.size()}; }

    float alphaAt(float t) const { return view().alphaAt(t); }
    Vector4 colorAt(float t) const { return view().colorAt(t); }
    Vector4 rgbAt(float t) const { return view().rgbAt(t); }

private:
    void assign(std::vector<ControlPoint> points);

    std::vector<ControlPoint> points_;
    std::vector<GradientSegment> segments_; // between each point and the next
    Vector4 single_{1, 1, 1, 1};            // white without points, the point's value with one
};

inline float alphaAt(const Gradient& gradient, float t) { return gradient.alphaAt(t); }
inline Vector4 rgbAt(const Gradient& gradient, float t) { return gradient.rgbAt(t); }
inline Vector4 colorAt(const Gradient& gradient, float t) { return gradient.colorAt(t); }
