// The render/device classes over the recording null device: the context,
// the texture upload protocol, render targets and streams.

#include "platform/core/Log.h"
#include "platform/gpu/NullDevice.h"
#include "render/device/ArrayBuffer.h"
#include "render/device/ContextRender.h"
#include "render/device/CubeMap.h"
#include "render/device/RenderToTexture.h"
#include "render/device/ScreenTargets.h"
#include "render/device/Texture.h"

#include "DdsFiles.h"

#include <gtest/gtest.h>

using namespace gpu;

namespace {

// Exercises the render classes through a ContextRender opened on the null backend, then checks
// what reached the device by its call log, bound state and live texture count. Textures follow a
// protocol: file bytes are attached, the texture is marked loaded, and upload turns the bytes into
// a device object. Render targets skip the file step and bracket their drawing with begin and end.
// The context owns the device, so the fixture's raw device pointer must not be used once the
// context has been released.
class RenderDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.createDevice(DeviceWindow{nullptr, 1280, 720, false}, Backend::Null));
        device = static_cast<NullDevice*>(context.getDevice());
    }

    static std::vector<char> bytes(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

    ContextRender context;
    NullDevice* device = nullptr;
};

TEST(ContextRenderTest, ScreenQuadCornersCarryTheDeviceHalfTexel)
{
    // Both ends of the texture range move by the same half texel: u runs from 0.5/1280 to 1 +
    // 0.5/1280, so the range still spans exactly 1.
    QuadVertex quad[4];
    buildScreenQuad(-1, -1, 1, 1, 1280, 720, 0.5f, quad);
    EXPECT_FLOAT_EQ(quad[0].u, 0.5f / 1280);
    EXPECT_FLOAT_EQ(quad[0].v, 0.5f / 720);
    EXPECT_FLOAT_EQ(quad[3].u, 1 + 0.5f / 1280);
    EXPECT_FLOAT_EQ(quad[3].v, 1 + 0.5f / 720);
    // Strip order (x0,y0), (x0,y1), (x1,y0), (x1,y1).
    EXPECT_EQ(quad[1].x, -1.0f);
    // A strip builds triangles from corners 0, 1, 2 and 1, 2, 3, which share the edge between
    // corners 1 and 2. Listing the corners around the outline instead would not cover the
    // rectangle.
    EXPECT_EQ(quad[1].y, 1.0f);
    EXPECT_EQ(quad[2].x, 1.0f);
    EXPECT_EQ(quad[2].y, -1.0f);
}

TEST(ContextRenderTest, NeverOpenedContextReleasesNothingAndIgnoresCalls)
{
    ContextRender context;
    // Release has to work without a device and more than once in a row.
    context.release();
    context.release();
    EXPECT_FALSE(context.isOpen());
    context.beginSceneAndClear();
    context.drawTriangles(3);
    gpu::BufferHandle vb;
    // On a closed context the creation reports false and the caller's handle stays null, so either
    // one can be tested.
    EXPECT_FALSE(context.createVertexBuffer(64, vb));
    EXPECT_FALSE(vb);
}

TEST(ContextRenderTest, FailedOpeningStillBecomesCurrentAndReportsFalse)
{
    ContextRender context;
    // This is a static call because the device it should fail does not exist yet; createDevice
    // below makes it.
    NullDevice::failNextCreation();
    std::string error;
    EXPECT_FALSE(context.createDevice(DeviceWindow{nullptr, 8, 8, false}, Backend::Null, &error));
    EXPECT_FALSE(error.empty());
    // A current context is therefore not proof of an open device; isOpen has to be asked
    // separately.
    EXPECT_EQ(ContextRender::getCurrentContext(), &context);
    EXPECT_FALSE(context.isOpen());
    // The current context is global state, so it is cleared before the static draw to show that
    // the draw accepts having none.
    ContextRender::setCurrentContext(nullptr);
    ContextRender::drawScreenQuad(-1, -1, 1, 1, 8, 8); // no current context: nothing happens
}

TEST(ContextRenderTest, ADestroyedContextIsNoLongerCurrent)
{
    // Held by pointer so that it can be destroyed in the middle of the test while it is the
    // current one.
    auto context = std::make_unique<ContextRender>();
    ASSERT_TRUE(context->createDevice(DeviceWindow{nullptr, 8, 8, false}, Backend::Null));
    EXPECT_EQ(ContextRender::getCurrentContext(), context.get());
    // Merely constructing a second context does not make it current, nor does it take over when
    // the first is destroyed.
    ContextRender other;
    context.reset();
    EXPECT_EQ(ContextRender::getCurrentContext(), nullptr);
    ContextRender::drawScreenQuad(-1, -1, 1, 1, 8, 8); // nothing to draw with, nothing dereferenced
}

TEST_F(RenderDeviceTest, ThinOperationsFixTheirArguments)
{
    // drawScreenQuad is static and finds its device through the current context.
    ContextRender::setCurrentContext(&context);
    context.beginSceneAndClear();
    // The three flags choose colour, depth and stencil in that order, so this clear must reach the
    // device with the depth and stencil bits but not the target bit.
    context.clear(0x11223344u, 0.5f, 7, false, true, true);
    context.setStreamSource(0, {}, 20, 0);
    context.setStreamSource(1, {}, 8, kStreamInstanceData | 1);
    // Resetting two streams issues two calls; with the one for stream 1 above that makes the three
    // expected below.
    context.resetStreamFrequencies(2);
    ContextRender::drawScreenQuad(-1, -1, 1, 1, 1280, 720);
    context.endScene();

    const auto clears = device->callsOf(NullOp::Clear);
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0].a, kClearTarget);
    // The opening clear is opaque black and touches colour alone; depth is left for an explicit
    // clear.
    EXPECT_EQ(clears[0].b, 0xFF000000u);
    EXPECT_EQ(clears[0].z, 1.0f);
    EXPECT_EQ(clears[1].a, kClearZBuffer | kClearStencil);
    EXPECT_EQ(clears[1].c, 7u);
    const auto freqs = device->callsOf(NullOp::SetStreamFrequency);
    ASSERT_EQ(freqs.size(), 3u); // stream 0's zero frequency is not set
    EXPECT_EQ(freqs[0].index, 1u);
    EXPECT_EQ(device->streamFrequency(0), 1u);
    EXPECT_EQ(device->streamFrequency(1), 1u);
    // The screen quad reaches the device with the null device's half texel.
    const auto* quad = reinterpret_cast<const QuadVertex*>(device->lastUserVertices().data());
    ASSERT_EQ(device->lastUserVertices().size(), 4 * sizeof(QuadVertex));
    EXPECT_FLOAT_EQ(quad[0].u, 0.5f / 1280);
    // A strip of four vertices gives 4 - 2 = 2 triangles.
    EXPECT_EQ(device->callsOf(NullOp::DrawUP)[0].b, 2u);
    EXPECT_EQ(device->ruleViolations(), 0u);
}

TEST_F(RenderDeviceTest, TextureUploadStateTable)
{
    Texture texture;
    // Bytes still being read: nothing happens.
    EXPECT_FALSE(texture.upload(&context));
    EXPECT_EQ(device->count(NullOp::CreateTexture), 0u);

    // The bytes are attached before the texture is marked loaded, since a loaded texture without
    // bytes finishes its upload with no device object.
    texture.setFileBuffer(ddsfiles::fileBufferWith("table.dds", ddsfiles::makeDds({})));
    texture.setLoaded();
    EXPECT_TRUE(texture.upload(&context));
    EXPECT_TRUE(texture.isUploaded());
    // Loaded and uploaded do not hold together: a finished upload clears the first, sets the
    // second and drops the file buffer.
    EXPECT_FALSE(texture.isLoaded());
    EXPECT_EQ(texture.getFileBuffer(), nullptr);
    EXPECT_TRUE(texture.getTexture());
    EXPECT_EQ(device->count(NullOp::CreateTexture), 1u);

    texture.setLoaded(); // even a stray second mark creates nothing more
    EXPECT_TRUE(texture.upload(&context));
    EXPECT_EQ(device->count(NullOp::CreateTexture), 1u);
}

TEST_F(RenderDeviceTest, UndecodableOrMissingBytesStillFinishTheUploadWithoutATexture)
{
    platform::LogCapture log;
    Texture broken, empty;
    broken.setFileBuffer(ddsfiles::fileBufferWith("broken.tga", std::vector<uint8_t>(10, 'x')));
    broken.setLoaded();
    empty.setLoaded(); // a failed load completes as loaded, without bytes
    // True means that the upload is finished, not that a texture exists. Whoever needs the texture
    // must check its handle.
    EXPECT_TRUE(broken.upload(&context));
    EXPECT_TRUE(empty.upload(&context));
    EXPECT_FALSE(broken.getTexture());
    EXPECT_FALSE(empty.getTexture());
    EXPECT_TRUE(broken.isUploaded());
    // The log names the file, which is the way to tell which texture came out empty.
    EXPECT_TRUE(log.contains("broken.tga"));
}

TEST_F(RenderDeviceTest, CubeMapsNeedSixFaces)
{
    ddsfiles::DdsSpec spec{4, 4, 1, ddsfiles::fourCC("DXT1")};
    spec.cube = true;
    CubeMap cube, flat;
    cube.setFileBuffer(ddsfiles::fileBufferWith("sky.dds", ddsfiles::makeDds(spec)));
    flat.setFileBuffer(ddsfiles::fileBufferWith("flat.dds", ddsfiles::makeDds({})));
    cube.setLoaded();
    flat.setLoaded();
    EXPECT_TRUE(cube.upload(&context));
    // A flat image finishes its upload like the cube does, but its handle stays null.
    EXPECT_TRUE(flat.upload(&context));
    EXPECT_EQ(device->textureInfo(cube.getTexture()).kind, TextureKind::Cube);
    EXPECT_FALSE(flat.getTexture());
}

TEST_F(RenderDeviceTest, TexturesReleaseTheirDeviceObjectsAndOutliveTheDeviceSafely)
{
    {
        Texture texture;
        texture.setFileBuffer(ddsfiles::fileBufferWith("scoped.dds", ddsfiles::makeDds({})));
        texture.setLoaded();
        texture.upload(&context);
        EXPECT_EQ(device->liveTextures(), 1u);
    }
    // Leaving the inner scope destroyed the texture, and its destructor gave the device object
    // back.
    EXPECT_EQ(device->liveTextures(), 0u);
    Texture late;
    late.setFileBuffer(ddsfiles::fileBufferWith("late.dds", ddsfiles::makeDds({})));
    late.setLoaded();
    late.upload(&context);
    // The release must be explicit: `late` is a local and would otherwise be destroyed before the
    // fixture's context and its device.
    context.release(); // `late` is destroyed after its device: nothing to release
}

TEST_F(RenderDeviceTest, RenderTargetKeepsTheMainDepthOnlyWhenAskedAndRestoresIt)
{
    // The three cases: a depth surface of its own, the main depth surface kept bound, and no depth
    // at all.
    RenderToTexture own, keep, none;
    ASSERT_TRUE(own.create(&context, 1280, 720, Format::A8R8G8B8, Format::D24S8, false));
    ASSERT_TRUE(keep.create(&context, 1280, 720, Format::A8R8G8B8, Format::D24S8, true));
    ASSERT_TRUE(none.create(&context, 64, 64, Format::R32F, Format::Unknown, false));
    EXPECT_TRUE(own.isLoaded());
    EXPECT_TRUE(own.isUploaded());
    // A render target has no file to wait for, so it counts as loaded and uploaded from its
    // creation, and upload simply succeeds.
    EXPECT_TRUE(own.upload(&context));
    EXPECT_EQ(device->colorOf(own.getSurface()), 0u);
    const SurfaceHandle main = device->mainDepthStencil();

    ASSERT_TRUE(own.begin(&context));
    EXPECT_NE(device->depthStencil(), main);
    EXPECT_TRUE(device->depthStencil());
    own.end(&context);
    ASSERT_TRUE(keep.begin(&context));
    // Although a depth format was given, the keep flag wins and the main depth surface stays bound
    // during the pass.
    EXPECT_EQ(device->depthStencil(), main);
    EXPECT_EQ(device->renderTarget(0), keep.getSurface());
    keep.end(&context);
    ASSERT_TRUE(none.begin(&context));
    EXPECT_FALSE(device->depthStencil());
    EXPECT_EQ(device->viewport().width, 64u);
    none.end(&context);
    EXPECT_EQ(device->depthStencil(), main);
    EXPECT_EQ(device->renderTarget(0), device->backBuffer());
    EXPECT_EQ(device->ruleViolations(), 0u);

    // Filling needs no begin and end around it; it is called here after the passes have closed.
    none.fill(&context, 0xFF00FF00u);
    EXPECT_EQ(device->colorOf(none.getSurface()), 0xFF00FF00u);
    own.setAsRenderTarget(&context, 2);
    EXPECT_EQ(device->renderTarget(2), own.getSurface());
}

TEST_F(RenderDeviceTest, FailedRenderTargetIsInertEverywhere)
{
    // Both parts of a render target are made to fail, the texture and the render-to-surface
    // object.
    device->failNext(NullFailure::Texture);
    device->failNext(NullFailure::RenderToSurface);
    RenderToTexture target;
    EXPECT_FALSE(target.create(&context, 256, 256, Format::A8R8G8B8, Format::D24S8, true));
    EXPECT_FALSE(target.begin(&context));
    // The begin above returned false, and this end is still accepted without counting as
    // unbalanced.
    target.end(&context);
    target.fill(&context, 1);
    target.setAsRenderTarget(&context, 1);
    EXPECT_FALSE(target.getTexture());
    EXPECT_EQ(device->renderTarget(0), device->backBuffer());
    // Slot 1 stays empty because binding a failed target does nothing.
    EXPECT_FALSE(device->renderTarget(1));
    EXPECT_EQ(device->depthStencil(), device->mainDepthStencil());
    EXPECT_EQ(device->ruleViolations(), 0u);
}

TEST_F(RenderDeviceTest, ScreenTargetsAreMadeOnceAndReleased)
{
    createScreenTargets(&context, 1280, 720);
    RenderToTexture* a = screenTargetA();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(screenTargetB(), nullptr);
    EXPECT_EQ(a->getWidth(), 1280u);
    EXPECT_EQ(a->getDepthFormat(), Format::D24S8);
    EXPECT_FALSE(a->getKeepMainDepth());
    // While the targets exist a second call changes nothing, whatever size it asks for; the same
    // object is returned.
    createScreenTargets(&context, 640, 480);
    EXPECT_EQ(screenTargetA(), a);
    setScreenTargetAKeepMainDepth(true);
    EXPECT_TRUE(a->getKeepMainDepth());
    EXPECT_FALSE(screenTargetB()->getKeepMainDepth());
    // The targets are global and hold device textures, so they are released while the fixture's
    // device is still alive.
    releaseScreenTargets();
    EXPECT_EQ(screenTargetA(), nullptr);
    EXPECT_EQ(device->liveTextures(), 0u);
}

TEST(ArrayBufferTest, CloneSharesTheBytesAndCopiesTheDescription)
{
    std::vector<uint16_t> indices(300, 1);
    // 300 indices of 2 bytes make 600 bytes, and as triangles they make 300 / 3 = 100 primitives.
    ArrayBufferGeneric stream(indices.data(), 2, 300, kArrayKindIndex, 100);
    stream.frequency = kStreamIndexedData | 4;
    stream.elements.push_back({0, 0, decltype_::kFloat3, 0, usage::kPosition, 0});
    EXPECT_EQ(stream.byteSize(), 600u);
    EXPECT_STREQ(stream.name(), "TODO");
    const std::unique_ptr<ArrayBuffer> copy = stream.clone();
    // Both streams point into the caller's vector and neither copies it, so the vector has to
    // outlive them.
    EXPECT_EQ(copy->data(), stream.data());
    EXPECT_EQ(copy->count(), 300u);
    EXPECT_EQ(copy->kind(), kArrayKindIndex);
    EXPECT_EQ(copy->primitiveCount(), 100u);
    EXPECT_EQ(copy->frequency, stream.frequency);
    ASSERT_EQ(copy->elements.size(), 1u);
    indices[0] = 42; // the source's bytes change what the clone sees
    EXPECT_EQ(static_cast<uint16_t*>(copy->data())[0], 42);
    // The element list, unlike the bytes, belongs to each stream: clearing the source leaves the
    // clone's one element in place.
    stream.elements.clear();
    EXPECT_EQ(copy->elements.size(), 1u);
}

} // namespace
