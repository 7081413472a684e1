// Meshes on the OpenGL device (SDL offscreen + Mesa): generated demo meshes
// drawn whole, by subset and instanced, checked by their pixels.

#include "engine/loading/FileBuffer.h"
#include "platform/gpu/Device.h"
#include "render/device/ContextRender.h"
#include "render/device/Mesh.h"
#include "render/device/MeshDoubleBufferInstance.h"
#include "render/device/RenderToTexture.h"
#include "tests/support/GLDrawTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <cstring>
#include <functional>

using namespace gpu;

namespace {

constexpr uint32_t kSize = 64;
constexpr uint32_t kClear = 0xFF000000u;

// Object space straight to clip space, depth 0 at z = +0.5; the colour shows
// the normal, so a face drawn from behind shows the wrong one.
const char* kNormalVS = R"(#version 450 core
in vec3 position;
in vec3 normal;
out vec3 n;
void main() { gl_Position = vec4(position.xy, 0.5 - position.z, 1.0); n = normal; }
)";
const char* kNormalFS = R"(#version 450 core
in vec3 n;
out vec4 color;
void main() { color = vec4(n * 0.5 + 0.5, 1.0); }
)";
// Instances: the quad shrunk and moved by its instance's offset.
const char* kInstanceVS = R"(#version 450 core
in vec3 position;
in vec2 offset;
void main() { gl_Position = vec4(position.xy * 0.2 + offset, 0.5, 1.0); }
)";
const char* kWhiteFS = R"(#version 450 core
out vec4 color;
void main() { color = vec4(1.0); }
)";

class GLMeshTest : public testsupport::GLDrawTest {
protected:
    GLMeshTest() : GLDrawTest(kSize) { }

    std::unique_ptr<Mesh> demoMesh(const char* name)
    {
        auto mesh = std::make_unique<Mesh>(name);
        auto file = std::make_unique<FileBuffer>(std::string(NIMBRELS_GAME_DIR) + "/data/meshes/" + name);
        EXPECT_TRUE(file->load()) << name;
        EXPECT_TRUE(mesh->readFile(std::move(file))) << name;
        mesh->setLoaded();
        return mesh;
    }
};

// ARGB of a normal as the shader shows it.
uint32_t normalColour(float x, float y, float z)
{
    auto channel = [](float v) { return uint32_t(std::lround((v * 0.5f + 0.5f) * 255.0f)); };
    return 0xFF000000u | channel(x) << 16 | channel(y) << 8 | channel(z);
}

bool near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 2)
            return false;
    return true;
}

TEST_F(GLMeshTest, AGeneratedBoxCoversItsSquareFrontFaceFirst)
{
    device->setProgram(
        program(kNormalVS, kNormalFS, {{"position", usage::kPosition, 0}, {"normal", usage::kNormal, 0}}));
    const uint32_t front = normalColour(0, 0, 1);
    for (const char* name : {"caja.mesh", "caja2.mesh"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<Mesh> box = demoMesh(name);
        ASSERT_TRUE(box->upload(&context));
        const std::vector<uint32_t> pixels = drawn([&] { box->drawAllSubsets(&context); });
        ASSERT_EQ(pixels.size(), kSize * kSize);
        // The unit box spans the middle half of the target: pixels 16 to 47.
        int inside = 0, outside = 0, wrong = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const uint32_t p = pixels[y * kSize + x];
                const bool in = x >= 16 && x < 48 && y >= 16 && y < 48;
                if (in && near(p, front))
                    ++inside;
                else if (!in && p == kClear)
                    ++outside;
                else
                    ++wrong;
            }
        EXPECT_EQ(inside, 32 * 32) << "the front face, counter-clockwise, survives the default culling";
        EXPECT_EQ(outside, int(kSize * kSize) - 32 * 32);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GLMeshTest, AnInstancedQuadDrawsOneCopyPerInstanceFromTheBufferJustFilled)
{
    // The particle quad of the demo, shared by an instanced mesh.
    std::unique_ptr<Mesh> quad = demoMesh("particula.mesh");
    MeshDoubleBufferInstance instanced;
    instanced.addVertexStream(Mesh::kVertexStream, quad->getVertexStream(Mesh::kVertexStream)->clone());
    instanced.setIndexStream(quad->getIndexStream()->clone());
    const MeshSubset whole = quad->getSubset(0);
    instanced.setSubsets(&whole, 1);

    constexpr uint32_t kInstances = 4;
    float offsets[kInstances][2];
    auto stream = std::make_unique<ArrayBufferGeneric>(offsets, 8, kInstances, kArrayKindVertex, 0);
    stream->elements.push_back({0, 0, decltype_::kFloat2, 0, usage::kTexCoord, 4});
    stream->frequency = kStreamInstanceData | 1;
    instanced.setInstanceBuffer(std::move(stream));
    instanced.setLoaded();
    ASSERT_TRUE(instanced.upload(&context));
    device->setProgram(
        program(kInstanceVS, kWhiteFS, {{"position", usage::kPosition, 0}, {"offset", usage::kTexCoord, 4}}));

    auto runsOnMiddleRow = [&](uint32_t count) {
        const std::vector<uint32_t> pixels = drawn([&] {
            instanced.fillInstances(count, sizeof offsets[0]);
            instanced.drawAllSubsets(&context);
            instanced.resetStreamFrequencies(&context);
        });
        uint32_t runs = 0;
        bool lit = false;
        for (uint32_t x = 0; x < kSize; ++x) {
            const bool on = pixels[(kSize / 2) * kSize + x] != kClear;
            runs += on && !lit;
            lit = on;
        }
        return runs;
    };
    for (uint32_t i = 0; i < kInstances; ++i) {
        offsets[i][0] = -0.6f + 0.4f * float(i);
        offsets[i][1] = 0.0f;
    }
    EXPECT_EQ(runsOnMiddleRow(kInstances), kInstances);
    EXPECT_TRUE(instanced.isUsingFirst()) << "the first fill went to the first buffer";
    // The next frame fills the other buffer with two instances moved off the row.
    offsets[0][1] = 0.8f;
    EXPECT_EQ(runsOnMiddleRow(3), 2u);
    EXPECT_FALSE(instanced.isUsingFirst());
    // The flip back: four again.
    offsets[0][1] = 0.0f;
    EXPECT_EQ(runsOnMiddleRow(kInstances), kInstances);

    // After the reset a plain mesh draws once again.
    std::unique_ptr<Mesh> plain = demoMesh("particula.mesh");
    ASSERT_TRUE(plain->upload(&context));
    device->setProgram(
        program(kNormalVS, kNormalFS, {{"position", usage::kPosition, 0}, {"normal", usage::kNormal, 0}}));
    const std::vector<uint32_t> pixels = drawn([&] { plain->drawAllSubsets(&context); });
    EXPECT_TRUE(near(pixels[(kSize / 2) * kSize + kSize / 2], normalColour(0, 0, 1)));
}

} // namespace
