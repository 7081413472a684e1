/*
 * Turns header flags into a vertex layout, checks a whole mesh file in memory, and gathers
 * triangle corners and bounding spheres. The declaration and the byte count walk the same element
 * list, so the stride checkMeshFile demands is the one buildMeshDeclaration lays out.
 * checkMeshFile works from the header outwards: fields first, then part offsets, and the subsets
 * and indices only once the file length is known to cover them.
 */
#include "render/device/MeshHeader.h"

#include "render/device/ArrayBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the value out because the bytes need not be aligned for it. A size other than 2 is read
// as 4 bytes, so the caller has to rule out other sizes first.
uint32_t readIndex(const uint8_t* indices, uint32_t indexSize, size_t i)
{
    if (indexSize == 2) {
        uint16_t v;
        std::memcpy(&v, indices + i * 2, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, indices + i * 4, 4);
    return v;
}

// Only the highest index needs testing against the limit. With a count of 0 it stays 0 and passes
// for a limit above 0.
template <class Index> bool indicesBelow(const char* at, uint32_t count, uint32_t limit)
{
    // One pass, no early branch per index, so the compiler can vectorise it.
    Index highest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        Index v;
        std::memcpy(&v, at + size_t(i) * sizeof(Index), sizeof(Index));
        highest = std::max(highest, v);
    }
    return uint64_t(highest) < limit;
}

} // namespace

// A new header's box is inside out, so the first point sets both corners. Points (1,2,3) and
// (0,5,3) give a minimum of (0,2,3) and a maximum of (1,5,3).
void MeshHeader::growBox(const Vector3& p)
{
    for (int i = 0; i < 3; ++i) {
        boxMin[i] = std::min(boxMin[i], p[i]);
        boxMax[i] = std::max(boxMax[i], p[i]);
    }
}

// Calls `add(type, usage, usageIndex)` for each vertex element the flags
// select, in file order.
template <class Add> static void forEachMeshElement(const MeshHeader& h, Add&& add)
{
    // Colours are numbered by what is present, not by flag: with hasColor1 and hasSkin but no
    // hasColor0, the second colour gets 0, the bone indices 1 and the weights 2.
    uint8_t colourIndex = 0;
    add(gpu::decltype_::kFloat3, gpu::usage::kPosition, 0);
    if (h.hasNormals)
        add(gpu::decltype_::kFloat3, gpu::usage::kNormal, 0);
    if (h.hasColor0)
        add(gpu::decltype_::kColor, gpu::usage::kColor, colourIndex++);
    if (h.hasColor1)
        add(gpu::decltype_::kColor, gpu::usage::kColor, colourIndex++);
    if (h.hasSkin) {
        add(gpu::decltype_::kColor, gpu::usage::kColor, colourIndex++); // bone indices
        add(gpu::decltype_::kColor, gpu::usage::kColor, colourIndex++); // bone weights
    }
    for (uint32_t set = 0; set < h.uvSetCount && set < kMeshMaxUvSets; ++set)
        add(gpu::decltype_::kFloat2, gpu::usage::kTexCoord, static_cast<uint8_t>(set));
    if (h.hasTangents)
        add(gpu::decltype_::kFloat4, gpu::usage::kTangent, 0);
}

uint32_t buildMeshDeclaration(ArrayBuffer& stream, const MeshHeader& h)
{
    stream.elements.clear();
    // Each element starts where the previous one ended: position, normal and one
    // texture-coordinate set lie at 0, 12 and 24, and 32 is returned.
    uint32_t offset = 0;
    forEachMeshElement(h, [&](uint8_t type, uint8_t usage, uint8_t usageIndex) {
        gpu::VertexElement e;
        e.stream = 0;
        e.offset = static_cast<uint16_t>(offset);
        e.type = type;
        e.method = 0;
        e.usage = usage;
        e.usageIndex = usageIndex;
        stream.elements.push_back(e);
        offset += gpu::vertexElementSize(type);
    });
    return offset;
}

uint32_t meshVertexBytes(const MeshHeader& h)
{
    uint32_t bytes = 0;
    forEachMeshElement(h, [&](uint8_t type, uint8_t, uint8_t) { bytes += gpu::vertexElementSize(type); });
    return bytes;
}

const char* checkMeshFile(const char* bytes, size_t size, MeshFileLayout& layout)
{
    MeshHeader& h = layout.header;
    if (!bytes || size < sizeof(MeshHeader))
        return "shorter than its header";
    // The copy happens before the checks, so after a refusal the layout may hold a bad header; use
    // it only when the result is null.
    std::memcpy(&h, bytes, sizeof h);
    if (!isValidMeshHeader(h))
        return "not a version 4 mesh (magic or version)";
    if (h.indexSize != 2 && h.indexSize != 4)
        return "index size is neither 2 nor 4";
    // The element walk stops at 8 sets, so the stride test alone would accept a larger count.
    if (h.uvSetCount > kMeshMaxUvSets)
        return "more than 8 texture-coordinate sets";
    if (h.stride != meshVertexBytes(h))
        return "the stride does not match the vertex elements of the flags";
    if (h.vertexCount == 0 || h.indexCount == 0)
        return "no vertices or no indices";

    // With 2 subsets, 100 vertices of 32 bytes and 300 two-byte indices, the vertices start at
    // 152, the indices at 3352 and the end is 3952. In 32 bits a large count could wrap and pass
    // the length test.
    const uint64_t subsetsAt = sizeof(MeshHeader);
    const uint64_t verticesAt = subsetsAt + uint64_t(h.subsetCount) * sizeof(MeshSubset);
    const uint64_t indicesAt = verticesAt + uint64_t(h.vertexCount) * h.stride;
    const uint64_t endAt = indicesAt + uint64_t(h.indexCount) * h.indexSize;
    // Has to come before the loops below, which read at these offsets. Extra bytes after the last
    // index are accepted.
    if (endAt > size)
        return "shorter than its counts say";
    if (uint64_t(h.triangleCount) * 3 > h.indexCount)
        return "more triangles than its indices hold";
    for (uint32_t s = 0; s < h.subsetCount; ++s) {
        MeshSubset subset;
        std::memcpy(&subset, bytes + subsetsAt + uint64_t(s) * sizeof(MeshSubset), sizeof subset);
        // A subset starting at index 6 with 2 triangles needs at least 12 indices.
        if (uint64_t(subset.firstIndex) + uint64_t(subset.triangleCount) * 3 > h.indexCount)
            return "a subset reaches past the indices";
    }
    const bool inRange = h.indexSize == 2 ? indicesBelow<uint16_t>(bytes + indicesAt, h.indexCount, h.vertexCount)
                                          : indicesBelow<uint32_t>(bytes + indicesAt, h.indexCount, h.vertexCount);
    if (!inRange)
        return "an index names a vertex past the last";

    // The casts lose nothing, since each offset is at most endAt, which is at most size.
    layout.subsetsAt = size_t(subsetsAt);
    layout.verticesAt = size_t(verticesAt);
    layout.indicesAt = size_t(indicesAt);
    layout.endAt = size_t(endAt);
    return nullptr;
}

uint32_t appendTrianglePositions(const ArrayBuffer& vertices, const ArrayBuffer& indices, std::vector<Vector3>& out)
{
    const auto* vertexBytes = static_cast<const uint8_t*>(vertices.data());
    const auto* indexBytes = static_cast<const uint8_t*>(indices.data());
    const uint32_t vertexCount = vertices.count();
    const uint32_t stride = vertices.elementSize();
    const uint32_t indexSize = indices.elementSize();
    // Unusable streams also return 0, the same as a run that skipped nothing; the caller can tell
    // them apart only by whether the list grew.
    if (!vertexBytes || !indexBytes || stride < sizeof(Vector3) || (indexSize != 2 && indexSize != 4))
        return 0;
    // One or two indices left over at the end are ignored.
    const uint32_t triangles = indices.count() / 3;
    out.reserve(out.size() + size_t(triangles) * 3);
    uint32_t skipped = 0;
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t corner[3] = {readIndex(indexBytes, indexSize, 3 * t),
                                    readIndex(indexBytes, indexSize, 3 * t + 1),
                                    readIndex(indexBytes, indexSize, 3 * t + 2)};
        // Tested before a corner is added, so a bad triangle leaves no partial entry and the list
        // keeps growing in threes.
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) {
            ++skipped;
            continue;
        }
        for (uint32_t c : corner) {
            Vector3 p;
            std::memcpy(&p, vertexBytes + size_t(c) * stride, sizeof p);
            out.push_back(p);
        }
    }
    return skipped;
}

// The radius is half the scaled diagonal: corners (-1,-2,-2) and (1,2,2) at scale 1 give 3. A
// negative scale swaps corner components without changing the centre or the radius.
BoundingSphere computeBoundingSphere(const Box& box, const Vector3& scale)
{
    const Vector3 low(box.min.x * scale.x, box.min.y * scale.y, box.min.z * scale.z);
    const Vector3 high(box.max.x * scale.x, box.max.y * scale.y, box.max.z * scale.z);
    BoundingSphere sphere;
    sphere.center = (low + high) * 0.5f;
    sphere.radius = vec3Length(low - sphere.center);
    return sphere;
}
