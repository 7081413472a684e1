#pragma once
// Static props for the batching tests: a box mesh with real vertex and index
// streams (so it uploads, instances and draws on the recording device), props
// of it standing where the test puts them, and the shared frustum aimed at
// the origin.

#include "FrameFixture.h"
#include "tests/support/BoxMesh.h"

#include "platform/gpu/NullDevice.h"
#include "render/frame/Frustum.h"
#include "render/frame/StaticBatch.h"

#include <deque>

namespace batchtest {

using namespace frametest;

using testsupport::BoxMesh;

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
