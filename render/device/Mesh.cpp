#include "render/device/Mesh.h"

#include "platform/core/Log.h"

#include <cstring>

namespace {
// Texture-coordinate sets a vertex may carry.
constexpr uint32_t kMaxUvSets = 8;
} // namespace

void Mesh::setLoaded()
{
    loaded = true;
    sendLatchedEvent(kEventLoaded);
}

bool Mesh::upload(ContextRender* /*context*/)
{
    if (!loaded)
        return false;
    uploaded = true;
    return true;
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
    if (needed > file->getSize() || h.indexCount == 0 || h.vertexCount == 0 || h.uvSetCount > kMaxUvSets)
        return false;
    // The elements the flags select must fit in a vertex, or the device
    // would read past the last one.
    auto vertexStream = std::make_unique<ArrayBufferGeneric>(nullptr, h.stride, h.vertexCount, kArrayKindVertex, h.triangleCount);
    if (buildMeshDeclaration(*vertexStream, h) > h.stride)
        return false;

    header = h;
    char* base = file->getData();
    subsets = base + sizeof(MeshHeader);
    subsetCount = h.subsetCount;
    char* vertexBytesAt = base + sizeof(MeshHeader) + subsetBytes;
    char* indexBytesAt = vertexBytesAt + vertexBytes;
    vertices = vertexBytesAt;
    indices = indexBytesAt;
    auto placed = std::make_unique<ArrayBufferGeneric>(vertexBytesAt, h.stride, h.vertexCount, kArrayKindVertex, h.triangleCount);
    placed->elements = vertexStream->elements;
    addVertexStream(kVertexStream, std::move(placed));
    indexStream = std::make_unique<ArrayBufferGeneric>(indexBytesAt, meshIndexBytes(h), h.indexCount, kArrayKindIndex, h.triangleCount);
    fileBuffer = std::move(file);
    return true;
}

void Mesh::addVertexStream(const std::string& streamName, std::unique_ptr<ArrayBuffer> stream)
{
    if (stream)
        streams.try_emplace(streamName, std::move(stream));
}

ArrayBuffer* Mesh::getVertexStream(const std::string& streamName) const
{
    if (!loaded)
        return nullptr;
    auto it = streams.find(streamName);
    return it == streams.end() ? nullptr : it->second.get();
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
