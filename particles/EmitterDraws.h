#pragma once
// The random draws and small sums every emitter kind shares. A randomised
// parameter is a value/error pair drawn as value + error x d, with d from -1
// to 1 out of one value of the engine generator; every draw takes a fresh
// value, so a seeded scenario replays exactly. Inline; main thread only.

#include "engine/util/MathHelpers.h"
#include "particles/ControlPoint.h"
#include "particles/ValueErrorReaders.h"

#include <cstdint>
#include <span>

namespace emitter {

// A uniform number in [-1, 1] from one value of the engine generator.
inline float signedUnit() { return (static_cast<float>(engineRand()) / 32767.0f - 0.5f) * 2.0f; }
// value + error x d.
inline float draw(const ValueError& pair) { return pair.value + pair.error * signedUnit(); }
// value + error x d, with one d shared by the three components.
inline Vector3 draw(const ValueErrorVec3& pair) { return pair.value + pair.error * signedUnit(); }
// A uniform number in [-h, h].
inline float symmetric(float h) { return -h + 2.0f * h * random01(); }

// The records an emitter needs so that no burst takes a live particle:
// trunc(perBurst / secondsBetweenBursts x (life value + life error)) + 1,
// worked in double from the float fields. With no time between bursts it is
// the burst size (said once to the trace); a figure out of range is held
// to what a pool could ever hold.
unsigned requestedCount(int perBurst, float secondsBetweenBursts, const ValueError& life);

// The particle colour of a varied particle: the gradient's change since its
// start (per channel, clamped to bytes) added to the particle's own start
// colour as one 32-bit word, so that a channel past 255 carries into the
// next one as the colour always has. Red, green and blue of the sum on the
// 0 to 1 scale; alpha is left to the caller.
Vector4 variedColour(const Vector4& gradientNow, const Vector4& gradientAtZero, uint32_t initColour);

// The channel c of a packed A8R8G8B8 word on the 0 to 1 scale (0 blue, 1
// green, 2 red, 3 alpha).
inline float channel(uint32_t argb, int c) { return static_cast<float>((argb >> (8 * c)) & 0xFFu) / 255.0f; }

// colorAt(f) - colorAtZero + the start colour's channels, alpha from the
// gradient: the colour of the cloud, flock, butterfly and firefly kinds.
inline uint32_t offsetColour(const Vector4& c, const Vector4& atZero, uint32_t initColour)
{
    return colorToArgb(c.x - atZero.x + channel(initColour, 2), c.y - atZero.y + channel(initColour, 1),
                       c.z - atZero.z + channel(initColour, 0), c.w);
}
inline uint32_t offsetColour(std::span<const ControlPoint> gradient, const Vector4& atZero, uint32_t initColour,
                             float f)
{
    return offsetColour(colorAt(gradient, f), atZero, initColour);
}
inline uint32_t offsetColour(const Gradient& gradient, const Vector4& atZero, uint32_t initColour, float f)
{
    return offsetColour(gradient.colorAt(f), atZero, initColour);
}
inline uint32_t offsetColour(const GradientView& gradient, const Vector4& atZero, uint32_t initColour, float f)
{
    return offsetColour(gradient.colorAt(f), atZero, initColour);
}

inline uint32_t packed(const Vector4& c) { return colorToArgb(c.x, c.y, c.z, c.w); }

// The flags word of a drawn particle: red byte for billboards, green byte
// for particles aligned with their velocity.
inline uint32_t drawFlags(bool billBoard, bool alongVelocity)
{
    return (billBoard ? 0x00FF0000u : 0u) | (alongVelocity ? 0x0000FF00u : 0u);
}

} // namespace emitter
