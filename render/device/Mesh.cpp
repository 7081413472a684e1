#include "render/device/Mesh.h"

#include "platform/core/Log.h"

#include <cstring>

void Mesh::setLoaded()
{
    loaded = true;
    sendLatchedEvent(kEventLoaded);
}

bool Mesh::readFile(std::unique_ptr<FileBuffer> file)
{
    if (!file || file->getSize() < sizeof(MeshHeader))
        return false;
    MeshHeader h;
    std::memcpy(&h, file->getData(), sizeof h);
    if (!isValidMeshHeader(h))
        return false;
    // Every count is checked against the file length in 64 bits.
    const uint64_t subsetBytes = uint64_t(h.subsetCount) * sizeof(MeshSubset);
    const uint64_t vertexBytes = uint64_t(h.vertexCount) * h.stride;
    const uint64_t indexBytes = uint64_t(h.indexCount) * meshIndexBytes(h);
    const uint64_t needed = sizeof(MeshHeader) + subsetBytes + vertexBytes + indexBytes;
    if (needed > file->getSize() || h.indexCount == 0 || h.vertexCount == 0 || h.stride < sizeof(Vector3))
        return false;
    header = h;
    const char* base = file->getData();
    subsets = base + sizeof(MeshHeader);
    subsetCount = h.subsetCount;
    vertices = subsets + subsetBytes;
    indices = vertices + vertexBytes;
    fileBuffer = std::move(file);
    return true;
}

MeshSubset Mesh::getSubset(uint32_t i) const
{
    MeshSubset s;
    if (subsets && i < subsetCount)
        std::memcpy(&s, subsets + size_t(i) * sizeof(MeshSubset), sizeof s);
    return s;
}

uint32_t Mesh::getIndex(uint32_t i) const
{
    if (!indices || i >= header.indexCount)
        return 0;
    if (meshIndexBytes(header) == 2) {
        uint16_t v;
        std::memcpy(&v, indices + size_t(i) * 2, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, indices + size_t(i) * 4, 4);
    return v;
}

void Mesh::buildTriangleList()
{
    if (!trianglePositions.empty() || !indices || !vertices)
        return;
    const uint32_t triangles = header.indexCount / 3;
    trianglePositions.reserve(size_t(triangles) * 3);
    uint32_t skipped = 0;
    for (uint32_t t = 0; t < triangles; ++t) {
        uint32_t corner[3] = {getIndex(3 * t), getIndex(3 * t + 1), getIndex(3 * t + 2)};
        if (corner[0] >= header.vertexCount || corner[1] >= header.vertexCount || corner[2] >= header.vertexCount) {
            ++skipped;
            continue;
        }
        for (uint32_t c : corner) {
            Vector3 p;
            std::memcpy(&p, vertices + size_t(c) * header.stride, sizeof p);
            trianglePositions.push_back(p);
        }
    }
    if (skipped)
        debugLog("ERROR Mesh::buildTriangleList -> %s: %u triangles index past the vertices", path.c_str(), skipped);
}
