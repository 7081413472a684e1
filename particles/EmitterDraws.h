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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace emitter {

static_assert(sizeof(Vector4) == 4 * sizeof(float), "a colour is read as four packed floats");

// saturate(x) without a jump: the clamp as two selects, in the order that
// keeps saturate's result for every input (-0 stays -0, a NaN stays NaN).
// The kinds call it for every particle of every update.
inline float unit(float x)
{
#if defined(__SSE2__)
    const __m128 lower = _mm_max_ss(_mm_setzero_ps(), _mm_set_ss(x)); // x when x is NaN
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(1.0f), lower));
#else
    return saturate(x);
#endif
}

#if defined(__SSE2__)
// The packed word of four channels held blue, green, red, alpha from the
// lowest lane: each clamped to [0, 1], scaled by 255 and truncated, as
// colorToArgb does one channel after the other (a NaN channel gives 0 as
// well), all four at once.
inline uint32_t packLanes(__m128 bgra)
{
    const __m128 clamped = _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), bgra));
    __m128i bytes = _mm_cvttps_epi32(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)));
    bytes = _mm_packs_epi32(bytes, bytes);
    bytes = _mm_packus_epi16(bytes, bytes);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
}
#endif

// colorToArgb(c.x x s.x, c.y x s.y, c.z x s.z, c.w): the same word.
inline uint32_t argb(const Vector4& c, const Vector3& s)
{
#if defined(__SSE2__)
    const __m128 rgba = _mm_mul_ps(_mm_loadu_ps(&c.x), _mm_set_ps(1.0f, s.z, s.y, s.x));
    return packLanes(_mm_shuffle_ps(rgba, rgba, _MM_SHUFFLE(3, 0, 1, 2)));
#else
    return colorToArgb(c.x * s.x, c.y * s.y, c.z * s.z, c.w);
#endif
}
// colorToArgb(c.x, c.y, c.z, c.w): the same word.
inline uint32_t argb(const Vector4& c)
{
#if defined(__SSE2__)
    const __m128 rgba = _mm_loadu_ps(&c.x);
    return packLanes(_mm_shuffle_ps(rgba, rgba, _MM_SHUFFLE(3, 0, 1, 2)));
#else
    return colorToArgb(c.x, c.y, c.z, c.w);
#endif
}

// A gradient evaluated at n life fractions at once, as the kinds' loops
// over records want it: the same values as the view's own evaluations at
// each fraction, to the bit, four fractions a pass (the segments of every
// fraction worked out side by side, the divisions four at a time).
// alphas: alphaAt(t[k]). packedColours: colorToArgb of colorAt(t[k]), red,
// green and blue times the tint's.
void alphas(const GradientView& gradient, const float* t, float* out, unsigned n);
void packedColours(const GradientView& gradient, const Vector3& tint, const float* t, uint32_t* out, unsigned n);
// offsetColour(colorAt(t[k]), atZero, starts[k]) for each k.
void offsetColours(const GradientView& gradient, const Vector4& atZero, const float* t, const uint32_t* starts,
                   uint32_t* out, unsigned n);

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

inline uint32_t packed(const Vector4& c) { return argb(c); }

// The flags word of a drawn particle: red byte for billboards, green byte
// for particles aligned with their velocity.
inline uint32_t drawFlags(bool billBoard, bool alongVelocity)
{
    return (billBoard ? 0x00FF0000u : 0u) | (alongVelocity ? 0x0000FF00u : 0u);
}

} // namespace emitter
