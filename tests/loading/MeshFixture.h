#pragma once
// Builds ".mesh" and cinematic track files in memory for the loading tests.

#include "render/device/MeshHeader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace loadingtest {

template <class T> void append(std::vector<char>& out, const T& value)
{
    const char* p = reinterpret_cast<const char*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// A quad of two triangles: 4 vertices of position only (stride 12), 16-bit
// indices 0 1 2 and 0 2 3, one subset.
inline std::vector<char> quadMesh(uint32_t version = kMeshVersion, uint16_t lastIndex = 3)
{
    MeshHeader h;
    h.magic = h.magic2 = kMeshMagic;
    h.version = version;
    h.vertexCount = 4;
    h.stride = 12;
    h.triangleCount = 2;
    h.indexCount = 6;
    h.indexSize = 2;
    h.subsetCount = 1;
    for (int i = 0; i < 3; ++i) {
        h.boxMin[i] = 0;
        h.boxMax[i] = 1;
    }
    std::vector<char> out;
    append(out, h);
    MeshSubset s;
    s.triangleCount = 2;
    append(out, s);
    const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const auto& c : corners)
        append(out, c);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, lastIndex};
    append(out, indices);
    return out;
}

// A track of one node per name, two keys each, length 2 s.
inline std::vector<char> track(const std::vector<std::string>& names, uint32_t tag = 0x66334422)
{
    std::vector<char> out(8, 0);
    append(out, uint32_t(names.size()));
    append(out, uint32_t(2));
    append(out, 2.0f);
    append(out, tag);
    for (size_t n = 0; n < names.size(); ++n) {
        const float positions[2][3] = {{float(n), 0, 0}, {float(n), 1, 0}};
        const float rotations[2][4] = {{0, 0, 0, 1}, {0, 1, 0, 0}};
        append(out, positions);
        append(out, rotations);
        out.insert(out.end(), names[n].begin(), names[n].end());
        out.push_back(0);
        append(out, uint32_t(0));
    }
    return out;
}

} // namespace loadingtest
