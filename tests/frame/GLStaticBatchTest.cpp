// A static batch on the OpenGL device (SDL offscreen + Mesa): its instance
// stream, read as the effects read it (matrix rows in texture coordinates 4
// to 7, alpha in 8), draws exactly the pixels of its members drawn one by one.

#include "BatchFixture.h"

#include "platform/gpu/Device.h"
#include "tests/support/GLDrawTest.h"

#include <functional>

using namespace gpu;
using namespace batchtest;

namespace {

constexpr uint32_t kSize = 96;
constexpr uint32_t kClear = testsupport::GLDrawTest::kClearColour;

// Row vectors: p * M is p.x * row0 + p.y * row1 + p.z * row2 + row3.
const char* kInstancedVS = R"(#version 450 core
in vec3 position;
in vec4 row0;
in vec4 row1;
in vec4 row2;
in vec4 row3;
in float alpha;
out float shade;
void main()
{
    vec3 p = (position.x * row0 + position.y * row1 + position.z * row2 + row3).xyz;
    gl_Position = vec4(p.xy * 0.1, 0.5 - p.z * 0.01, 1.0);
    shade = alpha;
}
)";
const char* kSingleVS = R"(#version 450 core
in vec3 position;
uniform vec4 rows[4];
uniform float alpha;
out float shade;
void main()
{
    vec3 p = (position.x * rows[0] + position.y * rows[1] + position.z * rows[2] + rows[3]).xyz;
    gl_Position = vec4(p.xy * 0.1, 0.5 - p.z * 0.01, 1.0);
    shade = alpha;
}
)";
const char* kShadeFS = R"(#version 450 core
in float shade;
out vec4 color;
void main() { color = vec4(shade, 0.5, 1.0 - shade, 1.0); }
)";

class GLStaticBatchTest : public testsupport::GLDrawTest {
protected:
    GLStaticBatchTest() : GLDrawTest(kSize) { }
    gpu::ProgramHandle program(const char* vs, std::vector<ProgramDesc::Input> inputs)
    {
        return GLDrawTest::program(vs, kShadeFS, std::move(inputs));
    }
};

TEST_F(GLStaticBatchTest, ABatchOfPropsDrawsTheSamePixelsAsEachPropDrawnAlone)
{
    BoxMesh crate("crate", 2);
    ASSERT_TRUE(crate.upload(&context));
    // Six crates across the view, turned, scaled and faded differently.
    constexpr int kProps = 6;
    Matrix places[kProps];
    RenderObject props[kProps];
    std::vector<RenderObject*> records;
    for (int i = 0; i < kProps; ++i) {
        const float x = -6.0f + 4.0f * float(i % 3), y = i < 3 ? -3.0f : 3.0f;
        places[i] = matrixMultiply(matrixMultiply(matrixScaling(1.0f, 0.5f + 0.2f * float(i), 1.0f),
                                                  matrixRotationYawPitchRoll(0.3f * float(i), 0.2f, 0.4f * float(i))),
                                   matrixTranslation(x, y, 0));
        props[i].setMesh(&crate);
        props[i].setWorldMatrix(&places[i]);
        props[i].setMaterialSlot(0, nullptr, nullptr, "t");
        props[i].setMaterialSlot(1, nullptr, nullptr, "t");
        props[i].setAlpha(i == 0 ? -1.0f : 0.15f * float(i));
        records.push_back(&props[i]);
    }
    // Any override puts the props in the "alpha" group; the first is put
    // back to none after batching, to see it drawn opaque.
    props[0].setAlpha(0.9f);
    std::vector<std::unique_ptr<StaticBatch>> batches;
    StaticBatch::buildBatches(&context, records, batches, false);
    ASSERT_EQ(batches.size(), 1u);
    props[0].setAlpha(-1.0f);
    StaticBatch& batch = *batches[0];
    batch.update(&context, true);
    ASSERT_EQ(batch.getVisibleCount(), uint32_t(kProps));

    const ProgramHandle instanced = program(kInstancedVS, {{"position", usage::kPosition, 0},
                                                           {"row0", usage::kTexCoord, 4},
                                                           {"row1", usage::kTexCoord, 5},
                                                           {"row2", usage::kTexCoord, 6},
                                                           {"row3", usage::kTexCoord, 7},
                                                           {"alpha", usage::kTexCoord, 8}});
    const ProgramHandle single = program(kSingleVS, {{"position", usage::kPosition, 0}});
    MeshDoubleBufferInstance* mesh = batch.getInstanceMesh();
    const auto drawTogether = [&] {
        return drawn([&] {
            device->setProgram(instanced);
            mesh->drawAllSubsets(&context);
            mesh->resetStreamFrequencies(&context);
        });
    };
    // The visible crates, each with its matrix and alpha.
    const auto drawAlone = [&] {
        return drawn([&] {
            device->setProgram(single);
            const int rows = device->uniformLocation(single, "rows");
            const int alpha = device->uniformLocation(single, "alpha");
            for (const RenderObject& p : props) {
                if (!p.isVisible())
                    continue;
                device->setUniform(single, rows, UniformType::Vec4, 4, p.getWorldMatrix()->data());
                const float a = p.getAlpha() < 0 ? 1.0f : p.getAlpha();
                device->setUniform(single, alpha, UniformType::Float, 1, &a);
                crate.drawAllSubsets(&context);
            }
        });
    };
    const std::vector<uint32_t> together = drawTogether();
    const std::vector<uint32_t> alone = drawAlone();
    ASSERT_EQ(together.size(), size_t(kSize * kSize));
    ASSERT_EQ(alone.size(), together.size());
    size_t lit = 0, differing = 0;
    for (size_t i = 0; i < alone.size(); ++i) {
        lit += alone[i] != kClear;
        differing += alone[i] != together[i];
    }
    EXPECT_GT(lit, size_t(kSize * kSize / 20)) << "the crates are in view";
    EXPECT_EQ(differing, 0u);
    // The first crate, drawn opaque: full red at its centre (x -6, y -3).
    const uint32_t centre =
        together[size_t(kSize / 2 + 0.3f * kSize / 2) * kSize + size_t(kSize / 2 - 0.6f * kSize / 2)];
    EXPECT_EQ((centre >> 16) & 0xFF, 0xFFu);

    // Two crates hidden: the others' pixels stay, theirs go.
    props[1].setVisible(false);
    props[4].setVisible(false);
    batch.update(&context, true);
    const std::vector<uint32_t> fewer = drawTogether();
    const std::vector<uint32_t> fewerAlone = drawAlone();
    EXPECT_EQ(fewer, fewerAlone);
    EXPECT_NE(fewer, together);
    device->releaseProgram(instanced);
    device->releaseProgram(single);
}

} // namespace
