/*
 * Supplies small float value types and the free functions that build, combine and take apart 3D
 * transforms. Default vectors are zero, while default matrices and quaternions are identity, and
 * the matrix builders rely on that by writing just the cells that differ. Matrices and quaternions
 * share one composition order, so rotations can be built in either form and converted between
 * them. MatrixMinors feeds both determinant and inverse, and matrixDecompose builds on the
 * determinant and the matrix-to-quaternion conversion. Degenerate input is reported by a zero
 * result or by false, where it is checked at all.
 */
#pragma once
// Vector, matrix and quaternion math in the game's layout: points are row
// vectors multiplied on the left (v * M), the translation sits in the fourth
// row, views and projections are right-handed with clip depth 0..1, and
// quaternions are stored x, y, z, w. Products compose "first a, then b":
// matrixMultiply(a, b) and quaternionMultiply(a, b) both apply a first.
// Everything is inline and allocation-free; any thread.

#include <cmath>
#include <cstdint>

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) { }
    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Equality here and in the other types is exact per component, without tolerance, so a value
    // holding NaN is not equal to itself.
    constexpr bool operator==(const Vector2&) const = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) { }
    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(const Vector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
    // The index counts from x, so the fields must keep this order. i must be 0..2 and is not
    // checked.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};
constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) { }
    constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) { }
    constexpr Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr bool operator==(const Vector4&) const = default;
    constexpr Vector3 xyz() const { return {x, y, z}; }
};

// The default is the identity rotation, unlike Vector4, whose w starts at 0.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) { }
    constexpr bool operator==(const Quaternion&) const = default;
};

struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    constexpr Matrix() = default;
    constexpr Matrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
                     float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : m{{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}}
    {
    }
    // Row comes first and both indices must be 0..3. Row 3 holds the translation.
    float& operator()(int row, int col) { return m[row][col]; }
    float operator()(int row, int col) const { return m[row][col]; }
    const float* data() const { return &m[0][0]; }
    float* data() { return &m[0][0]; }
    Vector3 row3(int r) const { return {m[r][0], m[r][1], m[r][2]}; }
    Vector3 translation() const { return row3(3); }
    bool operator==(const Matrix& o) const
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (m[r][c] != o.m[r][c])
                    return false;
        return true;
    }
    static constexpr Matrix identity() { return Matrix(); }
};

// ---- vectors ---------------------------------------------------------------

inline float vec3Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Follows the cyclic order x, y, z: (1,0,0) cross (0,1,0) is (0,0,1). Swapping the arguments
// negates the result.
inline Vector3 vec3Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Avoids the square root when lengths are only compared.
inline float vec3LengthSq(const Vector3& v) { return vec3Dot(v, v); }
inline float vec3Length(const Vector3& v) { return std::sqrt(vec3LengthSq(v)); }
// A zero vector normalises to zero.
inline Vector3 vec3Normalize(const Vector3& v)
{
    float len = vec3Length(v);
    return len > 0.0f ? v * (1.0f / len) : Vector3();
}
// s is not clamped, so values outside 0..1 extrapolate along the line.
inline Vector3 vec3Lerp(const Vector3& a, const Vector3& b, float s) { return a + (b - a) * s; }
// The curve passes through p1 at s = 0 and p2 at s = 1; p0 and p3 only shape the tangents. The
// tangent at p1 is (p2 - p0) / 2. For evenly spaced values 0, 1, 2, 3 and s = 0.5, the squared and
// cubed terms cancel and the result is (2 + 1) * 0.5 = 1.5.
inline Vector3 vec3CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float s)
{
    float s2 = s * s, s3 = s2 * s;
    return (p1 * 2.0f + (p2 - p0) * s + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * s2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * s3) *
           0.5f;
}
// (x, y, z, 1) * m, divided by the resulting w.
inline Vector3 vec3TransformCoord(const Vector3& v, const Matrix& m)
{
    float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
    float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
    float z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
    float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
    // Affine matrices give w = 1 and need no division. With w = 0 there is no finite point, so the
    // undivided coordinates are returned.
    if (w != 1.0f && w != 0.0f) {
        float inv = 1.0f / w;
        return {x * inv, y * inv, z * inv};
    }
    return {x, y, z};
}
// v times the upper 3x3 of m (no translation).
inline Vector3 vec3TransformNormal(const Vector3& v, const Matrix& m)
{
    // The result is not renormalised, so scale in m changes its length. Under non-uniform scale,
    // surface normals need the inverse transpose of the matrix to stay perpendicular.
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}
// Keeps w undivided, as clip-space coordinates need. An input w of 1 picks up the translation in
// row 3, and a w of 0 ignores it.
inline Vector4 vec4Transform(const Vector4& v, const Matrix& m)
{
    Vector4 r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return r;
}

// ---- matrices --------------------------------------------------------------

// First a, then b: v * matrixMultiply(a, b) == (v * a) * b.
inline Matrix matrixMultiply(const Matrix& a, const Matrix& b)
{
    // Built in a separate matrix because every result cell reads a full row of a and column of b.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}
// Reads left to right in order of application: scale * rotation * translation scales first.
inline Matrix operator*(const Matrix& a, const Matrix& b) { return matrixMultiply(a, b); }

// Moves points with w = 1: (1, 2, 3) translated by (10, 0, 0) becomes (11, 2, 3).
inline Matrix matrixTranslation(float x, float y, float z)
{
    Matrix r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}
inline Matrix matrixTranslation(const Vector3& t) { return matrixTranslation(t.x, t.y, t.z); }
inline Matrix matrixScaling(float x, float y, float z)
{
    Matrix r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}
inline Matrix matrixScaling(const Vector3& s) { return matrixScaling(s.x, s.y, s.z); }
// A positive angle, in radians, turns +Y toward +Z. The next two turn +Z toward +X and +X toward
// +Y.
inline Matrix matrixRotationX(float a)
{
    float c = std::cos(a), s = std::sin(a);
    return Matrix(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}
inline Matrix matrixRotationY(float a)
{
    float c = std::cos(a), s = std::sin(a);
    return Matrix(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}
inline Matrix matrixRotationZ(float a)
{
    float c = std::cos(a), s = std::sin(a);
    return Matrix(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}
// Rotation by `angle` radians about `axis` (normalised here).
inline Matrix matrixRotationAxis(const Vector3& axis, float angle)
{
    // The axis must be non-zero. A zero axis stays zero here and leaves cos(angle) on the
    // diagonal, which is a scale and not a rotation.
    Vector3 v = vec3Normalize(axis);
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    return Matrix(t * v.x * v.x + c, t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0, t * v.x * v.y - s * v.z,
                  t * v.y * v.y + c, t * v.y * v.z + s * v.x, 0, t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x,
                  t * v.z * v.z + c, 0, 0, 0, 0, 1);
}
// Expects a unit quaternion, since nothing here divides by its length. A quarter turn about Z has
// z = w = 0.7071, so wz is 0.5 and the first row becomes (0, 1, 0), matching matrixRotationZ.
inline Matrix matrixRotationQuaternion(const Quaternion& q)
{
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return Matrix(1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0, 2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx),
                  0, 2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0, 0, 0, 0, 1);
}
// Roll about Z first, then pitch about X, then yaw about Y.
inline Matrix matrixRotationYawPitchRoll(float yaw, float pitch, float roll)
{
    return matrixRotationZ(roll) * matrixRotationX(pitch) * matrixRotationY(yaw);
}
// For a pure rotation this is also the inverse, at far less cost than matrixInverse.
inline Matrix matrixTranspose(const Matrix& a)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[j][i];
    return r;
}
// The 2x2 minors of the top two and the bottom two rows, shared by the
// determinant and the inverse.
struct MatrixMinors {
    // The minors take column pairs in the order 01, 02, 03, 12, 13, 23, and c0..c5 below use the
    // same order.
    float s0, s1, s2, s3, s4, s5; // rows 0 and 1
    float c0, c1, c2, c3, c4, c5; // rows 2 and 3
    explicit MatrixMinors(const Matrix& a)
    {
        const float(*m)[4] = a.m;
        s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
        s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
        s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
        s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
        s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
        s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
        c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
        c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
        c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
        c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
        c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
        c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    }
    // Each top minor is multiplied by the bottom minor of the two remaining columns, so s0
    // (columns 0, 1) meets c5 (columns 2, 3). For a scaling by 2, 3, 4, s0 = 6 and c5 = 4 give 24.
    float determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};
// Negative when the matrix mirrors, and zero when it flattens space and has no inverse.
inline float matrixDeterminant(const Matrix& a) { return MatrixMinors(a).determinant(); }
// False (and `out` untouched) when the matrix is singular.
inline bool matrixInverse(const Matrix& a, Matrix& out)
{
    const float(*m)[4] = a.m;
    const MatrixMinors n(a);
    const float s0 = n.s0, s1 = n.s1, s2 = n.s2, s3 = n.s3, s4 = n.s4, s5 = n.s5;
    const float c0 = n.c0, c1 = n.c1, c2 = n.c2, c3 = n.c3, c4 = n.c4, c5 = n.c5;
    float det = n.determinant();
    // Only an exact zero, an infinity or a NaN is rejected. A nearly singular matrix passes and
    // yields very large entries.
    if (det == 0.0f || !std::isfinite(det))
        return false;
    float inv = 1.0f / det;
    // The cofactors, transposed and divided by the determinant. They are collected in r because
    // out may be the same matrix as a, whose cells are read until the last line. For the scaling
    // by 2, 3, 4, r.m[0][0] is 3 * 4 / 24 = 0.5.
    Matrix r;
    r.m[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * inv;
    r.m[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * inv;
    r.m[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * inv;
    r.m[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * inv;
    r.m[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * inv;
    r.m[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * inv;
    r.m[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * inv;
    r.m[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * inv;
    r.m[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * inv;
    r.m[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * inv;
    r.m[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * inv;
    r.m[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * inv;
    r.m[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * inv;
    r.m[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * inv;
    r.m[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * inv;
    r.m[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * inv;
    out = r;
    return true;
}

// Right-handed view looking from `eye` at `at`.
inline Matrix matrixLookAtRH(const Vector3& eye, const Vector3& at, const Vector3& up)
{
    // Points from the target back to the eye, because a right-handed view looks down -Z. eye and
    // at must differ.
    Vector3 z = vec3Normalize(eye - at);
    // up must not be parallel to the view direction: the cross product would be zero, and x and y
    // with it. y needs no normalising, as z and x are perpendicular unit vectors.
    Vector3 x = vec3Normalize(vec3Cross(up, z));
    Vector3 y = vec3Cross(z, x);
    // The camera axes form the columns, which inverts their rotation, and the last row moves the
    // eye to the origin. With the eye at (0, 0, 5) looking at the origin, the origin lands at view
    // z = -5.
    return Matrix(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -vec3Dot(x, eye), -vec3Dot(y, eye),
                  -vec3Dot(z, eye), 1);
}
// Right-handed perspective; view depth zn..zf maps to clip depth 0..1.
inline Matrix matrixPerspectiveFovRH(float fovY, float aspect, float zn, float zf)
{
    // The cotangent of half the vertical angle: a 90 degree field of view gives 1. Dividing by
    // aspect, width over height, keeps shapes undistorted.
    float ys = 1.0f / std::tan(fovY * 0.5f);
    float xs = ys / aspect;
    // The -1 puts the view distance -z into w for the later divide. With zn = 1 and zf = 101 both
    // depth terms are -1.01, so z = -1 gives 0 / 1 = 0 and z = -101 gives 101 / 101 = 1. zn and zf
    // must differ, and zn must be above zero.
    return Matrix(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0);
}
// w and h are the full size of a box centred on the view axis. w stays 1 after the transform, so
// depth is linear from 0 at zn to 1 at zf.
inline Matrix matrixOrthoRH(float w, float h, float zn, float zf)
{
    return Matrix(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zn - zf), 0, 0, 0, zn / (zn - zf), 1);
}
// Maps l..r and b..t to -1..1. With l = 0 and r = 800, x = 400 lands at 0. Passing b = 600 and t =
// 0 makes y run downward, with y = 0 at the top edge.
inline Matrix matrixOrthoOffCenterRH(float l, float r, float b, float t, float zn, float zf)
{
    return Matrix(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zn - zf), 0, (l + r) / (l - r),
                  (t + b) / (b - t), zn / (zn - zf), 1);
}

// ---- quaternions -----------------------------------------------------------

inline float quaternionDot(const Quaternion& a, const Quaternion& b)
{
    // For unit quaternions this is the cosine of half the angle between the rotations. Its sign
    // can be negative for close ones, because q and -q are the same rotation.
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline Quaternion quaternionNormalize(const Quaternion& q)
{
    float len = std::sqrt(quaternionDot(q, q));
    // A zero quaternion comes back as all zeros, not as the identity, so callers can tell it
    // apart.
    if (len <= 0.0f)
        return Quaternion(0, 0, 0, 0);
    float inv = 1.0f / len;
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}
// Equals the inverse for a unit quaternion, without the division.
inline Quaternion quaternionConjugate(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
inline Quaternion quaternionInverse(const Quaternion& q)
{
    float n = quaternionDot(q, q);
    if (n <= 0.0f)
        return Quaternion(0, 0, 0, 0);
    // Divides by the squared length, so non-unit input inverts correctly: (0, 0, 0, 2) gives w = 2
    // / 4 = 0.5. A zero quaternion has no inverse and returns zeros.
    float inv = 1.0f / n;
    return {-q.x * inv, -q.y * inv, -q.z * inv, q.w * inv};
}
// First a, then b (the Hamilton product b * a).
inline Quaternion quaternionMultiply(const Quaternion& a, const Quaternion& b)
{
    // Keeps the same order as matrixMultiply: converting the product to a matrix matches
    // multiplying the two converted matrices, for unit input and up to rounding.
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}
// Rotation by `angle` radians about `axis` (normalised here).
inline Quaternion quaternionRotationAxis(const Vector3& axis, float angle)
{
    Vector3 v = vec3Normalize(axis);
    // Half the angle, because a quaternion acts on both sides of the vector it rotates. Half a
    // turn about Y gives (0, 1, 0, 0) up to rounding.
    float s = std::sin(angle * 0.5f);
    return {v.x * s, v.y * s, v.z * s, std::cos(angle * 0.5f)};
}
// Roll about Z first, then pitch about X, then yaw about Y.
inline Quaternion quaternionRotationYawPitchRoll(float yaw, float pitch, float roll)
{
    // The nesting mirrors matrixRotationYawPitchRoll, so both give the same rotation.
    return quaternionMultiply(
        quaternionMultiply(quaternionRotationAxis({0, 0, 1}, roll), quaternionRotationAxis({1, 0, 0}, pitch)),
        quaternionRotationAxis({0, 1, 0}, yaw));
}
// The rotation of the upper 3x3 of a pure rotation matrix.
inline Quaternion quaternionRotationMatrix(const Matrix& a)
{
    const float(*m)[4] = a.m;
    float trace = m[0][0] + m[1][1] + m[2][2];
    Quaternion q;
    // Each case first derives the component whose square is known to be large enough, then divides
    // the others by it, which keeps s away from zero. For a rotation the trace is 4w² - 1, so a
    // positive trace means w is usable; otherwise the largest diagonal cell selects x, y or z.
    if (trace > 0.0f) {
        // s is four times w. The identity has trace 3, so s = 4 and w = 0.25 * 4 = 1.
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25f * s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        // Here s is four times x. Half a turn about X has the diagonal 1, -1, -1, so s = 4, x = 1
        // and w = 0.
        float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] - m[2][1]) / s};
    } else if (m[1][1] > m[2][2]) {
        float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s};
    } else {
        float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[0][1] - m[1][0]) / s};
    }
    return q;
}
// Spherical interpolation along the shorter arc; t 0 gives a, 1 gives b.
inline Quaternion quaternionSlerp(const Quaternion& a, const Quaternion& b, float t)
{
    // Both inputs should be unit length, so that this is the cosine of the angle between them.
    float cosom = quaternionDot(a, b);
    float sign = 1.0f;
    // A negative cosine means b lies on the far side. Negating its weight uses -b, the same
    // rotation reached by the shorter way, so t = 1 may return -b.
    if (cosom < 0.0f) {
        cosom = -cosom;
        sign = -1.0f;
    }
    float s0, s1;
    // Nearly equal inputs make sinom approach zero, so they are blended linearly. Rounding that
    // lifts cosom above 1 also lands there, which keeps acos within its domain. With omega at 60
    // degrees and t = 0.5, both weights are 0.5 / 0.866 = 0.577.
    if (1.0f - cosom > 1e-6f) {
        float omega = std::acos(cosom);
        float sinom = std::sin(omega);
        s0 = std::sin((1.0f - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    } else {
        s0 = 1.0f - t;
        s1 = t;
    }
    s1 *= sign;
    return {s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w};
}
// Builds a full matrix per call. For many vectors, convert the unit quaternion once and use
// vec3TransformNormal.
inline Vector3 quaternionRotate(const Quaternion& q, const Vector3& v)
{
    return vec3TransformNormal(v, matrixRotationQuaternion(q));
}

// Splits scale * rotation * translation. False when a scale is zero.
inline bool matrixDecompose(const Matrix& a, Vector3& scale, Quaternion& rot, Vector3& trans)
{
    trans = a.translation();
    Vector3 r0 = a.row3(0), r1 = a.row3(1), r2 = a.row3(2);
    // In scale * rotation each row is a unit rotation row times its scale, so the row lengths
    // recover the scales. Shear is not represented in the outputs.
    scale = {vec3Length(r0), vec3Length(r1), vec3Length(r2)};
    // Lengths lose the sign, and a mirrored matrix has no quaternion. The mirror is assigned to x
    // whichever axis had it: a scaling by (1, -1, 1) comes out as scale (-1, 1, 1) with half a
    // turn about Z.
    if (matrixDeterminant(a) < 0.0f)
        scale.x = -scale.x;
    // The rows could not be divided. trans and scale are already written at this point, while rot
    // keeps its old value.
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
        return false;
    Matrix m;
    // Dividing by a negative scale.x also flips that row, leaving the proper rotation that
    // quaternionRotationMatrix expects.
    r0 /= scale.x;
    r1 /= scale.y;
    r2 /= scale.z;
    m.m[0][0] = r0.x;
    m.m[0][1] = r0.y;
    m.m[0][2] = r0.z;
    m.m[1][0] = r1.x;
    m.m[1][1] = r1.y;
    m.m[1][2] = r1.z;
    m.m[2][0] = r2.x;
    m.m[2][1] = r2.y;
    m.m[2][2] = r2.z;
    // Normalising removes the length error left by rounding in the divisions.
    rot = quaternionNormalize(quaternionRotationMatrix(m));
    return true;
}
