#pragma once
// The ".mesh" file format: an 88-byte header, 32 bytes per subset, the
// vertices (vertex count x stride bytes) and the indices (index count x
// index size bytes), every field 32-bit little-endian. `checkMeshFile` is
// the one reader of the layout: it checks every count and offset against
// the file length before anything points into the bytes. Plain data and
// pure functions; any thread.

#include "engine/util/MathHelpers.h"
#include "platform/math/Math3D.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <vector>

class ArrayBuffer;

constexpr uint32_t kMeshMagic = 0x66334422;
constexpr uint32_t kMeshVersion = 4;
// Texture-coordinate sets a vertex can carry (TEXCOORD0-7).
constexpr uint32_t kMeshMaxUvSets = 8;
// Vertices 16-bit indices can address.
constexpr uint32_t kMeshMaxVertices16 = 65536;

// The header as it lies in the file. A new header has every field 0 and an
// empty box ready to grow.
struct MeshHeader {
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t vertexCount = 0;
    uint32_t stride = 0; // bytes per vertex
    uint32_t triangleCount = 0;
    uint32_t indexCount = 0;
    uint32_t indexSize = 0; // bytes per index: 2 or 4
    uint32_t uvSetCount = 0;
    uint32_t reserved = 0;
    uint32_t hasNormals = 0;
    uint32_t hasColor0 = 0;
    uint32_t hasColor1 = 0;
    uint32_t hasTangents = 0;
    uint32_t hasSkin = 0; // bone indices and bone weights, as two colours
    uint32_t subsetCount = 0;
    float boxMin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float boxMax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    uint32_t magic2 = 0;

    Box box() const { return {{boxMin[0], boxMin[1], boxMin[2]}, {boxMax[0], boxMax[1], boxMax[2]}}; }
    // Widens the box to hold the point.
    void growBox(const Vector3& p);
};
static_assert(sizeof(MeshHeader) == 88, "the .mesh header is 88 bytes");

// A draw range of the index data.
struct MeshSubset {
    uint32_t firstIndex = 0;
    uint32_t triangleCount = 0;
    float reserved[6] = {}; // two vectors, written 0, never read
};
static_assert(sizeof(MeshSubset) == 32, "a .mesh subset record is 32 bytes");

// Version 4 and the magic in both places.
inline bool isValidMeshHeader(const MeshHeader& h)
{
    return h.version == kMeshVersion && h.magic == kMeshMagic && h.magic2 == kMeshMagic;
}

// Fills the stream's vertex elements from the header's flags: position,
// normal, colours, skin (bone indices, then weights, as the next colours),
// the texture-coordinate sets and the tangent, back to back, on stream 0.
// Returns the bytes per vertex they take.
uint32_t buildMeshDeclaration(ArrayBuffer& stream, const MeshHeader& header);
// The bytes per vertex the header's flags select.
uint32_t meshVertexBytes(const MeshHeader& header);

// Where the parts of a checked file lie, as offsets from its first byte.
struct MeshFileLayout {
    MeshHeader header;
    size_t subsetsAt = 0;
    size_t verticesAt = 0;
    size_t indicesAt = 0;
    size_t endAt = 0; // one past the last index byte
};

// Checks a whole ".mesh" file in memory: the header (version, magics, index
// size 2 or 4, a stride that matches the flags, at least one vertex and one
// index), the sizes of every part against the file length (in 64 bits),
// the triangle count of the header and of every subset against the index
// count, and every index against the vertex count. Null when the file is
// sound (with `layout` filled), else the reason.
const char* checkMeshFile(const char* bytes, size_t size, MeshFileLayout& layout);

// Appends the corner positions of every triangle of an indexed vertex stream:
// for each group of three indices (16 or 32 bits by the index stream's
// element size) the first three floats of those vertices, in index order.
// Triangles naming a vertex past the stream are left out; returns how many.
uint32_t appendTrianglePositions(const ArrayBuffer& vertices, const ArrayBuffer& indices, std::vector<Vector3>& out);

// A sphere around a mesh. The empty sphere sits at the origin with radius 0.
struct BoundingSphere {
    Vector3 center;
    float radius = 0;
};

// The sphere around a box scaled component by component: centred between the
// scaled corners, reaching the scaled minimum corner.
BoundingSphere computeBoundingSphere(const Box& box, const Vector3& scale);
