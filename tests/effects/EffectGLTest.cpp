// Effects on the real GL device (SDL offscreen + Mesa): every demo effect
// builds its programs, a pass's blend and stencil states reach the pixels,
// and End leaves the device in its default state.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"
#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "engine/loading/TaskQueue.h"
#include "platform/core/MessageSink.h"
#include "platform/core/FileSystem.h"
#include "platform/gpu/Device.h"
#include "platform/math/Math3D.h"
#include "platform/gpu/effect/Effect.h"
#include "platform/gpu/effect/EffectBlob.h"
#include "platform/gpu/effect/EffectCompiler.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/Shader.h"
#include "resources/XMLImporterShaders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <unistd.h>

using namespace gpu;

namespace {

// The side of the square back buffer. With 32, the sample at kSize / 4 is column 8 and the one at
// 3 * kSize / 4 is column 24, both eight pixels from the seam at 16, so rounding at a quad's edge
// can't touch them.
constexpr uint32_t kSize = 32;

// Five packed floats, 20 bytes, passed to drawPrimitiveUP as the stride. The order has to match
// xyzTex1Declaration: position first, then one texture coordinate pair.
struct QuadVertex {
    float x, y, z, u, v;
};

// Every technique here uses the same vs and fs, so a difference in the pixels comes from the pass
// states alone. color and offset have defaults, but viewProjection has none and is filled in by
// make(). The mark passes switch colour writes off, so their only trace is in the stencil buffer.
const char* const kStateEffect = R"FX(
float4x4 viewProjection;
float4 color = { 1, 1, 1, 1 };
float2 offset = { 0, 0 };
vertex vs {
    in vec3 p : POSITION;
    in vec2 uv : TEXCOORD0;
    void main() { gl_Position = viewProjection * vec4(p.xy + offset, p.z, 1.0); }
}
fragment fs { out vec4 c : COLOR0; void main() { c = color; } }
technique blendTech {
    pass { vertex = vs; fragment = fs; cull = none; depthTest = false; depthWrite = false;
           blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; }
}
technique stencilTech {
    pass mark { vertex = vs; fragment = fs; cull = none; depthTest = false; depthWrite = false; colorWrite = none;
                stencil = true; stencilFunc = always; stencilRef = 7; stencilPass = replace; }
    pass draw { vertex = vs; fragment = fs; cull = none; depthTest = false; depthWrite = false;
                stencil = true; stencilFunc = equal; stencilRef = 7; }
}
technique twoSidedTech {
    pass mark { vertex = vs; fragment = fs; cull = none; depthTest = false; depthWrite = false; colorWrite = none;
                stencil = true; twoSidedStencil = true; stencilPass = incr; backStencilPass = invert; }
}
technique equalOneTech {
    pass { vertex = vs; fragment = fs; cull = none; depthTest = false; depthWrite = false;
           stencil = true; stencilFunc = equal; stencilRef = 1; }
}
technique equal255Tech {
    pass { vertex = vs; fragment = fs; cull = none; depthTest = false; depthWrite = false;
           stencil = true; stencilFunc = equal; stencilRef = 255; }
}
)FX";

class EffectGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so the tests use device
        // without checking it.
        ASSERT_TRUE(context.createDevice(DeviceWindow{nullptr, kSize, kSize, false}, Backend::GL, &error)) << error;
        device = context.getDevice();
        device->setRenderTarget(0, device->backBuffer());
        device->setDepthStencil(device->mainDepthStencil());
        // The expected values rest on this clear: an untouched pixel reads 0xFF000000, and the
        // stencil operations start from 0.
        device->clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000u, 1.0f, 0);
    }

    // Compiles the source with no macros, creates the effect and makes viewProjection the
    // identity, so that the quad coordinates are clip coordinates. The checks are EXPECT because
    // an ASSERT can't be used in a function that returns a value. A failed create therefore comes
    // back as null, and each caller must assert the result before using it.
    std::unique_ptr<Effect> make(const char* source)
    {
        EffectCompileOutput out = compileEffect(source, {}, "test.fx");
        EXPECT_EQ(out.result, EffectResult::Ok) << out.errors;
        std::string error;
        auto effect = Effect::create(device, out.blob.data(), out.blob.size(), &error);
        EXPECT_TRUE(effect) << error;
        if (effect) {
            Matrix identity;
            // A source without this parameter, like the one in the broken GLSL test, makes
            // findParameter return -1, and the set then has to do nothing.
            effect->setMatrix(effect->findParameter("viewProjection"), &identity.m[0][0]);
        }
        return effect;
    }

    // A quad from x0 to x1 over the whole height; `clockwise` as listed on screen.
    void quad(float x0, float x1, bool clockwise = true)
    {
        // Strip order (x0,top) (x0,bottom) (x1,top) (x1,bottom); NDC +y is the top.
        QuadVertex v[4] = {{x0, 1, 0.5f, 0, 0}, {x0, -1, 0.5f, 0, 1}, {x1, 1, 0.5f, 1, 0}, {x1, -1, 0.5f, 1, 1}};
        // Swapping within both pairs gives the strip (x0,bottom) (x0,top) (x1,bottom) (x1,top):
        // the same area with the opposite winding. Swapping only one pair would twist the strip.
        if (!clockwise)
            std::swap(v[0], v[1]), std::swap(v[2], v[3]);
        device->setVertexDeclaration(device->xyzTex1Declaration());
        // Two triangles from the four strip vertices. The data is a local array, handed over for
        // this one call.
        device->drawPrimitiveUP(Primitive::TriangleStrip, 2, v, sizeof(QuadVertex));
    }

    void setColor(Effect& e, float r, float g, float b, float a)
    {
        const float c[4] = {r, g, b, a};
        e.setFloatArray(e.findParameter("color"), c, 4);
    }

    // Reads the whole back buffer back and picks one texel, row by row from index 0. A short read
    // or a coordinate out of range gives 0xDEADBEEF, which matches none of the colours the tests
    // expect, so a failed read can't pass as a result.
    uint32_t pixel(uint32_t x, uint32_t y)
    {
        std::vector<uint32_t> argb;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(device->readSurface(device->backBuffer(), argb, w, h));
        return argb.size() == size_t(w) * h && x < w && y < h ? argb[y * w + x] : 0xDEADBEEFu;
    }

    // The context gives out the device, and device below is only a borrowed pointer to it. The
    // effects are locals of the test bodies, so they are gone before this member is destroyed.
    ContextRender context;
    Device* device = nullptr;
};

// The shift picks the byte of an ARGB value: 16 for red, 8 for green, 0 for blue. For 0xFF800000,
// a shift of 16 gives 0x80, which is 128.
uint32_t channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

TEST_F(EffectGL, BlendStateOfThePassReachesThePixels)
{
    auto e = make(kStateEffect);
    ASSERT_TRUE(e);
    uint32_t passes = 0;
    ASSERT_TRUE(e->begin("blendTech", &passes));
    ASSERT_TRUE(e->beginPass(0));
    setColor(*e, 1, 0, 0, 0.5f); // inside the pass: reaches the program at once
    quad(-1, 1);
    e->endPass();
    e->end();
    uint32_t p = pixel(kSize / 2, kSize / 2);
    // Red 1 at alpha 0.5 over black gives 1 * 0.5 + 0 * 0.5 = 0.5, or 127.5 of 255. The tolerance
    // of 2 takes in either rounding. Without blending the channel would read 255.
    EXPECT_NEAR(int(channel(p, 16)), 128, 2) << std::hex << p;
    EXPECT_EQ(channel(p, 8), 0u);
    EXPECT_EQ(device->renderState(), RenderState()) << "End restores the default state";
}

// Pass 0 writes the reference 7 on the left half only, and pass 1 covers the full width but draws
// where the stencil equals 7. The order matters: the stencil has to keep its marks from one pass
// to the next.
TEST_F(EffectGL, StencilMarksThenLimitsTheNextPass)
{
    auto e = make(kStateEffect);
    ASSERT_TRUE(e);
    uint32_t passes = 0;
    ASSERT_TRUE(e->begin("stencilTech", &passes));
    ASSERT_EQ(passes, 2u);
    ASSERT_TRUE(e->beginPass(0));
    quad(-1, 0); // left half gets stencil 7, no colour
    e->endPass();
    ASSERT_TRUE(e->beginPass(1));
    setColor(*e, 0, 1, 0, 1);
    quad(-1, 1);
    e->endPass();
    e->end();
    EXPECT_EQ(pixel(kSize / 4, kSize / 2), 0xFF00FF00u);
    // The second quad covered this pixel too, so the clear colour here shows that the stencil test
    // turned it away.
    EXPECT_EQ(pixel(3 * kSize / 4, kSize / 2), 0xFF000000u);
    EXPECT_EQ(device->renderState(), RenderState());
}

TEST_F(EffectGL, TwoSidedStencilUsesTheBackOperationsForBackFaces)
{
    auto e = make(kStateEffect);
    ASSERT_TRUE(e);
    uint32_t passes = 0;
    ASSERT_TRUE(e->begin("twoSidedTech", &passes));
    ASSERT_TRUE(e->beginPass(0));
    // The two halves are drawn with opposite windings under cull = none, so one is front facing
    // and the other back facing, and each takes its own stencil operation.
    quad(-1, 0, true);
    quad(0, 1, false);
    // The pass is still open here. The techniques below can only start if End also closes a pass
    // that had no endPass.
    e->end();
    // One half went 0 -> 1 (incr), the other 0 -> 255 (invert).
    setColor(*e, 0, 1, 0, 1);
    // The stencil can't be read through pixel(), so two more techniques make it visible: green
    // where it is 1, then blue where it is 255. A half with any other value would stay black.
    ASSERT_TRUE(e->begin("equalOneTech", &passes));
    ASSERT_TRUE(e->beginPass(0));
    quad(-1, 1);
    e->end();
    setColor(*e, 0, 0, 1, 1);
    ASSERT_TRUE(e->begin("equal255Tech", &passes));
    ASSERT_TRUE(e->beginPass(0));
    quad(-1, 1);
    e->end();
    uint32_t left = pixel(kSize / 4, kSize / 2), right = pixel(3 * kSize / 4, kSize / 2);
    EXPECT_NE(left, right);
    // Either half may be the front one, so both assignments are accepted. Equal halves are not, as
    // they would mean that both windings took the same operation.
    EXPECT_TRUE((left == 0xFF00FF00u && right == 0xFF0000FFu) || (left == 0xFF0000FFu && right == 0xFF00FF00u))
        << std::hex << left << " " << right;
}

TEST_F(EffectGL, ParametersPersistAcrossTechniquesAndPrograms)
{
    auto e = make(kStateEffect);
    ASSERT_TRUE(e);
    setColor(*e, 0, 0, 1, 1); // before any program exists
    // An offset in clip units: the quad from -1 to 0 moves by 1 and covers 0 to 1.
    const float right[2] = {1.0f, 0.0f};
    uint32_t passes = 0;
    // Starts and ends a technique without a pass, so the colour set above has to last through a
    // whole begin and end before anything draws with it.
    ASSERT_TRUE(e->begin("stencilTech", &passes));
    e->end();
    ASSERT_TRUE(e->begin("blendTech", &passes));
    ASSERT_TRUE(e->beginPass(0));
    // The colour's alpha is 1, so blending gives source * 1 + destination * 0 and the pixel is
    // exactly the blue that was set.
    quad(-1, 0); // drawn at the left with the colour set before
    e->setFloatArray(e->findParameter("offset"), right, 2);
    e->commitChanges();
    setColor(*e, 1, 1, 0, 1);
    quad(-1, 0); // moved to the right half
    e->end();
    EXPECT_EQ(pixel(kSize / 4, kSize / 2), 0xFF0000FFu);
    EXPECT_EQ(pixel(3 * kSize / 4, kSize / 2), 0xFFFFFF00u);
}

// The line ends have to get through both the effect compiler and the driver's GLSL compiler.
// make() covers the first and validateTechnique the second.
TEST_F(EffectGL, WindowsLineEndsBuildToo)
{
    std::string crlf;
    for (const char* c = kStateEffect; *c; ++c) {
        // Puts a carriage return before each line feed, so the text is the same apart from its
        // line ends.
        if (*c == '\n')
            crlf += '\r';
        crlf += *c;
    }
    auto e = make(crlf.c_str());
    ASSERT_TRUE(e);
    std::string log;
    EXPECT_TRUE(e->validateTechnique("stencilTech", &log)) << log;
}

TEST_F(EffectGL, BrokenGlslDoesNotValidateAndSaysWhy)
{
    // The effect compiler accepts this source, since it doesn't resolve names inside the GLSL
    // bodies; make() expects Ok. The unknown name comes to light only when validation hands the
    // program to the driver.
    auto e = make("vertex v { in vec3 p : POSITION; void main() { gl_Position = vec4(p, 1) * undefinedThing; } }\n"
                  "fragment f { out vec4 c : COLOR0; void main() { c = vec4(1); } }\n"
                  "technique t { pass { vertex = v; fragment = f; } }\n");
    ASSERT_TRUE(e);
    std::string log;
    EXPECT_FALSE(e->validateTechnique("t", &log));
    // The driver's own message has to come through in the log, or a shader author couldn't tell
    // which name was wrong.
    EXPECT_NE(log.find("undefinedThing"), std::string::npos) << log;
}

// Every technique of every demo effect, with the define sets the renderer
// uses, compiles, links and validates on Mesa.
TEST_F(EffectGL, EveryDemoEffectBuildsOnThisDevice)
{
    // The process id separates test programs running side by side, and the counter separates
    // repeated runs within one process.
    static std::atomic<int> counter{0};
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                ("nimbrels_effectgl_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    // Without a recursive option, copy takes the files directly in the folder and doesn't go down
    // into subfolders.
    std::filesystem::copy(std::filesystem::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", dir / "shaders");
    // Each set is tried on every file, so an effect also has to build with defines it has no use
    // for.
    const std::vector<std::vector<std::pair<std::string, std::string>>> defineSets = {
        {},
        {{"HAS_NORMALS", "1"}},
        {{"USE_SHADOWS", "1"}, {"HAS_NORMALS", "1"}, {"DIFFUSEMAP_0_MAP", "1"}},
        {{"USE_SKINNING", "1"},
         {"HAS_NORMALS", "1"},
         {"DIFFUSEMAP_0_MAP", "1"},
         {"DIFFUSEMAP_0_CHANNEL", "0"},
         {"NUM_TEX_COORD", "2"},
         {"LIGHTMAP_0_MAP", "1"},
         {"NORMALMAP_0_MAP", "1"},
         {"SPECULARLEVELMAP_0_MAP", "1"}},
        {{"USE_ALPHA", "1"},
         {"USE_INSTANCE", "1"},
         {"HAS_NORMALS", "1"},
         {"DIFFUSEMAP_0_MAP", "1"},
         {"USE_TRANS_LOD", "1"}},
    };
    platform::MessageCapture messages;
    int built = 0;
    for (const std::string& file : platform::listFiles((dir / "shaders").string(), ".fx")) {
        std::vector<char> bytes;
        ASSERT_TRUE(platform::readWholeFile((dir / "shaders" / file).string(), bytes));
        // A view into bytes, which has no terminating zero. bytes must stay unchanged until the
        // loop over the define sets is done.
        std::string_view source(bytes.data(), bytes.size());
        for (const auto& set : defineSets) {
            std::vector<EffectMacro> macros;
            for (const auto& [n, v] : set)
                macros.push_back({n, v});
            EffectCompileOutput out = compileEffect(source, macros, file);
            ASSERT_EQ(out.result, EffectResult::Ok) << out.errors;
            std::string error;
            // The effect lives for one turn of the loop, so its programs are released before the
            // next set is built.
            auto effect = Effect::create(device, out.blob.data(), out.blob.size(), &error);
            ASSERT_TRUE(effect) << error;
            for (const TechniqueDesc& t : effect->desc().techniques) {
                std::string log;
                // EXPECT lets the loop go on after a failure, so one run names every technique
                // that doesn't build.
                EXPECT_TRUE(effect->validateTechnique(t.name, &log)) << file << " " << t.name << ": " << log;
                ++built;
            }
        }
    }
    // Keeps an empty or nearly empty folder from passing. If the defines leave the technique list
    // unchanged, each technique counts five times, so more than 40 takes at least nine techniques:
    // 9 * 5 = 45.
    EXPECT_GT(built, 40);
    std::filesystem::remove_all(dir);
}

} // namespace
