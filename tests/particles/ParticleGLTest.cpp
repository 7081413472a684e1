// Particle batches on the OpenGL device (SDL offscreen + Mesa): an instanced
// type drawn through the batch renderer, checked by its pixels, and the
// demo's particle effects built on the real driver.

#include "ParticleTestSupport.h"

#include "engine/loading/FileBuffer.h"
#include "engine/loading/TaskQueue.h"
#include "particles/ParticleRenderManager.h"
#include "platform/core/FileSystem.h"
#include "platform/gpu/Device.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/RenderToTexture.h"
#include "render/device/Shader.h"
#include "resources/LoadManager.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace particletest;

namespace {

// A small square target keeps the software rendering quick and gives 32 as the index of the middle
// row.
constexpr uint32_t kSize = 64;
// Opaque black as packed ARGB. The pixel loop takes each pixel that differs from this value as
// drawn, so a blob must not have this colour.
constexpr uint32_t kClear = 0xFF000000u;

// Camera-facing squares of the record's size and colour; clip space is the
// world here (identity view and projection).
const char* const kBlobEffect = R"FX(
float4x4 viewProjection;
float3 cameraLeft;
float3 cameraUp;
vertex vs {
    in vec3 corner : POSITION;
    in vec3 centre : POSITION1;
    in vec4 sizeRotationFrame : TEXCOORD5;
    in vec4 colour : COLOR0;
    out vec4 vColour;
    void main()
    {
        vec3 p = centre + (corner.x * cameraLeft + corner.y * cameraUp) * sizeRotationFrame.x;
        vColour = colour;
        gl_Position = viewProjection * vec4(p, 1.0);
    }
}
fragment fs { in vec4 vColour; out vec4 c : COLOR0; void main() { c = vColour; } }
technique blobs { pass { vertex = vs; fragment = fs; cull = none; depthTest = false; depthWrite = false; } }
)FX";

// Runs the same singleton renderer as the null device tests, but with a real driver behind it. The
// render target takes the place of a window, so the result can be read back as pixels.
class ParticleGLTest : public CleanRegistry {
protected:
    void SetUp() override
    {
        CleanRegistry::SetUp();
        // Tells Mesa's software rasteriser to work without extra threads. It has to be set before
        // the device starts the driver, and the final 0 leaves a value from the environment
        // untouched.
        setenv("LP_NUM_THREADS", "0", 0);
        std::string error;
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, kSize, kSize, false}, gpu::Backend::GL, &error))
            << error;
        // Depth and stencil come with the colour surface because the test clears all three
        // together.
        ASSERT_TRUE(target.create(&context, kSize, kSize, gpu::Format::A8R8G8B8, gpu::Format::D24S8, false));
        renderer.forgetTypes();
        renderer.setLoadManager(&cache);
    }
    void TearDown() override
    {
        // Emitters give their blocks back to a type's pool when they die, so they go while the
        // types still exist.
        emitters.clear();
        renderer.forgetTypes();
        // The effect cache ends with this fixture, and the singleton must not keep its address.
        renderer.setLoadManager(nullptr);
        CleanRegistry::TearDown();
    }

    // Takes a full path, since one test writes its effect into the temporary folder and the other
    // copies effects there first.
    Shader* effect(const std::string& name, const std::filesystem::path& path, std::vector<std::string> useMaps)
    {
        Shader* s = cache.getShader(nullptr, name, path.string());
        auto bytes = std::make_unique<FileBuffer>(path.string(), true);
        EXPECT_TRUE(bytes->load()) << path;
        s->setSource(std::move(bytes));
        for (const std::string& m : useMaps)
            s->addUseMap(m);
        // Marks the shader ready once its source and use maps are set.
        s->setLoaded();
        return s;
    }

    testsupport::TempFolder folder{"particle_gl"};
    ContextRender context;
    // Declared after the context, so its surfaces are destroyed while the device still exists.
    RenderToTexture target;
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    ParticleRenderManager& renderer = *ParticleRenderManager::getInstance();
    std::vector<std::unique_ptr<HoldingEmitter>> emitters;
};

} // namespace

TEST_F(ParticleGLTest, ThreeRecordsOfAnInstancedTypeDrawThreeBlobs)
{
    ASSERT_TRUE(platform::writeFileAtomic((folder.path() / "blobs.fx").string(), kBlobEffect));
    // The name given here is just the mesh's name in the style of the game data; the bytes come
    // from the file opened on the next line.
    Mesh quad(".\\data\\meshes\\particula.mesh");
    auto file = std::make_unique<FileBuffer>(std::string(NIMBRELS_GAME_DIR) + "/data/meshes/particula.mesh");
    ASSERT_TRUE(file->load());
    ASSERT_TRUE(quad.readFile(std::move(file)));
    quad.setLoaded();
    Material plain("", "");

    // Capacity 8 with 3 records in use: were the whole pool drawn, the five default records would
    // be drawn as well.
    ParticleTypeSettings s = settingsWithCapacity(8);
    s.mesh = &quad;
    // USE_BLOBS is the use map that belongs to technique blobs; the effect file has to be on disk
    // before this call reads it.
    s.shader = effect("blobs", folder.path() / "blobs.fx", {"USE_BLOBS"});
    s.material = &plain;
    s.technique = "blobs";
    auto owned = std::make_unique<BasicParticleType>(s);
    BasicParticleType* type = owned.get();
    particles.addType(std::move(owned), "blobs");
    renderer.buildPendingTypes(&context);
    // Stops here when the driver refused the effect, which is easier to understand than a missing
    // blob in the pixel check.
    ASSERT_EQ(renderer.getNormal().size(), 1u);

    emitters.push_back(std::make_unique<HoldingEmitter>(3, type));
    HoldingEmitter& e = *emitters.back();
    // The request of 0 takes the constructor's 3. The assertion matters because the loop below
    // writes three records without checking the block size.
    ASSERT_EQ(e.allocateParticles(0), 3u);
    for (unsigned k = 0; k < 3; ++k) {
        // The centres lie at x = -0.6, 0 and 0.6. With clip space running from -1 to 1 over 64
        // pixels they fall near columns 12.8, 32 and 51.2, about 19 pixels apart, which leaves
        // dark columns between the blobs.
        e.records()[k].position = {-0.6f + 0.6f * float(k), 0, 0.5f};
        e.records()[k].size = 0.25f;
        e.records()[k].colour = 0xFFFF8000u; // packed ARGB: orange
    }
    ParticleView camera;
    // The shader spans each square along these two axes, so they have to be at right angles and of
    // unit length for the record's size to be its scale.
    camera.right = {1, 0, 0};
    camera.viewUp = {0, 1, 0};

    target.begin(&context);
    // Has to come after begin, or the clear would not reach the target; the pixels are read after
    // end, when drawing into it is finished.
    context.clear(kClear, 1.0f, 0, true, true, true);
    renderer.renderNormal(camera, &context);
    target.end(&context);
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(context.getDevice()->readSurface(target.getSurface(), pixels, w, h));
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);

    uint32_t runs = 0;
    bool lit = false;
    uint32_t colour = 0;
    for (uint32_t x = 0; x < kSize; ++x) {
        // The blobs are centred on y = 0, so the middle row crosses all three whichever way up the
        // surface is read.
        const uint32_t p = pixels[(kSize / 2) * kSize + x];
        const bool on = p != kClear;
        // Adds 1 where a drawn pixel follows an undrawn one, which is the left edge of a blob.
        // Columns dark, lit, lit, dark, lit give 2 runs.
        runs += on && !lit;
        lit = on;
        if (on)
            colour = p;
    }
    EXPECT_EQ(runs, 3u);
    EXPECT_EQ(colour, 0xFFFF8000u) << "the packed colour arrives as red, green, blue, alpha";
}

// Compiles the shipped effects with the real driver, one technique at a time. The null device
// can't tell whether their code is valid for it.
TEST_F(ParticleGLTest, TheDemoParticleEffectsBuildOnTheDriver)
{
    const std::filesystem::path shaders = std::filesystem::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders";
    // The effects are loaded from copies, so the test doesn't work inside the source tree.
    std::filesystem::copy(shaders / "particles.fx", folder.path() / "particles.fx");
    std::filesystem::copy(shaders / "Glowparticles.fx", folder.path() / "Glowparticles.fx");
    struct Case {
        const char* file;
        const char* technique;
        // The defines of the variant to build; the techniques listed without any are built in
        // their plain form.
        ShaderDefineList defines;
    } cases[] = {
        {"particles.fx", "basicParticleTech", {{"USE_MULTI_FRAME", "1"}}},
        {"particles.fx", "helicalParticleTech", {}},
        {"particles.fx", "cloudsParticleTech", {{"USE_MULTI_FRAME", "1"}}},
        {"particles.fx", "birdsParticleTech", {{"USE_MULTI_FRAME", "1"}}},
        {"particles.fx", "butterFlyParticleTech", {}},
        {"particles.fx", "fFlyParticleTech", {}},
        {"particles.fx", "helixParticleTech", {}},
        {"particles.fx", "threadParticleTech", {}},
        {"particles.fx", "vegetationParticleTech", {{"USE_MULTI_FRAME", "1"}}},
        {"Glowparticles.fx", "GlowbasicParticleTech", {}},
    };
    for (const Case& c : cases) {
        // Puts the technique's name into the message of any failure inside the loop.
        SCOPED_TRACE(c.technique);
        // The technique's name serves as the cache name, so each case gets its own shader although
        // most of them read the same file. The use maps of one case then don't carry over to the
        // next.
        Shader* shader =
            effect(c.technique, folder.path() / c.file, {techniqueUseName(c.technique), "USE_MULTI_FRAME"});
        InstanceShader* variant = nullptr;
        // The variant comes back through the third argument; it starts as null, so the check below
        // notices when none was made.
        shader->getInstanceShaderWithDefines(&context, c.defines, variant, c.technique);
        ASSERT_NE(variant, nullptr);
        std::string log;
        // The log is filled by the same call that gives the verdict, and the message prints it
        // when the driver rejects the technique.
        EXPECT_TRUE(variant->isTechniqueValid(&log)) << log;
    }
}
