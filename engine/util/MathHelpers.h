#pragma once
// The game's small math helpers: angles in the yaw/pitch convention (yaw
// from +Z towards +X in the XZ plane, pitch the elevation, radians), draws
// from the shared generator, colour packing, fade factors, planes and boxes.
// Inline and allocation-free: they run per object and per particle. Random
// draws: main thread only.

#include "platform/core/Random.h"
#include "platform/math/Math3D.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

// ---- angles and directions -------------------------------------------------

inline float getYaw(const Vector3& v) { return std::atan2(v.x, v.z); }
inline float getPitch(const Vector3& v) { return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)); }
inline void getYawPitch(const Vector3& v, float& yaw, float& pitch)
{
    yaw = getYaw(v);
    pitch = getPitch(v);
}
inline Vector3 directionFromAngles(float yaw, float pitch)
{
    float cp = std::cos(pitch);
    return {std::sin(yaw) * cp, std::sin(pitch), std::cos(yaw) * cp};
}
// Into [-pi, pi]; pi itself stays pi.
inline float wrapAngle(float a)
{
    if (a > kPi)
        return std::fmod(a + kPi, kTwoPi) - kPi;
    if (a < -kPi)
        return std::fmod(a - kPi, kTwoPi) + kPi;
    return a;
}
// The signed shorter turn from b to a.
inline float angleDifference(float a, float b)
{
    float d = wrapAngle(a) - wrapAngle(b);
    if (d > kPi)
        d -= kTwoPi;
    else if (d < -kPi)
        d += kTwoPi;
    return d;
}
// The signed yaw turn from the first direction to the second, in [-pi, pi].
inline float yawDifference(const Vector3& from, const Vector3& to) { return angleDifference(getYaw(to), getYaw(from)); }
// The rotation that turns unit direction `from` towards unit direction `to`
// by `fraction` of the angle between them. Equal directions give the
// identity; opposite ones turn about an axis perpendicular to `from`.
inline Quaternion rotationTowards(const Vector3& from, const Vector3& to, float fraction)
{
    float c = vec3Dot(from, to);
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    Vector3 axis = vec3Cross(from, to);
    if (vec3LengthSq(axis) < 1e-12f) {
        if (c > 0.0f)
            return Quaternion();
        // Opposite: any axis perpendicular to `from` will do.
        axis = vec3Cross(from, std::fabs(from.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0));
        if (vec3LengthSq(axis) < 1e-12f)
            return Quaternion();
    }
    return quaternionRotationAxis(vec3Normalize(axis), std::acos(c) * fraction);
}
inline Vector3 rotateByQuaternion(const Quaternion& q, const Vector3& p)
{
    return vec3TransformCoord(p, matrixRotationQuaternion(q));
}
// v times the upper 3x3 of m.
inline Vector3 transformNormal(const Matrix& m, const Vector3& v) { return vec3TransformNormal(v, m); }

// ---- random draws (each draw in the order written) -------------------------

inline float random01() { return static_cast<float>(engineRand()) / 32767.0f; }
inline float randomRange(float a, float b) { return a + (b - a) * random01(); }
inline float randomScaled(float x) { return random01() * x; }
// A random unit direction in the XZ plane; x is drawn first.
inline Vector3 randomDirectionXZ()
{
    float x = (static_cast<float>(engineRand()) / 32767.0f - 0.5f) * 2.0f;
    float z = (static_cast<float>(engineRand()) / 32767.0f - 0.5f) * 2.0f;
    return vec3Normalize({x, 0.0f, z});
}
// `dir` turned by up to `spread` radians in yaw (drawn first) and pitch.
inline Vector3 randomDirectionInCone(const Vector3& dir, float spread)
{
    if (spread == 0.0f)
        return dir;
    float yaw, pitch;
    getYawPitch(dir, yaw, pitch);
    yaw += spread * (static_cast<float>(engineRand()) / 32767.0f - 0.5f) * 2.0f;
    pitch += spread * (static_cast<float>(engineRand()) / 32767.0f - 0.5f) * 2.0f;
    return vec3Normalize(directionFromAngles(yaw, pitch));
}

// ---- small vector and scalar helpers ---------------------------------------

inline void vec3Min(Vector3& a, const Vector3& b)
{
    a.x = std::fmin(a.x, b.x);
    a.y = std::fmin(a.y, b.y);
    a.z = std::fmin(a.z, b.z);
}
inline void vec3Max(Vector3& a, const Vector3& b)
{
    a.x = std::fmax(a.x, b.x);
    a.y = std::fmax(a.y, b.y);
    a.z = std::fmax(a.z, b.z);
}
inline void vec3Abs(Vector3& v)
{
    v.x = std::fabs(v.x);
    v.y = std::fabs(v.y);
    v.z = std::fabs(v.z);
}
// Raised to min first, then lowered to max.
inline void clamp(float& x, float min, float max)
{
    if (x < min)
        x = min;
    if (x > max)
        x = max;
}
inline void clampSymmetric(float& x, float limit) { clamp(x, -limit, limit); }
inline float saturate(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// ---- colours and fades -----------------------------------------------------

// Components clamped to [0, 1], scaled by 255, truncated, packed ARGB.
inline uint32_t colorToArgb(float r, float g, float b, float a)
{
    auto byte = [](float c) { return static_cast<uint32_t>(saturate(c) * 255.0f); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}
// Components 0..255, truncated, low 8 bits packed c0 c1 c2 c3 from the top.
inline uint32_t packColor(float c0, float c1, float c2, float c3)
{
    auto byte = [](float c) { return static_cast<uint32_t>(static_cast<int>(c)) & 0xffu; };
    return byte(c0) << 24 | byte(c1) << 16 | byte(c2) << 8 | byte(c3);
}
inline void colorToInts(const float in[4], int out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<int>(in[i]);
}
constexpr float kEndless = -1.0f; // a fade duration that never ends
// The weight at time t of an effect lasting `duration` (kEndless: forever)
// that fades in over `fadeIn` and out over the last `fadeOut`.
inline float fadeFactor(float t, float duration, float fadeIn, float fadeOut)
{
    if (duration != kEndless && t > duration)
        return 0.0f;
    if (t < fadeIn)
        return t / fadeIn;
    if (duration != kEndless && t > duration - fadeOut)
        return (duration - t) / fadeOut;
    return 1.0f;
}

// ---- planes and boxes ------------------------------------------------------

struct Plane {
    Vector3 normal; // unit length
    Vector3 point;  // a point on the plane
    float d = 0;    // normal . p + d == 0 on the plane
};
inline Plane planeFromPoints(const Vector3& a, const Vector3& b, const Vector3& o)
{
    Plane p;
    p.normal = vec3Normalize(vec3Cross(a - o, b - o));
    p.point = o;
    p.d = -vec3Dot(p.normal, o);
    return p;
}
inline float planeDistance(const Plane& plane, const Vector3& p) { return vec3Dot(plane.normal, p) + plane.d; }

struct Box {
    Vector3 min;
    Vector3 max;
};
// Bounds that any point grows: two leading counters, then a box that is
// empty (minima +FLT_MAX, maxima -FLT_MAX).
struct Bounds {
    int first = 0;
    int second = 0;
    Box box;
};
inline void resetBounds(Bounds& b)
{
    b.first = 0;
    b.second = 0;
    b.box.min = {FLT_MAX, FLT_MAX, FLT_MAX};
    b.box.max = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
}
// Strictly inside on every axis: a point on a face, edge or corner is out.
inline bool boxContains(const Box& box, const Vector3& p)
{
    return box.min.x < p.x && p.x < box.max.x && box.min.y < p.y && p.y < box.max.y && box.min.z < p.z &&
           p.z < box.max.z;
}
// The corners are kept as given, not ordered per axis.
inline Box makeBox(const Vector3& minimum, const Vector3& maximum) { return {minimum, maximum}; }
