// libFuzzer target for the ".mesh" reader: any bytes through the file check,
// then, for what it accepts, the streams a mesh points into the bytes, the
// triangle list and every subset's index range, exactly as the loader
// builds them. Nothing may read outside the input, and an accepted file
// must give every triangle (its indices were all checked).

#include "render/device/ArrayBuffer.h"
#include "render/device/MeshHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader works on the file's own buffer; give it an exact-size copy
    // so that AddressSanitizer sees every byte past the end.
    std::vector<char> file(data, data + size);
    MeshFileLayout layout;
    if (checkMeshFile(file.data(), file.size(), layout))
        return 0;
    const MeshHeader& h = layout.header;
    if (layout.endAt > size)
        __builtin_trap();

    ArrayBufferGeneric vertices(file.data() + layout.verticesAt, h.stride, h.vertexCount, kArrayKindVertex,
                                h.triangleCount);
    if (buildMeshDeclaration(vertices, h) != h.stride)
        __builtin_trap();
    ArrayBufferGeneric indices(file.data() + layout.indicesAt, h.indexSize, h.indexCount, kArrayKindIndex,
                               h.triangleCount);
    std::vector<Vector3> triangles;
    if (appendTrianglePositions(vertices, indices, triangles) != 0)
        __builtin_trap();
    if (triangles.size() != size_t(h.indexCount / 3) * 3)
        __builtin_trap();

    // Every subset's range lies inside the indices the draw would read.
    for (uint32_t s = 0; s < h.subsetCount; ++s) {
        MeshSubset subset;
        std::memcpy(&subset, file.data() + layout.subsetsAt + size_t(s) * sizeof subset, sizeof subset);
        const uint64_t end = uint64_t(subset.firstIndex) + uint64_t(subset.triangleCount) * 3;
        if (end > h.indexCount)
            __builtin_trap();
        volatile char last = file[layout.indicesAt + size_t(end ? end - 1 : 0) * h.indexSize];
        (void)last;
    }
    return 0;
}
