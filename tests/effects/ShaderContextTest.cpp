// The default compile/create path through a real ContextRender on the null
// device: variants live on the context's device, texture parameters take the
// device textures of InterfaceTexture objects, and a released device leaves
// the variants harmless.

#include "engine/loading/FileBuffer.h"
#include "platform/core/FileSystem.h"
#include "platform/gpu/NullDevice.h"
#include "platform/gpu/effect/Effect.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/RenderToTexture.h"
#include "render/device/Shader.h"
#include "render/device/ShaderParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <unistd.h>

namespace {

// One technique with one pass, so a variant needs exactly one program, and its only texture takes
// the first unit.
const char* const kSource = R"FX(
float4x4 viewProjection;
texture2D diffuseTexture;
vertex vs { in vec3 p : POSITION; void main() { gl_Position = viewProjection * vec4(p, 1); } }
fragment fs { out vec4 c : COLOR0; void main() { c = texture(diffuseTexture, vec2(0.5)); } }
technique basicTechnique { pass { vertex = vs; fragment = fs; } }
)FX";

class ShaderContext : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Together with the process id this gives each test its own folder, so files written
        // beside the effect by one test are not seen by another.
        static std::atomic<int> counter{0};
        dir = std::filesystem::path(::testing::TempDir()) /
              ("nimbrels_shaderctx_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        std::string path = (dir / "basic.fx").string();
        ASSERT_TRUE(platform::writeFileAtomic(path, kSource));
        auto source = std::make_unique<FileBuffer>(path, true);
        ASSERT_TRUE(source->load());
        shader.setSource(std::move(source));
        // Registers the use name of basicTechnique, the technique both tests ask for.
        shader.addUseMap("USE_BASICTECHNIQUE");
        // No load task runs in this fixture, so the source is loaded by hand and the shader is
        // marked as loaded here, after the source is in place.
        shader.setLoaded();
        std::string error;
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, 16, 16, false}, gpu::Backend::Null, &error))
            << error;
    }
    // Runs before the members are destroyed, so the files are already gone when the shader is.
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    // Declared before context and so destroyed after it. The shader's variants therefore outlive
    // the device in every test here, and their cleanup has to cope with that.
    Shader shader;
    ContextRender context;
};

TEST_F(ShaderContext, VariantsAreMadeOnTheContextsDeviceAndBindTextures)
{
    InstanceShader* variant = nullptr;
    ASSERT_TRUE(shader.getInstanceShader(&context, variant, "basicTechnique"));
    ASSERT_NE(variant, nullptr);
    // The cast holds because SetUp asked for Backend::Null.
    auto* device = static_cast<gpu::NullDevice*>(context.getDevice());
    EXPECT_EQ(device->livePrograms(), 1u);

    RenderToTexture target;
    ASSERT_TRUE(target.create(&context, 8, 8, gpu::Format::A8R8G8B8, gpu::Format::Unknown, false));
    ASSERT_TRUE(target.getTexture());
    Matrix identity;
    // The list holds plain pointers to target and identity, so both must stay alive until
    // applyShaderParameters has read them.
    std::vector<ShaderParameter> list = {{kShaderParamTexture, &target, "diffuseTexture"},
                                         {kShaderParamMatrix, &identity, "viewProjection"}};
    // No pass is open yet, so the values are only stored in the effect; the texture reaches the
    // device at beginPass below.
    applyShaderParameters(list, variant);
    gpu::Effect* effect = variant->getEffect();
    EXPECT_EQ(effect->getTexture(effect->findParameter("diffuseTexture")), target.getTexture());
    unsigned passes = 0;
    ASSERT_TRUE(variant->begin(&passes));
    ASSERT_TRUE(variant->beginPass(0));
    EXPECT_EQ(device->callsOf(gpu::NullOp::SetTexture).back().id, target.getTexture().id);
    // A pass is open, so the change goes to the device at once and the last SetTexture call is
    // this one.
    variant->setTexture("diffuseTexture", nullptr); // no texture binds none
    EXPECT_EQ(device->callsOf(gpu::NullOp::SetTexture).back().id, 0u);
    variant->endPass();
    variant->end();
}

TEST_F(ShaderContext, AReleasedDeviceLeavesVariantsHarmless)
{
    InstanceShader* variant = nullptr;
    ASSERT_TRUE(shader.getInstanceShader(&context, variant, "basicTechnique"));
    ASSERT_NE(variant, nullptr);
    // The variant was made while the device existed, so it still holds programs that went with it.
    context.release();
    unsigned passes = 0;
    EXPECT_FALSE(variant->begin(&passes));
    variant->setFloat("viewProjection", 1.0f);
    // Called although begin failed, which a caller that doesn't check the result would also do.
    variant->end();
    // The shader (and its variant) die after the device, touching nothing.
}

} // namespace
