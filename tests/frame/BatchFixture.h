#pragma once
// Static props for the batching tests: a box mesh with real vertex and index
// streams (so it uploads, instances and draws on the recording device), props
// of it standing where the test puts them, and the shared frustum aimed at
// the origin.

#include "FrameFixture.h"

#include "platform/gpu/NullDevice.h"
#include "render/frame/Frustum.h"
#include "render/frame/StaticBatch.h"

#include <deque>

namespace batchtest {

using namespace frametest;

// A box of eight corners and twelve triangles (position only), split into
// `subsets` equal index ranges.
class BoxMesh : public Mesh {
public:
    explicit BoxMesh(const std::string& name, uint32_t subsets = 1, Box box = {{-1, -1, -1}, {1, 1, 1}})
        : Mesh(name + ".mesh")
    {
        setName(name);
        for (int c = 0; c < 8; ++c)
            positions_.push_back({(c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y,
                                  (c & 4) ? box.max.z : box.min.z});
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

class BatchTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        addDemoEffects();
        device = static_cast<gpu::NullDevice*>(context.getDevice());
        rock = mesh("rock");
        stone = makeMaterial();
        // Looking down -z from (0, 0, 50): x and y within about +-50 at the origin are in view.
        Frustum& frustum = Frustum::getInstance();
        frustum.setProjection(kPi / 2, 1.0f, 0.1f, 1000.0f);
        frustum.setView({0, 0, 50}, {0, 0, 0}, {0, 1, 0});
    }
    void TearDown() override
    {
        Frustum::getInstance().reset();
        FrameTest::TearDown();
    }

    BoxMesh* mesh(const std::string& name, uint32_t subsets = 1, Box box = {{-1, -1, -1}, {1, 1, 1}})
    {
        meshes_.push_back(std::make_unique<BoxMesh>(name, subsets, box));
        return meshes_.back().get();
    }
    // A prop of the mesh with one slot of the material per subset, standing
    // at the matrix; ready (its mesh uploaded and its sphere made).
    RenderObject* prop(Mesh* m, Material* material, const Matrix& at = Matrix())
    {
        matrices_.push_back(at);
        auto r = std::make_unique<RenderObject>();
        r->setMesh(m);
        r->setWorldMatrix(&matrices_.back());
        for (uint32_t i = 0; i < m->getSubsetCount(); ++i)
            r->setMaterial(RenderObject::kDefaultShaderName, "", material, i, "");
        EXPECT_TRUE(r->isReady(&context));
        props_.push_back(std::move(r));
        return props_.back().get();
    }
    RenderObject* rockAt(float x, float y = 0, float z = 0) { return prop(rock, stone, matrixTranslation(x, y, z)); }
    std::vector<RenderObject*> rocks(int n, float spacing = 4)
    {
        std::vector<RenderObject*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(rockAt(spacing * float(i)));
        return out;
    }
    // Moves a prop: its matrix is the test's.
    static void place(RenderObject* r, const Matrix& at) { *const_cast<Matrix*>(r->getWorldMatrix()) = at; }

    std::vector<gpu::NullCall> draws() const
    {
        std::vector<gpu::NullCall> out;
        for (const gpu::NullCall& c : device->calls())
            if (c.op == gpu::NullOp::DrawIndexed)
                out.push_back(c);
        return out;
    }
    // Binds and draws the mesh's first subset as the frame would, then
    // answers the draws recorded.
    std::vector<gpu::NullCall> drawFirstSubset(Mesh* m)
    {
        device->clearCalls();
        m->bind(&context);
        m->drawSubset(0, &context);
        m->resetStreamFrequencies(&context);
        return draws();
    }

    gpu::NullDevice* device = nullptr;
    BoxMesh* rock = nullptr;
    Material* stone = nullptr;

private:
    std::vector<std::unique_ptr<BoxMesh>> meshes_;
    std::deque<Matrix> matrices_; // never moves, the records point here
    std::vector<std::unique_ptr<RenderObject>> props_;
};

} // namespace batchtest
