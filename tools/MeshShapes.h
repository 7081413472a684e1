#pragma once
// Procedural geometry for the demo's ".mesh" files: boxes, spheres, planes,
// cylinders, floating islands with a bumpy top and a rocky underside, the
// bridge, the tower shaft, rocks and a teapot, with normals, texture
// coordinates (a second set for lightmaps) and tangents. Shared by
// tools/gen_meshes (the demo files) and the tests and benchmarks (fixtures).
// Every triangle is wound counter-clockwise seen from the side its normals
// face, which is the side the device draws.
// Units are metres; "unit" shapes fit the cube -0.5..0.5.

#include "platform/math/Math3D.h"
#include "render/device/MeshWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace meshgen {

struct Vertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv0;
    Vector2 uv1; // the lightmap set, written only by two-set files
};

// Vertices, triangles and the subset ranges over them (first index, triangles).
struct Shape {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<MeshSubset> subsets;

    uint32_t add(const Vertex& v)
    {
        vertices.push_back(v);
        return uint32_t(vertices.size() - 1);
    }
    uint32_t add(const Vector3& p, const Vector3& n, const Vector2& uv) { return add(Vertex{p, n, uv, uv}); }
    // A triangle, turned if needed so that it faces along its vertex normals;
    // one without area is left out.
    void triangle(uint32_t a, uint32_t b, uint32_t c)
    {
        const Vector3& pa = vertices[a].position;
        const Vector3 face = vec3Cross(vertices[b].position - pa, vertices[c].position - pa);
        if (vec3LengthSq(face) < 1e-14f)
            return;
        const Vector3 normal = vertices[a].normal + vertices[b].normal + vertices[c].normal;
        if (vec3Dot(face, normal) < 0)
            std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    // Corners in order around the quad.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // Starts a subset at the next index; the open subset ends there.
    void beginSubset()
    {
        closeSubset();
        MeshSubset s;
        s.firstIndex = uint32_t(indices.size());
        subsets.push_back(s);
    }
    void closeSubset()
    {
        if (!subsets.empty())
            subsets.back().triangleCount = (uint32_t(indices.size()) - subsets.back().firstIndex) / 3;
    }
    // Appends another shape's vertices and triangles to the open subset.
    void append(const Shape& other)
    {
        const uint32_t base = uint32_t(vertices.size());
        vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
        for (uint32_t i : other.indices)
            indices.push_back(base + i);
    }
    void transform(const Matrix& m)
    {
        for (Vertex& v : vertices) {
            v.position = vec3TransformCoord(v.position, m);
            v.normal = vec3Normalize(vec3TransformNormal(v.normal, m));
        }
    }
};

// A surface split in the two parts the islands' materials take.
struct Surface {
    Shape top;   // the ground you stand on
    Shape sides; // rims, walls and the rocky underside
};

// --- noise -----------------------------------------------------------------------

inline uint32_t hash3(int x, int y, int z, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(z) * 2147483647u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth value noise in -1..1.
inline float noise3(const Vector3& p, uint32_t seed)
{
    const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int x0 = int(fx), y0 = int(fy), z0 = int(fz);
    auto fade = [](float t) { return t * t * (3 - 2 * t); };
    const float sx = fade(p.x - fx), sy = fade(p.y - fy), sz = fade(p.z - fz);
    auto at = [&](int dx, int dy, int dz) {
        return float(hash3(x0 + dx, y0 + dy, z0 + dz, seed) & 0xFFFF) / 32767.5f - 1.0f;
    };
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const float x00 = lerp(at(0, 0, 0), at(1, 0, 0), sx), x10 = lerp(at(0, 1, 0), at(1, 1, 0), sx);
    const float x01 = lerp(at(0, 0, 1), at(1, 0, 1), sx), x11 = lerp(at(0, 1, 1), at(1, 1, 1), sx);
    return lerp(lerp(x00, x10, sy), lerp(x01, x11, sy), sz);
}

// Four octaves, in about -1..1.
inline float fractal3(const Vector3& p, uint32_t seed)
{
    float sum = 0, weight = 0.5f, scale = 1;
    for (int octave = 0; octave < 4; ++octave) {
        sum += noise3(p * scale, seed + uint32_t(octave)) * weight;
        weight *= 0.5f;
        scale *= 2.0f;
    }
    return sum / 0.9375f;
}

// --- helpers ---------------------------------------------------------------------

// Normals as the area-weighted mean of the faces around each vertex, for the
// vertices from `first` on (shared vertices make a smooth surface).
inline void smoothNormals(Shape& s, uint32_t first = 0, uint32_t firstIndex = 0)
{
    for (size_t v = first; v < s.vertices.size(); ++v)
        s.vertices[v].normal = {};
    for (size_t i = firstIndex; i + 2 < s.indices.size(); i += 3) {
        Vertex& a = s.vertices[s.indices[i]];
        Vertex& b = s.vertices[s.indices[i + 1]];
        Vertex& c = s.vertices[s.indices[i + 2]];
        const Vector3 face = vec3Cross(b.position - a.position, c.position - a.position);
        for (Vertex* v : {&a, &b, &c})
            v->normal += face;
    }
    for (size_t v = first; v < s.vertices.size(); ++v)
        s.vertices[v].normal = vec3Normalize(s.vertices[v].normal);
}

// A grid of (columns + 1) x (rows + 1) vertices from a point function of
// (u, v) in 0..1; triangles are wound by `outward` (the side the surface
// faces at (u, v)), normals are smoothed afterwards.
inline void grid(Shape& s, int columns, int rows, const std::function<Vector3(float, float)>& point,
                 const std::function<Vector3(float, float, const Vector3&)>& outward,
                 const std::function<Vector2(float, float, const Vector3&)>& uv)
{
    const uint32_t base = uint32_t(s.vertices.size());
    const size_t firstIndex = s.indices.size();
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const float u = float(c) / float(columns), v = float(r) / float(rows);
            const Vector3 p = point(u, v);
            s.add(p, outward(u, v, p), uv(u, v, p));
        }
    const uint32_t stride = uint32_t(columns + 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const uint32_t a = base + uint32_t(r) * stride + uint32_t(c);
            s.quad(a, a + 1, a + stride + 1, a + stride);
        }
    // The winding came from the guide normals; the shading from the surface.
    std::vector<Vector3> guide;
    for (size_t v = base; v < s.vertices.size(); ++v)
        guide.push_back(s.vertices[v].normal);
    smoothNormals(s, base, uint32_t(firstIndex));
    for (size_t v = base; v < s.vertices.size(); ++v)
        if (vec3Dot(s.vertices[v].normal, guide[v - base]) < 0)
            s.vertices[v].normal = -s.vertices[v].normal;
    // A closed seam (first and last column at one place) shades as one.
    for (int r = 0; r <= rows; ++r) {
        Vertex& first = s.vertices[base + uint32_t(r) * stride];
        Vertex& last = s.vertices[base + uint32_t(r) * stride + uint32_t(columns)];
        if (vec3LengthSq(first.position - last.position) < 1e-10f)
            first.normal = last.normal = vec3Normalize(first.normal + last.normal);
    }
}

// A flat polygon: a fan from the centre to the ring, facing `normal`.
inline void fan(Shape& s, const Vector3& centre, const std::vector<Vector3>& ring, const Vector3& normal, float uvScale)
{
    auto planar = [&](const Vector3& p) { return Vector2(p.x * uvScale, p.z * uvScale); };
    const uint32_t middle = s.add(centre, normal, planar(centre));
    const uint32_t first = uint32_t(s.vertices.size());
    for (const Vector3& p : ring)
        s.add(p, normal, planar(p));
    for (size_t i = 0; i < ring.size(); ++i)
        s.triangle(middle, first + uint32_t(i), first + uint32_t((i + 1) % ring.size()));
}

// --- primitives --------------------------------------------------------------------

// A box of the given size centred on the origin, one face (4 vertices) per
// side. With two subsets the four sides come first, then top and bottom.
// The second texture set packs the six faces into a 3 x 2 lightmap atlas.
inline Shape box(const Vector3& size, bool twoSubsets = false)
{
    struct Face {
        Vector3 normal, u, v; // u and v span the face
    };
    const Face faces[6] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    constexpr float kCell = 1.0f / 3.0f, kPad = 1.0f / 64.0f;
    Shape s;
    s.beginSubset();
    const Vector3 half = size * 0.5f;
    for (int f = 0; f < 6; ++f) {
        if (twoSubsets && f == 4)
            s.beginSubset();
        const Face& face = faces[f];
        const Vector2 cell(float(f % 3) * kCell, float(f / 3) * 0.5f);
        uint32_t corner[4];
        const float cu[4] = {-1, 1, 1, -1}, cv[4] = {-1, -1, 1, 1};
        for (int c = 0; c < 4; ++c) {
            const Vector3 dir = face.normal + face.u * cu[c] + face.v * cv[c];
            const Vector3 p(dir.x * half.x, dir.y * half.y, dir.z * half.z);
            const Vector2 uv((cu[c] + 1) * 0.5f, (1 - cv[c]) * 0.5f);
            const Vector2 lightmap(cell.x + kPad + uv.x * (kCell - 2 * kPad), cell.y + kPad + uv.y * (0.5f - 2 * kPad));
            corner[c] = s.add(Vertex{p, face.normal, uv, lightmap});
        }
        s.quad(corner[0], corner[1], corner[2], corner[3]);
    }
    s.closeSubset();
    return s;
}

// A latitude-longitude sphere. `inward` makes it face its centre (a sky).
// `enclose` pushes the vertices out so that every face lies outside the
// true sphere (a light volume must cover the whole light).
inline Shape sphere(float radius, int slices, int stacks, bool inward = false, bool enclose = false)
{
    if (enclose)
        radius /= std::cos(kPi / float(slices)) * std::cos(kPi / float(2 * stacks));
    Shape s;
    s.beginSubset();
    const uint32_t base = 0;
    for (int r = 0; r <= stacks; ++r)
        for (int c = 0; c <= slices; ++c) {
            const float u = float(c) / float(slices), v = float(r) / float(stacks);
            const float theta = u * kTwoPi, phi = v * kPi;
            const Vector3 dir(std::sin(phi) * std::cos(theta), std::cos(phi), -std::sin(phi) * std::sin(theta));
            s.add(dir * radius, inward ? -dir : dir, Vector2(u, v));
        }
    const uint32_t stride = uint32_t(slices + 1);
    for (int r = 0; r < stacks; ++r)
        for (int c = 0; c < slices; ++c) {
            const uint32_t a = base + uint32_t(r) * stride + uint32_t(c);
            if (r > 0)
                s.triangle(a, a + 1, a + stride + 1);
            if (r < stacks - 1)
                s.triangle(a, a + stride + 1, a + stride);
        }
    s.closeSubset();
    return s;
}

// A square in the XZ plane facing +Y, `divisions` cells a side, the texture
// once over the whole.
inline Shape plane(float size, int divisions)
{
    Shape s;
    s.beginSubset();
    grid(
        s, divisions, divisions, [&](float u, float v) { return Vector3((u - 0.5f) * size, 0, (v - 0.5f) * size); },
        [](float, float, const Vector3&) { return Vector3(0, 1, 0); },
        [](float u, float v, const Vector3&) { return Vector2(u, v); });
    s.closeSubset();
    return s;
}

// A rectangle in the XY plane facing +Z from (x0, y0) to (x1, y1): the
// particle quad and the ribbon segment.
inline Shape quadXY(float x0, float y0, float x1, float y1)
{
    Shape s;
    s.beginSubset();
    const Vector3 n(0, 0, 1);
    const uint32_t a = s.add({x0, y0, 0}, n, {0, 1});
    const uint32_t b = s.add({x1, y0, 0}, n, {1, 1});
    const uint32_t c = s.add({x1, y1, 0}, n, {1, 0});
    const uint32_t d = s.add({x0, y1, 0}, n, {0, 0});
    s.quad(a, b, c, d);
    s.closeSubset();
    return s;
}

// A closed cylinder along Y centred on the origin.
inline Shape cylinder(float radius, float height, int slices)
{
    Shape s;
    s.beginSubset();
    const float half = height * 0.5f;
    grid(
        s, slices, 1,
        [&](float u, float v) {
            const float a = u * kTwoPi;
            return Vector3(radius * std::cos(a), half - v * height, -radius * std::sin(a));
        },
        [&](float u, float, const Vector3&) {
            const float a = u * kTwoPi;
            return Vector3(std::cos(a), 0, -std::sin(a));
        },
        [](float u, float v, const Vector3&) { return Vector2(u, v); });
    for (float side : {1.0f, -1.0f}) {
        std::vector<Vector3> ring;
        for (int c = 0; c < slices; ++c) {
            const float a = float(c) / float(slices) * kTwoPi;
            ring.push_back({radius * std::cos(a), side * half, -radius * std::sin(a)});
        }
        fan(s, {0, side * half, 0}, ring, {0, side, 0}, 0.5f / radius);
    }
    s.closeSubset();
    return s;
}

// A surface of revolution about Y from a profile of (radius, height) points,
// top to bottom; a radius of 0 closes the surface there.
inline Shape lathe(const std::vector<Vector2>& profile, int slices)
{
    Shape s;
    s.beginSubset();
    auto row = [&](float v) { return std::min(size_t(v * float(profile.size() - 1) + 0.5f), profile.size() - 1); };
    grid(
        s, slices, int(profile.size()) - 1,
        [&](float u, float v) {
            const size_t i = row(v);
            const float a = u * kTwoPi;
            return Vector3(profile[i].x * std::cos(a), profile[i].y, -profile[i].x * std::sin(a));
        },
        [&](float u, float v, const Vector3&) {
            // Away from the axis, across the profile's direction there.
            const size_t i = row(v);
            const Vector2 d = profile[std::min(i + 1, profile.size() - 1)] - profile[i > 0 ? i - 1 : 0];
            const float a = u * kTwoPi;
            return Vector3(-d.y * std::cos(a), d.x, d.y * std::sin(a));
        },
        [](float u, float v, const Vector3&) { return Vector2(u, v); });
    s.closeSubset();
    return s;
}

// A teapot of revolution, about 1 m high: the placeholder the level files
// fall back to when an object names no mesh.
inline Shape teapot()
{
    const std::vector<Vector2> profile = {
        {0.0f, 1.06f},  {0.05f, 1.05f}, {0.07f, 1.01f}, {0.06f, 0.96f}, {0.1f, 0.925f}, {0.2f, 0.9f},
        {0.34f, 0.84f}, {0.4f, 0.8f},   {0.48f, 0.78f}, {0.56f, 0.68f}, {0.6f, 0.52f},  {0.58f, 0.34f},
        {0.5f, 0.16f},  {0.38f, 0.04f}, {0.3f, 0.0f},   {0.0f, 0.0f},
    };
    Shape s = lathe(profile, 32);
    // A spout: a tapered tube out of the front.
    Shape spout;
    grid(
        spout, 12, 6,
        [](float u, float v) {
            const float a = u * kTwoPi, r = 0.1f - 0.05f * v;
            const Vector3 axis = vec3Normalize(Vector3(0.7f, 0.6f, 0));
            const Vector3 side(-axis.y, axis.x, 0), depth(0, 0, 1);
            const Vector3 centre = Vector3(0.5f, 0.35f, 0) + axis * (0.55f * v);
            return centre + side * (r * std::cos(a)) + depth * (r * std::sin(a));
        },
        [](float u, float, const Vector3&) {
            const float a = u * kTwoPi;
            const Vector3 axis = vec3Normalize(Vector3(0.7f, 0.6f, 0));
            return Vector3(-axis.y, axis.x, 0) * std::cos(a) + Vector3(0, 0, 1) * std::sin(a);
        },
        [](float u, float v, const Vector3&) { return Vector2(u, v); });
    s.append(spout);
    // A handle: half a torus at the back.
    Shape handle;
    grid(
        handle, 16, 8,
        [](float u, float v) {
            const float around = -kPi * 0.5f + u * kPi, tube = v * kTwoPi;
            const Vector3 centre(-0.58f - 0.18f * std::cos(around), 0.45f + 0.2f * std::sin(around), 0);
            const Vector3 out(-std::cos(around), std::sin(around), 0);
            return centre + out * (0.04f * std::cos(tube)) + Vector3(0, 0, 0.04f * std::sin(tube));
        },
        [](float u, float v, const Vector3&) {
            const float around = -kPi * 0.5f + u * kPi, tube = v * kTwoPi;
            return Vector3(-std::cos(around), std::sin(around), 0) * std::cos(tube) + Vector3(0, 0, std::sin(tube));
        },
        [](float u, float v, const Vector3&) { return Vector2(u, v); });
    s.append(handle);
    s.closeSubset();
    return s;
}

// --- the level ground ---------------------------------------------------------------

// A floating island: a roughly round top of the given radius around the
// origin with bumps (flat within `flatRadius` of the centre, at height 0),
// and a rocky cone below it `depth` deep. `rings` and `slices` set the detail.
inline Surface island(float radius, float depth, float bumps, float flatRadius, uint32_t seed, int rings, int slices,
                      float rimNoise = 0.08f)
{
    auto rim = [&](float angle) {
        const Vector3 probe(std::cos(angle) * 2.0f, 0, std::sin(angle) * 2.0f);
        return radius * (1.0f + rimNoise * fractal3(probe, seed));
    };
    auto height = [&](float x, float z, float edge) {
        const float d = std::sqrt(x * x + z * z);
        const float ramp = std::clamp((d - flatRadius) / std::max(1.0f, edge - flatRadius), 0.0f, 1.0f);
        const float rise = ramp * (1.0f - ramp) * 4.0f; // 0 at the centre and at the rim
        return bumps * rise * (0.5f + 0.5f * fractal3(Vector3(x, 0, z) * 0.08f, seed + 17));
    };
    auto topPoint = [&](float u, float v) {
        const float angle = u * kTwoPi;
        const float edge = rim(angle);
        const float d = v * edge;
        const float x = std::cos(angle) * d, z = -std::sin(angle) * d;
        return Vector3(x, height(x, z, edge), z);
    };
    Surface out;
    grid(
        out.top, slices, rings, topPoint, [](float, float, const Vector3&) { return Vector3(0, 1, 0); },
        [](float, float, const Vector3& p) { return Vector2(p.x / 8.0f, p.z / 8.0f); });
    // The underside: rings from the rim down to a tip, pushed in and out by rock noise.
    grid(
        out.sides, slices, rings,
        [&](float u, float v) {
            const float angle = u * kTwoPi;
            const float edge = rim(angle);
            const Vector3 top = topPoint(u, 1.0f);
            const float taper = 1.0f - v;
            const float r = edge * std::pow(taper, 0.6f);
            const float y = top.y * taper - depth * v;
            const Vector3 p(std::cos(angle) * r, y, -std::sin(angle) * r);
            // Crags: noise stretched along the height, strongest half way down.
            const Vector3 probe(p.x * 0.12f, p.y * 0.04f, p.z * 0.12f);
            const float rock = v > 0.0f && v < 1.0f ? fractal3(probe, seed + 31) * radius * 0.2f * taper * v * 2.0f : 0;
            return Vector3(p.x + std::cos(angle) * rock, p.y + rock * 0.3f, p.z - std::sin(angle) * rock);
        },
        [](float u, float v, const Vector3&) {
            const float angle = u * kTwoPi;
            return vec3Normalize(Vector3(std::cos(angle), -0.3f - v, -std::sin(angle)));
        },
        [&](float u, float, const Vector3& p) { return Vector2(u * radius / 4.0f, p.y / 8.0f); });
    return out;
}

// A straight deck along Z from z0 to z1, `width` wide, flat at height 0,
// with a rocky keel `depth` deep under it.
inline Surface deck(float z0, float z1, float width, float depth, uint32_t seed)
{
    Surface out;
    const int lengthCells = std::max(1, int((z1 - z0) / 4.0f)), widthCells = 4;
    const float half = width * 0.5f;
    grid(
        out.top, widthCells, lengthCells,
        [&](float u, float v) { return Vector3(-half + u * width, 0, z0 + v * (z1 - z0)); },
        [](float, float, const Vector3&) { return Vector3(0, 1, 0); },
        [](float, float, const Vector3& p) { return Vector2(p.x / 4.0f, p.z / 4.0f); });
    // The keel: a V across the deck, deepest in the middle, noisy.
    auto keel = [&](float u, float v) {
        const float z = z0 + v * (z1 - z0);
        const float across = -half + u * width;
        const float edge = std::abs(across) / half; // 0 in the middle, 1 at the sides
        float y = -depth * (1.0f - edge * edge);
        if (edge < 0.99f)
            y += fractal3(Vector3(across, 0, z) * 0.2f, seed) * depth * 0.25f;
        return Vector3(across, std::min(y, 0.0f), z);
    };
    constexpr int kKeelCells = 8;
    grid(
        out.sides, kKeelCells, lengthCells, keel,
        [](float u, float, const Vector3&) { return vec3Normalize(Vector3((u - 0.5f) * 2.0f, -1, 0)); },
        [](float, float, const Vector3& p) { return Vector2(p.x / 4.0f, p.z / 4.0f); });
    // The ends: the cross-section between the deck and the keel, closed.
    for (float v : {0.0f, 1.0f}) {
        const Vector3 normal(0, 0, v == 0 ? -1.0f : 1.0f);
        const float z = z0 + v * (z1 - z0);
        const uint32_t middle = out.sides.add({0, -depth * 0.3f, z}, normal, {0.5f, 0.5f});
        const uint32_t first = uint32_t(out.sides.vertices.size());
        for (int i = 0; i <= kKeelCells; ++i) {
            const Vector3 p = keel(float(i) / kKeelCells, v);
            out.sides.add(p, normal, {p.x / 4.0f, p.y / 4.0f});
        }
        for (int i = 0; i <= kKeelCells; ++i)
            out.sides.triangle(middle, first + uint32_t(i), first + uint32_t((i + 1) % (kKeelCells + 1)));
    }
    return out;
}

// A hollow round shaft standing on a rocky base: walls `thickness` thick
// from height 0 to `height`, a doorway `doorWidth` x `doorHeight` facing -Z,
// a floor inside and a ring of ground `apron` wide around it.
inline Surface tower(float radius, float thickness, float height, float doorWidth, float doorHeight, float apron,
                     uint32_t seed)
{
    Surface out;
    constexpr int kSegments = 48;
    const float inner = radius - thickness;
    // Points lie at (r cos a, y, -r sin a), so the doorway's angle pi/2 faces -Z.
    const float doorAngle = kPi * 0.5f;
    const float doorHalf = doorWidth * 0.5f / radius;
    auto inDoor = [&](float angle) {
        float d = std::fmod(std::abs(angle - doorAngle), kTwoPi);
        d = std::min(d, kTwoPi - d);
        return d < doorHalf;
    };
    auto at = [](float r, float angle, float y) { return Vector3(r * std::cos(angle), y, -r * std::sin(angle)); };
    auto outwardAt = [](float angle) { return Vector3(std::cos(angle), 0, -std::sin(angle)); };
    Shape& walls = out.sides;
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = float(i) / kSegments * kTwoPi, a1 = float(i + 1) / kSegments * kTwoPi;
        const bool door = inDoor((a0 + a1) * 0.5f);
        const float bottom = door ? doorHeight : 0.0f;
        for (int side = 0; side < 2; ++side) {
            const float r = side == 0 ? radius : inner;
            const float sign = side == 0 ? 1.0f : -1.0f;
            const uint32_t a = walls.add(at(r, a0, bottom), outwardAt(a0) * sign, {a0 * r / 4, bottom / 4});
            const uint32_t b = walls.add(at(r, a1, bottom), outwardAt(a1) * sign, {a1 * r / 4, bottom / 4});
            const uint32_t c = walls.add(at(r, a1, height), outwardAt(a1) * sign, {a1 * r / 4, height / 4});
            const uint32_t d = walls.add(at(r, a0, height), outwardAt(a0) * sign, {a0 * r / 4, height / 4});
            walls.quad(a, b, c, d);
        }
        // The rim on top, and the lintel under a doorway segment.
        for (float y : door ? std::vector<float>{height, doorHeight} : std::vector<float>{height}) {
            const Vector3 n(0, y == height ? 1.0f : -1.0f, 0);
            const uint32_t a = walls.add(at(inner, a0, y), n, {0, 0});
            const uint32_t b = walls.add(at(radius, a0, y), n, {1, 0});
            const uint32_t c = walls.add(at(radius, a1, y), n, {1, 1});
            const uint32_t d = walls.add(at(inner, a1, y), n, {0, 1});
            walls.quad(a, b, c, d);
        }
        // The jambs where the doorway starts and ends.
        const bool doorBefore = inDoor(a0 - 0.5f * kTwoPi / kSegments);
        if (door != doorBefore) {
            const Vector3 tangent(-std::sin(a0), 0, -std::cos(a0)); // towards larger angles
            const Vector3 n = door ? tangent : -tangent;            // faces into the opening
            const uint32_t a = walls.add(at(inner, a0, 0), n, {0, 0});
            const uint32_t b = walls.add(at(radius, a0, 0), n, {1, 0});
            const uint32_t c = walls.add(at(radius, a0, doorHeight), n, {1, 1});
            const uint32_t d = walls.add(at(inner, a0, doorHeight), n, {0, 1});
            walls.quad(a, b, c, d);
        }
    }
    // The floor inside and the apron around: one flat disc at height 0.
    std::vector<Vector3> ring;
    for (int i = 0; i < kSegments; ++i)
        ring.push_back(at(radius + apron, float(i) / kSegments * kTwoPi, 0));
    fan(out.top, {0, 0, 0}, ring, {0, 1, 0}, 1.0f / 4.0f);
    // The rocky base under the disc.
    const Surface base = island(radius + apron, (radius + apron) * 0.8f, 0, radius + apron, seed, 8, kSegments, 0);
    out.sides.append(base.sides);
    return out;
}

// A rock of about `radius`, flat-shaded facets over a noisy sphere;
// `detail` halves the facet size per step (the LOD variants share the noise).
inline Shape rock(float radius, int detail, uint32_t seed)
{
    // An octahedron refined `detail` times, each point pushed by the noise.
    std::vector<Vector3> points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<uint32_t> tris = {2, 4, 0, 2, 1, 4, 2, 5, 1, 2, 0, 5, 3, 0, 4, 3, 4, 1, 3, 1, 5, 3, 5, 0};
    for (int step = 0; step < detail; ++step) {
        std::vector<uint32_t> next;
        std::vector<std::pair<uint64_t, uint32_t>> midpoints;
        auto middle = [&](uint32_t a, uint32_t b) {
            const uint64_t key = (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
            for (const auto& [k, index] : midpoints)
                if (k == key)
                    return index;
            points.push_back(vec3Normalize(points[a] + points[b]));
            midpoints.push_back({key, uint32_t(points.size() - 1)});
            return uint32_t(points.size() - 1);
        };
        for (size_t i = 0; i < tris.size(); i += 3) {
            const uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            next.insert(next.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
        }
        tris = std::move(next);
    }
    auto shaped = [&](const Vector3& dir) {
        const float r = radius * (1.0f + 0.3f * fractal3(dir * 1.5f, seed));
        return Vector3(dir.x * r, dir.y * r * 0.7f, dir.z * r);
    };
    Shape s;
    s.beginSubset();
    for (size_t i = 0; i < tris.size(); i += 3) {
        const Vector3 p[3] = {shaped(points[tris[i]]), shaped(points[tris[i + 1]]), shaped(points[tris[i + 2]])};
        Vector3 n = vec3Normalize(vec3Cross(p[1] - p[0], p[2] - p[0]));
        if (vec3Dot(n, p[0] + p[1] + p[2]) < 0)
            n = -n;
        // Planar texture coordinates along the facet's dominant axis.
        const int axis = std::abs(n.x) > std::abs(n.y) ? (std::abs(n.x) > std::abs(n.z) ? 0 : 2)
                                                       : (std::abs(n.y) > std::abs(n.z) ? 1 : 2);
        uint32_t corner[3];
        for (int c = 0; c < 3; ++c) {
            const Vector2 uv = axis == 0   ? Vector2(p[c].z, p[c].y)
                               : axis == 1 ? Vector2(p[c].x, p[c].z)
                                           : Vector2(p[c].x, p[c].y);
            corner[c] = s.add(p[c], n, uv * 0.5f);
        }
        s.triangle(corner[0], corner[1], corner[2]);
    }
    s.closeSubset();
    return s;
}

// The surface as one shape: with `split`, a subset for the top, then one for
// the sides (the ground's two materials); else one subset (the collision
// meshes, the far versions).
inline Shape join(const Surface& surface, bool split)
{
    Shape s;
    s.beginSubset();
    s.append(surface.top);
    if (split)
        s.beginSubset();
    s.append(surface.sides);
    s.closeSubset();
    return s;
}

// --- to the file format ---------------------------------------------------------------

// Per-vertex tangents from the first texture set: xyz along increasing u in
// the surface plane, w the handedness (+1 or -1) of (tangent, bitangent, normal).
inline std::vector<Vector4> tangents(const Shape& s)
{
    std::vector<Vector3> sAcc(s.vertices.size()), tAcc(s.vertices.size());
    for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
        const uint32_t i0 = s.indices[i], i1 = s.indices[i + 1], i2 = s.indices[i + 2];
        const Vertex &v0 = s.vertices[i0], &v1 = s.vertices[i1], &v2 = s.vertices[i2];
        const Vector3 e1 = v1.position - v0.position, e2 = v2.position - v0.position;
        const float s1 = v1.uv0.x - v0.uv0.x, t1 = v1.uv0.y - v0.uv0.y;
        const float s2 = v2.uv0.x - v0.uv0.x, t2 = v2.uv0.y - v0.uv0.y;
        const float det = s1 * t2 - s2 * t1;
        if (std::abs(det) < 1e-12f)
            continue; // no texture area: no direction to learn
        const float r = 1.0f / det;
        const Vector3 sdir = (e1 * t2 - e2 * t1) * r, tdir = (e2 * s1 - e1 * s2) * r;
        for (uint32_t c : {i0, i1, i2}) {
            sAcc[c] += sdir;
            tAcc[c] += tdir;
        }
    }
    std::vector<Vector4> out(s.vertices.size());
    for (size_t v = 0; v < s.vertices.size(); ++v) {
        const Vector3& n = s.vertices[v].normal;
        Vector3 t = vec3Normalize(sAcc[v] - n * vec3Dot(n, sAcc[v]));
        if (vec3LengthSq(t) == 0) {
            // Any direction in the surface plane will do.
            const Vector3 other = std::abs(n.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
            t = vec3Normalize(vec3Cross(other, n));
        }
        const float w = vec3Dot(vec3Cross(n, t), tAcc[v]) < 0 ? -1.0f : 1.0f;
        out[v] = Vector4(t, w);
    }
    return out;
}

// The file content of a static mesh: position, normal, 1 or 2 texture sets
// and the tangent (stride 48 or 56), 16- or 32-bit indices, the box of the
// positions.
inline MeshFileContent toFileContent(const Shape& s, uint32_t uvSets = 1, uint32_t indexSize = 2)
{
    MeshFileContent content;
    MeshHeader& h = content.header;
    h.hasNormals = 1;
    h.hasTangents = 1;
    h.uvSetCount = uvSets;
    h.indexSize = indexSize;
    h.stride = meshVertexBytes(h);
    const std::vector<Vector4> tangent = tangents(s);
    content.vertices.resize(s.vertices.size() * h.stride);
    uint8_t* at = content.vertices.data();
    auto put = [&](const void* bytes, size_t n) {
        std::memcpy(at, bytes, n);
        at += n;
    };
    for (size_t v = 0; v < s.vertices.size(); ++v) {
        const Vertex& vertex = s.vertices[v];
        put(&vertex.position, 12);
        put(&vertex.normal, 12);
        put(&vertex.uv0, 8);
        if (uvSets > 1)
            put(&vertex.uv1, 8);
        put(&tangent[v], 16);
        h.growBox(vertex.position);
    }
    content.indices = s.indices;
    content.subsets = s.subsets;
    return content;
}

} // namespace meshgen
