// The OpenGL device on a real context (SDL offscreen + Mesa): pixel tests of
// the conventions everything above relies on.

#include "platform/gpu/Device.h"
#include "platform/math/Math3D.h"
#include "render/device/ContextRender.h"
#include "render/device/RenderToTexture.h"
#include "render/device/Texture.h"

#include "DdsFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

using namespace gpu;

namespace {

// Draws small scenes through the render context and its device, reads the pixels back and compares
// them with values known beforehand, covering copies, depth, instancing, colour order, culling,
// stencil, file textures and multiple targets. The fixture opens a new device for each test and
// offers helpers that build programs, draw a full quad and read a surface. State set on the device
// stays until it is replaced, so a drawing test sets its program, render state and target before
// the draw and reads the surface after it. This size is the edge of the square back buffer, on
// which the pixel positions below are worked out.
constexpr uint32_t kSize = 64;

// The texture tests use this pair; viewProjection has to be set on each new program before
// drawing, or the quad collapses.
const char* kCopyVS = R"(#version 450 core
in vec3 position;
in vec2 texcoord;
uniform mat4 viewProjection;
out vec2 uv;
void main() { gl_Position = viewProjection * vec4(position, 1.0); uv = texcoord; }
)";
const char* kCopyFS = R"(#version 450 core
uniform sampler2D diffuseTexture;
in vec2 uv;
out vec4 color;
void main() { color = texture(diffuseTexture, uv); }
)";
// Positions straight to clip space, one flat colour.
const char* kFlatVS = R"(#version 450 core
in vec3 position;
in vec2 offset;
void main() { gl_Position = vec4(position.xy + offset, position.z, 1.0); }
)";
const char* kFlatFS = R"(#version 450 core
uniform vec4 tint;
out vec4 color;
void main() { color = tint; }
)";
// Passes the vertex colour on untouched, so the pixel shows exactly what the vertex fetch
// delivered.
const char* kColorVS = R"(#version 450 core
in vec3 position;
in vec4 vertexColor;
out vec4 c;
void main() { gl_Position = vec4(position, 1.0); c = vertexColor; }
)";
const char* kColorFS = R"(#version 450 core
in vec4 c;
out vec4 color;
void main() { color = c; }
)";

// GoogleTest builds a new fixture object for each test, so no program, target or state carries
// over from one to the next.
class GLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mesa's threaded rasteriser and LeakSanitizer's exit-time scan of
        // dynamic TLS do not mix; these tests draw a few pixels, one thread is plenty.
        setenv("LP_NUM_THREADS", "0", 0);
        std::string error;
        // An assertion that fails in SetUp skips the test body, so no test runs with a null
        // device.
        ASSERT_TRUE(context.createDevice(DeviceWindow{nullptr, kSize, kSize, false}, Backend::GL, &error)) << error;
        device = context.getDevice();
        // The quads are built with no half-texel shift, and the exact copies below only hold on a
        // device that needs none.
        ASSERT_EQ(device->caps().halfTexel, 0.0f);
    }

    // Each input ties a shader variable to a usage and index, which must match an element of the
    // vertex declaration used in the draw. A failed build is recorded with its log and the empty
    // handle is still returned.
    ProgramHandle program(const char* vs, const char* fs, std::vector<ProgramDesc::Input> inputs)
    {
        std::string log;
        ProgramHandle p = device->createProgram({vs, fs, std::move(inputs)}, &log);
        EXPECT_TRUE(p) << log;
        return p;
    }

    // Makes a program that paints one ARGB colour. The offset input is fed by the instanced test
    // alone; the other draws supply no second texture coordinate and count on it being zero.
    ProgramHandle flatProgram(uint32_t argb)
    {
        ProgramHandle p =
            program(kFlatVS, kFlatFS, {{"position", usage::kPosition, 0}, {"offset", usage::kTexCoord, 1}});
        // Reorders ARGB into the red, green, blue, alpha order of the shader: 0xFFFF0000 becomes
        // 1, 0, 0, 1.
        const float tint[4] = {float((argb >> 16) & 255) / 255, float((argb >> 8) & 255) / 255, float(argb & 255) / 255,
                               float(argb >> 24) / 255};
        // The call names its program, so the tint can be set before the program is made current.
        device->setUniform(p, device->uniformLocation(p, "tint"), UniformType::Vec4, 1, tint);
        return p;
    }

    // Returns pixels as 0xAARRGGBB, rows from the top, so (x, y) is at y * width + x. The size is
    // dropped because callers know it, and a failed read is recorded without ending the test.
    std::vector<uint32_t> read(SurfaceHandle surface)
    {
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(device->readSurface(surface, pixels, w, h));
        return pixels;
    }

    // A quad over the whole target at depth z, as a strip of XYZ | TEX1 vertices.
    void drawFullQuad(float z)
    {
        QuadVertex quad[4];
        // The builder lays out corners and texture coordinates for the strip; the depth is then
        // overwritten, as it takes no z argument.
        buildScreenQuad(-1, -1, 1, 1, kSize, kSize, 0.0f, quad);
        for (QuadVertex& v : quad)
            v.z = z;
        context.drawStrip(quad);
    }

    ContextRender context;
    // Borrowed from the context, which owns the device; valid only while the context lives.
    Device* device = nullptr;
};

TEST_F(GLDeviceTest, ClearFillsTheBackBufferAndPresentKeepsItReadable)
{
    context.beginSceneAndClear();
    // Clears again after the scene's own clear, so the colour read back must come from this call.
    // Its four bytes all differ, so swapped channels would show.
    context.clear(0xFF336699u, 1.0f, 0, true, true, true);
    context.endScene();
    const std::vector<uint32_t> pixels = read(device->backBuffer());
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    EXPECT_EQ(pixels.front(), 0xFF336699u);
    EXPECT_EQ(pixels.back(), 0xFF336699u);
    context.present();
}

// Headless the swap waits for nothing, so the device paces its presents at
// 60 a second on the clock: a loop of bare presents is held to that rate.
TEST_F(GLDeviceTest, HeadlessPresentsArePacedAtSixtyASecond)
{
    context.present(); // onto a boundary
    const auto start = std::chrono::steady_clock::now();
    constexpr int kPresents = 6;
    for (int i = 0; i < kPresents; ++i)
        context.present();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // At 60 a second a present takes about 16.7 ms, so six take about 100. The bound is five times
    // 16, or 80 ms, leaving one interval of slack for where the clock started.
    EXPECT_GE(ms, (kPresents - 1) * 16.0);
    // Seven: the six timed presents and the one before them.
    EXPECT_EQ(context.getPresentCount(), uint64_t(kPresents + 1));
}

TEST_F(GLDeviceTest, ScreenQuadCopiesATextureExactly)
{
    constexpr uint32_t n = 4;
    // Every texel distinct, so a flip, a shift or a blend shows.
    std::vector<uint8_t> bgra;
    std::vector<uint32_t> expect;
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            // Blue tells the column, green the row and red the chequer. Texel (1, 2) has blue 60,
            // green 120 and red 255, so 0xFFFF783C is expected.
            const uint8_t b = uint8_t(x * 60), g = uint8_t(y * 60), r = uint8_t(((x + y) & 1) ? 255 : 0);
            // Bytes go in as blue, green, red, alpha, which a little-endian machine reads as the
            // 0xAARRGGBB value pushed below.
            bgra.insert(bgra.end(), {b, g, r, 255});
            expect.push_back(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
        }
    const TextureHandle source = device->createTexture(n, n, 1, Format::A8R8G8B8);
    device->updateTexture(source, 0, 0, 0, n, n, bgra.data(), n * 4);
    RenderToTexture target;
    // As large as the source, so each texel falls on exactly one pixel.
    ASSERT_TRUE(target.create(&context, n, n, Format::A8R8G8B8, Format::D24S8, false));

    const ProgramHandle copy =
        program(kCopyVS, kCopyFS, {{"position", usage::kPosition, 0}, {"texcoord", usage::kTexCoord, 0}});
    const Matrix viewProjection = matrixOrthoOffCenterRH(-1, 1, 1, -1, -1, 1);
    device->setUniform(copy, device->uniformLocation(copy, "viewProjection"), UniformType::Mat4, 1,
                       &viewProjection.m[0][0]);
    const int sampler = 0;
    device->setUniform(copy, device->uniformLocation(copy, "diffuseTexture"), UniformType::Int, 1, &sampler);
    SamplerState point;
    // Linear filtering could mix neighbouring texels and a wrapped address could bring in the far
    // edge; either would spoil the exact comparison.
    point.minFilter = point.magFilter = Filter::Point;
    point.mipFilter = Filter::None;
    point.addressU = point.addressV = Address::Clamp;

    // begin comes before the clear and the draw, which would otherwise land in the back buffer.
    ASSERT_TRUE(target.begin(&context));
    context.clear(0, 1.0f, 0, true, true, false);
    device->setProgram(copy);
    device->setTexture(0, source, point);
    // drawScreenQuad is static and draws through the current context, so that has to be set first.
    ContextRender::setCurrentContext(&context);
    ContextRender::drawScreenQuad(-1, -1, 1, 1, n, n);
    target.end(&context);
    EXPECT_EQ(read(target.getSurface()), expect);
    // end gave the back buffer and its full viewport back.
    EXPECT_EQ(device->renderTarget(0), device->backBuffer());
    // Would be 4, the width of the target, if end had left the viewport alone.
    EXPECT_EQ(device->viewport().width, kSize);
}

TEST_F(GLDeviceTest, TargetKeepingTheMainDepthIsTestedAgainstIt)
{
    // Red shows where the far quad passes the depth test; the clear colour 0 shows where it fails.
    const ProgramHandle flat = flatProgram(0xFFFF0000u);
    device->setProgram(flat);
    RenderState noCull;
    noCull.cull = CullMode::None;
    device->setRenderState(noCull);
    // Near quad into the main depth only.
    context.setBackBufferAsTarget();
    context.clear(0, 1.0f, 0, true, true, true);
    drawFullQuad(0.2f);

    // The main depth holds 0.2 from the near quad. With keep, the quad at 0.8 is tested against it
    // and loses, so the pixel stays 0; without it, the target's own depth is cleared to 1 and the
    // quad turns it red.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keeps main depth" : "own depth");
        RenderToTexture target;
        ASSERT_TRUE(target.create(&context, kSize, kSize, Format::A8R8G8B8, Format::D24S8, keep));
        ASSERT_TRUE(target.begin(&context));
        // Depth is cleared only when the target has its own. Clearing the shared one would wipe
        // out the near quad and let the far one through.
        context.clear(0, 1.0f, 0, true, !keep, false);
        drawFullQuad(0.8f); // farther than the near quad
        target.end(&context);
        // The next round and later draws need the main depth back, whichever depth the target
        // used.
        EXPECT_EQ(device->depthStencil(), device->mainDepthStencil());
        const std::vector<uint32_t> pixels = read(target.getSurface());
        EXPECT_EQ(pixels[kSize * kSize / 2 + kSize / 2], keep ? 0u : 0xFFFF0000u);
    }
}

TEST_F(GLDeviceTest, InstancedDrawDrawsOneQuadPerInstance)
{
    constexpr uint32_t kInstances = 5;
    constexpr float kQuadWidth = 0.2f; // clip units; instances 0.4 apart
    // A full-height strip at the left edge, x from -1 to -0.8. Offsets of 0 to 1.6 put the five
    // left edges at -1, -0.6, -0.2, 0.2 and 0.6, each followed by a gap as wide as the quad.
    const float quad[] = {-1, -1, 0, -1 + kQuadWidth, -1, 0, -1, 1, 0, -1 + kQuadWidth, 1, 0};
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    float offsets[kInstances * 2];
    for (uint32_t i = 0; i < kInstances; ++i) {
        offsets[i * 2] = 0.4f * float(i);
        offsets[i * 2 + 1] = 0.0f;
    }
    BufferHandle vb, ib, inst;
    ASSERT_TRUE(context.createVertexBuffer(sizeof quad, vb));
    ASSERT_TRUE(context.createIndexBuffer(sizeof indices, Format::Index16, ib));
    ASSERT_TRUE(context.createVertexBuffer(sizeof offsets, inst));
    // Each buffer was made exactly as large as its array, so the copy fills it. It must be
    // unlocked before the draw reads it.
    std::memcpy(device->lock(vb, 0, 0), quad, sizeof quad);
    device->unlock(vb);
    std::memcpy(device->lock(ib, 0, 0), indices, sizeof indices);
    device->unlock(ib);
    std::memcpy(device->lock(inst, 0, 0), offsets, sizeof offsets);
    device->unlock(inst);
    // Stream 0 carries the corners and stream 1 the offsets; usage and index of the second match
    // the offset input of flatProgram.
    const VertexElement elements[] = {{0, 0, decltype_::kFloat3, 0, usage::kPosition, 0},
                                      {1, 0, decltype_::kFloat2, 0, usage::kTexCoord, 1},
                                      kDeclEnd};
    const DeclarationHandle decl = context.createVertexDeclaration(elements);
    ASSERT_TRUE(decl);

    device->setProgram(flatProgram(0xFFFFFFFFu));
    RenderState noCull;
    noCull.cull = CullMode::None;
    device->setRenderState(noCull);
    context.setBackBufferAsTarget();
    context.clear(0, 1.0f, 0, true, true, false);
    context.setVertexDeclaration(decl);
    // The geometry stream carries the instance count, 5, and the offset stream steps once per
    // instance. The strides are three floats and two floats.
    context.setStreamSource(0, vb, 12, kStreamIndexedData | kInstances);
    context.setStreamSource(1, inst, 8, kStreamInstanceData | 1);
    context.setIndices(ib);
    // Four vertices and two triangles describe a single quad; the repeats come from the stream
    // frequencies alone.
    context.drawIndexedTriangles(4, 0, 2);
    // Frequencies stay on the streams, so without this a later plain draw would still be
    // instanced.
    context.resetStreamFrequencies(2);
    device->applyDefaultState();

    // Count the runs of lit pixels along the middle row.
    const std::vector<uint32_t> pixels = read(device->backBuffer());
    uint32_t runs = 0;
    bool lit = false;
    for (uint32_t x = 0; x < kSize; ++x) {
        const bool on = pixels[(kSize / 2) * kSize + x] != 0;
        // Counts only the step from dark to lit, so a quad about six pixels wide counts once.
        // Quads stacked on one another would merge and give fewer than five.
        if (on && !lit)
            ++runs;
        lit = on;
    }
    EXPECT_EQ(runs, kInstances);
}

TEST_F(GLDeviceTest, PackedColourElementArrivesInRedGreenBlueAlphaOrder)
{
    struct Vertex {
        float x, y, z;
        uint32_t argb;
    };
    // Alpha 80, red 10, green 20 and blue 30 in hex all differ, so any swap shows. In
    // little-endian memory the bytes run 30, 20, 10, 80, and the vertex fetch has to put them back
    // in order.
    constexpr uint32_t kColour = 0x80102030u;
    const Vertex vertices[] = {{-1, -1, 0, kColour}, {-1, 1, 0, kColour}, {1, -1, 0, kColour},
                               {1, -1, 0, kColour},  {-1, 1, 0, kColour}, {1, 1, 0, kColour}};
    BufferHandle vb;
    ASSERT_TRUE(context.createVertexBuffer(sizeof vertices, vb));
    std::memcpy(device->lock(vb, 0, 0), vertices, sizeof vertices);
    device->unlock(vb);
    // The colour starts at byte 12, right after the three position floats.
    const VertexElement elements[] = {
        {0, 0, decltype_::kFloat3, 0, usage::kPosition, 0}, {0, 12, decltype_::kColor, 0, usage::kColor, 0}, kDeclEnd};
    device->setProgram(
        program(kColorVS, kColorFS, {{"position", usage::kPosition, 0}, {"vertexColor", usage::kColor, 0}}));
    RenderState noCull;
    noCull.cull = CullMode::None;
    device->setRenderState(noCull);
    context.setBackBufferAsTarget();
    context.clear(0, 1.0f, 0, true, true, false);
    context.setVertexDeclaration(context.createVertexDeclaration(elements));
    context.setStreamSource(0, vb, sizeof(Vertex), 0);
    context.drawTriangles(2);
    // All six vertices share the colour, so interpolation can't change it. The half alpha would
    // alter the result if blending were on.
    EXPECT_EQ(read(device->backBuffer())[kSize * 10 + 10], kColour);
}

TEST_F(GLDeviceTest, DefaultStateCullsScreenClockwiseTriangles)
{
    // Top-left, top-right, bottom-left runs clockwise on screen; its mirror does not.
    const QuadVertex clockwise[3] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, {-1, -1, 0, 0, 0}};
    // The same three corners with the last two swapped, so both triangles cover the same pixels
    // and differ only in winding.
    const QuadVertex counter[3] = {{-1, 1, 0, 0, 0}, {-1, -1, 0, 0, 0}, {1, 1, 0, 0, 0}};
    device->setProgram(flatProgram(0xFF00FF00u));
    device->applyDefaultState();
    struct Case {
        const char* name;
        const QuadVertex* triangle;
        CullMode cull;
        uint32_t expect;
    } cases[] = {
        {"clockwise, cull CW", clockwise, CullMode::CW, 0u},
        {"counter-clockwise, cull CW", counter, CullMode::CW, 0xFF00FF00u},
        {"clockwise, cull CCW", clockwise, CullMode::CCW, 0xFF00FF00u},
        {"counter-clockwise, cull CCW", counter, CullMode::CCW, 0u},
        {"clockwise, no culling", clockwise, CullMode::None, 0xFF00FF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderState state;
        // The mode names the winding that is dropped: CW removes clockwise triangles and CCW the
        // others.
        state.cull = c.cull;
        device->setRenderState(state);
        context.setBackBufferAsTarget();
        // Cleared for each case, or green left by an earlier one would pass for a drawn triangle.
        context.clear(0, 1.0f, 0, true, true, false);
        device->setVertexDeclaration(device->xyzTex1Declaration());
        // Vertices come straight from memory, so the declaration set just before must describe
        // QuadVertex and the stride must be its size.
        device->drawPrimitiveUP(Primitive::TriangleList, 1, c.triangle, sizeof(QuadVertex));
        // Pixel (2, 2) lies inside the upper left half that both triangles cover.
        EXPECT_EQ(read(device->backBuffer())[2 * kSize + 2], c.expect); // near the top-left corner
    }
}

TEST_F(GLDeviceTest, TwoSidedStencilCountsFacesByScreenWinding)
{
    // Light-volume style: clockwise faces increment, counter-clockwise decrement; then test != 128.
    const QuadVertex clockwise[3] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, {-1, -1, 0, 0, 0}};
    device->setProgram(flatProgram(0xFFFFFFFFu));
    context.setBackBufferAsTarget();
    // Stencil starts at 128, midway in its 8-bit range, leaving room to count both up and down.
    context.clear(0, 1.0f, 128, true, true, true);
    RenderState mark;
    // With culling on, one winding would never reach the stencil and its count would be lost.
    mark.cull = CullMode::None;
    // The first pass marks the stencil only; any colour found afterwards comes from the second
    // quad.
    mark.colorWriteMask = 0;
    mark.stencil = true;
    mark.twoSidedStencil = true;
    mark.stencilFront = {CompareFunc::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Incr};
    mark.stencilBack = {CompareFunc::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Decr};
    device->setRenderState(mark);
    device->setVertexDeclaration(device->xyzTex1Declaration());
    device->drawPrimitiveUP(Primitive::TriangleList, 1, clockwise, sizeof(QuadVertex));
    RenderState test;
    test.cull = CullMode::None;
    test.stencil = true;
    test.stencilRef = 129; // only pixels a clockwise face raised to 129
    // Keep in all three places leaves the marks alone, so the second pass only reads them.
    test.stencilFront = {CompareFunc::Equal, StencilOp::Keep, StencilOp::Keep, StencilOp::Keep};
    device->setRenderState(test);
    drawFullQuad(0.0f);
    const std::vector<uint32_t> pixels = read(device->backBuffer());
    // Pixel (2, 2) was raised from 128 to 129 and is painted. Pixel (61, 61) lies outside the
    // triangle, still holds 128 and stays at the clear colour.
    EXPECT_EQ(pixels[2 * kSize + 2], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[(kSize - 3) * kSize + kSize - 3], 0u);
}

TEST_F(GLDeviceTest, TexturesFromFilesUploadAndSample)
{
    // 8x8 DXT1 with two stored levels, every block solid red.
    ddsfiles::DdsSpec spec{8, 8, 2, ddsfiles::fourCC("DXT1")};
    std::vector<uint8_t> file = ddsfiles::makeDds(spec);
    const uint8_t redBlock[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    // The DDS header takes 128 bytes and a DXT1 block 8. The 8x8 level has four blocks and the 4x4
    // level one, so five are filled, 40 bytes in all.
    for (size_t at = 128; at + 8 <= file.size(); at += 8)
        std::memcpy(&file[at], redBlock, 8);
    ddsfiles::DdsSpec cube{4, 4, 1, ddsfiles::fourCC("DXT5")};
    cube.cube = true;

    Texture texture;
    texture.setFileBuffer(ddsfiles::fileBufferWith("red.dds", file));
    // Marks the texture loaded without a loader; the file buffer is set before and the upload
    // follows.
    texture.setLoaded();
    ASSERT_TRUE(texture.upload(&context));
    ASSERT_TRUE(texture.getTexture());
    EXPECT_EQ(device->textureInfo(texture.getTexture()).levels, 2u);
    // Only creation is checked for the cube map; it is never sampled.
    EXPECT_TRUE(device->createCubeTextureFromFile(ddsfiles::makeDds(cube), "sky.dds"));
    const std::vector<uint8_t> tga = ddsfiles::makeTga(1, 1, {1, 2, 3, 4});
    const TextureHandle small = device->createTextureFromFile(tga, "one.tga");
    ASSERT_TRUE(small);
    // A file with one stored level stays at one level; no smaller ones are added.
    EXPECT_EQ(device->textureInfo(small).levels, 1u);

    const ProgramHandle copy =
        program(kCopyVS, kCopyFS, {{"position", usage::kPosition, 0}, {"texcoord", usage::kTexCoord, 0}});
    const Matrix viewProjection = matrixOrthoOffCenterRH(-1, 1, 1, -1, -1, 1);
    device->setUniform(copy, device->uniformLocation(copy, "viewProjection"), UniformType::Mat4, 1,
                       &viewProjection.m[0][0]);
    device->setProgram(copy);
    device->setTexture(0, texture.getTexture(), SamplerState{});
    context.setBackBufferAsTarget();
    context.clear(0, 1.0f, 0, true, true, false);
    device->applyDefaultState();
    ContextRender::setCurrentContext(&context);
    ContextRender::drawScreenQuad(-1, -1, 1, 1, kSize, kSize);
    // Every block is the same red, so neither the filter nor the chosen texel matters. The quad
    // stretches 8 texels over 64 pixels.
    EXPECT_EQ(read(device->backBuffer())[kSize * 20 + 20], 0xFFFF0000u);
}

} // namespace

TEST_F(GLDeviceTest, FourRenderTargetsTakeOneOutputEachAndUnboundOnesKeepTheirPixels)
{
    // The deferred pass writes four targets at once; each output must land in
    // its own target, and a target unbound afterwards must not be drawn.
    const char* vs = R"(#version 450 core
in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";
    // The outputs shuffle one tint so that each target gets its own colour. Red (1, 0, 0, 1) gives
    // c1 (0, 0, 1, 1), blue, and c2 (0, 1, 0, 1), green, while c3 is white.
    const char* fs = R"(#version 450 core
uniform vec4 tint;
layout(location = 0) out vec4 c0;
layout(location = 1) out vec4 c1;
layout(location = 2) out vec4 c2;
layout(location = 3) out vec4 c3;
void main() { c0 = tint; c1 = tint.gbra; c2 = tint.brga; c3 = vec4(1.0); }
)";
    const ProgramHandle p = program(vs, fs, {{"position", usage::kPosition, 0}});
    device->setProgram(p);
    RenderState noCull;
    noCull.cull = CullMode::None;
    device->setRenderState(noCull);
    const int tint = device->uniformLocation(p, "tint");
    const float red[4] = {1, 0, 0, 1};
    device->setUniform(p, tint, UniformType::Vec4, 1, red);

    RenderToTexture targets[4];
    for (RenderToTexture& t : targets)
        ASSERT_TRUE(t.create(&context, kSize, kSize, Format::A8R8G8B8, Format::Unknown, false));
    for (uint32_t i = 0; i < 4; ++i)
        targets[i].setAsRenderTarget(&context, i);
    // The targets are created with no depth format, so the main depth, which has the same size, is
    // bound for them.
    context.setDepthStencilSurface(device->mainDepthStencil());
    context.clear(0xFF000000u, 1.0f, 0, true, true, false);
    drawFullQuad(0.5f);
    const uint32_t centre = kSize * kSize / 2 + kSize / 2;
    // Red, blue, green and white in slot order, so two outputs landing in each other's target
    // would show.
    const uint32_t expected[4] = {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFFFFFFu};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(read(targets[i].getSurface())[centre], expected[i]) << "target " << i;

    // Unbind 3, 2, 1 as the deferred pass does; only target 0 is drawn now.
    for (uint32_t i = 3; i >= 1; --i)
        context.setRenderTarget(i, SurfaceHandle{});
    const float blue[4] = {0, 0, 1, 1};
    device->setUniform(p, tint, UniformType::Vec4, 1, blue);
    // Clears depth only. The second quad has the same depth, 0.5, as the first, so it starts from
    // a fresh 1; the colours stay so that any change comes from the draw.
    context.clear(0, 1.0f, 0, false, true, false);
    drawFullQuad(0.5f);
    EXPECT_EQ(read(targets[0].getSurface())[centre], 0xFF0000FFu);
    // Had slot 1 still been bound, the blue tint would have turned it green, and slot 2 red.
    for (uint32_t i = 1; i < 4; ++i)
        EXPECT_EQ(read(targets[i].getSurface())[centre], expected[i]) << "target " << i;
    // Takes target 0 off the device before the targets are destroyed at the end of the test.
    context.setBackBufferAsTarget();
}
