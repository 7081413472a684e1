#pragma once
// A mesh built in memory with real vertex and index streams, so that it
// uploads, instances and draws on any device: a box of position-only
// vertices around the origin. For the tests and benchmarks of what draws
// meshes.

#include "engine/util/MathHelpers.h"
#include "render/device/Mesh.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A box of eight corners and twelve triangles (position only), split into
// `subsets` equal index ranges.
class BoxMesh : public Mesh {
public:
    explicit BoxMesh(const std::string& name, uint32_t subsets = 1, Box box = {{-1, -1, -1}, {1, 1, 1}})
        : Mesh(name + ".mesh")
    {
        setName(name);
        for (int c = 0; c < 8; ++c)
            positions_.push_back(
                {(c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y, (c & 4) ? box.max.z : box.min.z});
        // Each face as two triangles, counter-clockwise seen from outside.
        indices_ = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                    2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
        auto vertices = std::make_unique<ArrayBufferGeneric>(positions_.data(), 12, 8, kArrayKindVertex, 12);
        gpu::VertexElement position;
        position.type = gpu::decltype_::kFloat3;
        position.usage = gpu::usage::kPosition;
        vertices->elements = {position};
        addVertexStream(kVertexStream, std::move(vertices));
        setIndexStream(std::make_unique<ArrayBufferGeneric>(indices_.data(), 2, 36, kArrayKindIndex, 12));
        MeshHeader h;
        h.vertexCount = 8;
        h.stride = 12;
        h.triangleCount = 12;
        h.indexCount = 36;
        h.indexSize = 2;
        h.uvSetCount = 1;
        h.subsetCount = subsets;
        for (int i = 0; i < 3; ++i) {
            h.boxMin[i] = box.min[i];
            h.boxMax[i] = box.max[i];
        }
        setHeader(h);
        const uint32_t per = 12 / subsets;
        for (uint32_t s = 0; s < subsets; ++s)
            table_.push_back({s * per * 3, per, {}});
        setSubsets(table_.data(), subsets);
        setLoaded();
    }

private:
    std::vector<Vector3> positions_;
    std::vector<uint16_t> indices_;
    std::vector<MeshSubset> table_;
};

} // namespace testsupport
