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
