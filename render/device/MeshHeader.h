#pragma once
// The ".mesh" file header and subset record, little-endian, every field 32
// bits: 88 bytes of header, then 32 bytes per subset, the vertices and the
// indices. Plain data; any thread.

#include "engine/util/MathHelpers.h"
#include "platform/math/Math3D.h"

#include <cfloat>
#include <cstdint>

class ArrayBuffer;

constexpr uint32_t kMeshMagic = 0x66334422;
constexpr uint32_t kMeshVersion = 4;

struct MeshHeader {
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t vertexCount = 0;
    uint32_t stride = 0; // bytes per vertex
    uint32_t triangleCount = 0;
    uint32_t indexCount = 0;
    uint32_t indexSize = 0; // 2: 16-bit indices; anything else: 32-bit
    uint32_t uvSetCount = 0;
    uint32_t reserved = 0;
    uint32_t hasNormals = 0;
    uint32_t hasColor0 = 0;
    uint32_t hasColor1 = 0;
    uint32_t hasTangents = 0;
    uint32_t hasSkin = 0;
    uint32_t subsetCount = 0;
    float boxMin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float boxMax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    uint32_t magic2 = 0;
};
static_assert(sizeof(MeshHeader) == 88, "the .mesh header is 88 bytes");

struct MeshSubset {
    uint32_t firstIndex = 0;
    uint32_t triangleCount = 0;
    float reserved[6] = {};
};
static_assert(sizeof(MeshSubset) == 32, "a .mesh subset record is 32 bytes");

inline bool isValidMeshHeader(const MeshHeader& h)
{
    return h.version == kMeshVersion && h.magic == kMeshMagic && h.magic2 == kMeshMagic;
}

// Bytes per index the header stands for.
inline uint32_t meshIndexBytes(const MeshHeader& h)
{
    return h.indexSize == 2 ? 2 : 4;
}

// Fills the stream's vertex elements from the header's flags: position,
// normal, colours, skin (bone indices, then weights, as colours), the
// texture-coordinate sets and the tangent, back to back, on stream 0.
// Returns the bytes per vertex they take.
uint32_t buildMeshDeclaration(ArrayBuffer& stream, const MeshHeader& header);

// A sphere around a mesh. The empty sphere sits at the origin with radius 0.
struct BoundingSphere {
    Vector3 center;
    float radius = 0;
};

// The sphere around a box scaled component by component: centred between the
// scaled corners, reaching the scaled minimum corner.
BoundingSphere computeBoundingSphere(const Box& box, const Vector3& scale);
