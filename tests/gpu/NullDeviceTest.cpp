// The recording null device: the rules tests rely on it to enforce.

#include "platform/gpu/NullDevice.h"

#include "DdsFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace gpu;

namespace {

// Drives the recording null device directly and reads the outcome back from three places: its
// current state (targets, depth, viewport, buffer and uniform bytes), its log of calls, and its
// counter of rule violations. The fixture builds a fresh device for each test, so counts start at
// zero, but within one test they add up. Failures are armed with failNext before the creation they
// should hit.
class NullDeviceTest : public ::testing::Test {
protected:
    NullDevice device{1280, 720};
};

TEST_F(NullDeviceTest, FailedCreationsGiveNullHandlesOnWhichEverythingIsANoOp)
{
    // Arming a failure affects one creation of its kind: the vertex buffer made at the end of this
    // test succeeds without any reset.
    device.failNext(NullFailure::Buffer);
    device.failNext(NullFailure::TextureDecode);
    device.failNext(NullFailure::RenderToSurface);
    device.failNext(NullFailure::Program);
    const BufferHandle vb = device.createVertexBuffer(64);
    // The bytes themselves are a decodable image, so the null handle comes from the armed failure
    // and not from the data.
    const TextureHandle tex = device.createTextureFromFile(ddsfiles::makeDds({}), "t.dds");
    const RenderToSurfaceHandle rts = device.createRenderToSurface(8, 8, Format::A8R8G8B8, true, Format::D24S8);
    std::string log;
    const ProgramHandle program = device.createProgram({"v", "f", {}}, &log);
    EXPECT_FALSE(vb);
    EXPECT_FALSE(tex);
    EXPECT_FALSE(rts);
    EXPECT_FALSE(program);
    EXPECT_FALSE(log.empty());

    EXPECT_EQ(device.lock(vb, 0, 0), nullptr);
    device.unlock(vb);
    device.releaseBuffer(vb);
    // The null texture goes through textureSurface first, so that call has to tolerate it as well
    // as the begin that receives its result.
    EXPECT_FALSE(device.beginRenderToSurface(rts, device.textureSurface(tex, 0)));
    device.endRenderToSurface(rts);
    device.setTexture(0, tex, {});
    EXPECT_EQ(device.uniformLocation(program, "x"), -1);
    // Null handles do not count as misuse, not even an end whose begin returned false. Callers can
    // therefore run their normal path after a failed creation.
    EXPECT_EQ(device.ruleViolations(), 0u);
    // The next creations succeed again.
    EXPECT_TRUE(device.createVertexBuffer(64));
}

TEST_F(NullDeviceTest, LockChecksItsRangeAndBytesStayForInspection)
{
    const BufferHandle vb = device.createVertexBuffer(16);
    ASSERT_TRUE(vb);
    // Offset 8 plus 9 bytes reaches 17, one past the 16-byte buffer.
    EXPECT_EQ(device.lock(vb, 8, 9), nullptr);
    // An offset equal to the buffer's size is refused too, since it leaves no byte to lock.
    EXPECT_EQ(device.lock(vb, 16, 0), nullptr);
    // A size of 0 means up to the end: from offset 4 that is 16 - 4 = 12 bytes, exactly what the
    // memset below fills.
    auto* p = static_cast<uint8_t*>(device.lock(vb, 4, 0));
    ASSERT_NE(p, nullptr);
    std::memset(p, 7, 12);
    device.unlock(vb);
    const auto bytes = device.bufferBytes(vb);
    ASSERT_EQ(bytes.size(), 16u);
    // Byte 3 lies just before the locked range; its zero shows that the lock's offset was applied
    // and that new buffers start out zeroed.
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[4], 7);
    EXPECT_EQ(bytes[15], 7);
}

TEST_F(NullDeviceTest, NestedScenesAndUnbalancedRenderToSurfaceAreCounted)
{
    device.beginScene();
    device.beginScene();
    EXPECT_EQ(device.ruleViolations(), 1u);
    device.endScene();
    device.endScene();
    // The refused second begin added no nesting level, so the first end closes the scene and the
    // second finds none open: 1 + 1 = 2.
    EXPECT_EQ(device.ruleViolations(), 2u);

    const TextureHandle rt = device.createRenderTargetTexture(64, 64, Format::A8R8G8B8);
    const RenderToSurfaceHandle rts = device.createRenderToSurface(64, 64, Format::A8R8G8B8, false, Format::Unknown);
    device.beginScene();
    // The pass opens a scene of its own. The clash is counted, yet the call still returns true, so
    // the counter is what reveals the mistake.
    EXPECT_TRUE(device.beginRenderToSurface(rts, device.textureSurface(rt, 0))); // a scene inside a scene
    EXPECT_EQ(device.ruleViolations(), 3u);
}

TEST_F(NullDeviceTest, RenderToSurfaceBindsItsTargetAndRestoresThePreviousBindings)
{
    const TextureHandle rt = device.createRenderTargetTexture(256, 128, Format::A8R8G8B8);
    const SurfaceHandle surface = device.textureSurface(rt, 0);
    const RenderToSurfaceHandle own = device.createRenderToSurface(256, 128, Format::A8R8G8B8, true, Format::D24S8);
    const RenderToSurfaceHandle bare = device.createRenderToSurface(256, 128, Format::A8R8G8B8, false, Format::Unknown);

    // No beginScene comes before this, because the pass brings its own scene; that keeps the final
    // violation count at zero.
    ASSERT_TRUE(device.beginRenderToSurface(own, surface));
    EXPECT_EQ(device.renderTarget(0), surface);
    EXPECT_TRUE(device.depthStencil());
    EXPECT_NE(device.depthStencil(), device.mainDepthStencil());
    EXPECT_EQ(device.viewport().width, 256u);
    device.endRenderToSurface(own);
    EXPECT_EQ(device.renderTarget(0), device.backBuffer());
    EXPECT_EQ(device.depthStencil(), device.mainDepthStencil());
    EXPECT_EQ(device.viewport().width, 1280u);

    ASSERT_TRUE(device.beginRenderToSurface(bare, surface));
    // A pass created without depth unbinds the depth surface while it runs instead of leaving the
    // main one bound.
    EXPECT_FALSE(device.depthStencil());
    device.endRenderToSurface(bare);
    EXPECT_EQ(device.depthStencil(), device.mainDepthStencil());
    EXPECT_EQ(device.ruleViolations(), 0u);
}

TEST_F(NullDeviceTest, SettingTargetZeroResetsTheViewport)
{
    const TextureHandle shadow = device.createRenderTargetTexture(1024, 1024, Format::R32F);
    device.setViewport({0, 0, 10, 10});
    // Binding slot 0 replaces the 10 x 10 viewport with the whole 1024 x 1024 target, so a custom
    // viewport has to be set after the target.
    device.setRenderTarget(0, device.textureSurface(shadow, 0));
    EXPECT_EQ(device.viewport(), (Viewport{0, 0, 1024, 1024}));
    // Slot 1 leaves the viewport alone: the width stays 1024 although the back buffer is 1280
    // wide.
    device.setRenderTarget(1, device.backBuffer());
    EXPECT_EQ(device.viewport().width, 1024u);
}

TEST_F(NullDeviceTest, OnlyIndexedDrawsInstance)
{
    const BufferHandle ib = device.createIndexBuffer(12, Format::Index16);
    device.setIndices(ib);
    // The low part of the frequency carries the instance count, here 25, combined with the flag
    // that marks indexed data.
    device.setStreamFrequency(0, kStreamIndexedData | 25);
    device.setStreamFrequency(1, kStreamInstanceData | 1);
    device.drawIndexedPrimitive(Primitive::TriangleList, 0, 0, 4, 0, 2);
    // The instancing frequencies are still set here, yet this draw is recorded with one instance.
    device.drawPrimitive(Primitive::TriangleList, 0, 2);
    // A plain frequency of 1 ends instancing, so the second indexed draw goes back to one
    // instance.
    device.setStreamFrequency(0, 1);
    device.drawIndexedPrimitive(Primitive::TriangleList, 0, 0, 4, 0, 2);
    const auto indexed = device.callsOf(NullOp::DrawIndexed);
    ASSERT_EQ(indexed.size(), 2u);
    EXPECT_EQ(indexed[0].instances, 25u);
    EXPECT_EQ(indexed[0].b, 2u);
    EXPECT_EQ(indexed[1].instances, 1u);
    EXPECT_EQ(device.callsOf(NullOp::Draw)[0].instances, 1u);
    // A list of 2 triangles takes 2 x 3 = 6 vertices, hence the expected 6.
    EXPECT_EQ(device.callsOf(NullOp::Draw)[0].c, 6u);
}

TEST_F(NullDeviceTest, TexturesFromFilesParseTheirHeaders)
{
    ddsfiles::DdsSpec cube{8, 8, 1, ddsfiles::fourCC("DXT1")};
    cube.cube = true;
    const TextureHandle flat = device.createTextureFromFile(ddsfiles::makeDds({8, 4, 2, 0}), "a.dds");
    const TextureHandle cubeMap = device.createCubeTextureFromFile(ddsfiles::makeDds(cube), "c.dds");
    // A readable image without the cube flag is refused as a cube map, just as undecodable bytes
    // are refused as a texture.
    const TextureHandle notCube = device.createCubeTextureFromFile(ddsfiles::makeDds({}), "flat.dds");
    const std::vector<uint8_t> junk(40, 1);
    const TextureHandle broken = device.createTextureFromFile(junk, "junk.tga");
    ASSERT_TRUE(flat);
    ASSERT_TRUE(cubeMap);
    EXPECT_FALSE(notCube);
    EXPECT_FALSE(broken);
    EXPECT_EQ(device.textureInfo(flat).levels, 2u);
    EXPECT_EQ(device.textureInfo(flat).width, 8u);
    EXPECT_EQ(device.textureInfo(cubeMap).kind, TextureKind::Cube);
    // Halving 8 down to 1 gives 8, 4, 2, 1, so four levels. The flat texture above keeps the two
    // levels its header states.
    EXPECT_EQ(device.textureInfo(cubeMap).levels, 4u); // no stored mips: a full chain is made
    device.releaseTexture(flat);
    device.releaseTexture(cubeMap);
    // Two releases bring the count to zero, so the two failed creations left no live texture
    // behind.
    EXPECT_EQ(device.liveTextures(), 0u);
}

TEST_F(NullDeviceTest, UniformsAreRecordedByName)
{
    const ProgramHandle program = device.createProgram({"v", "f", {}}, nullptr);
    const int loc = device.uniformLocation(program, "delta");
    // Asking again for a name returns the same location, and a different name gets a different
    // one, so a location identifies its name.
    EXPECT_EQ(device.uniformLocation(program, "delta"), loc);
    EXPECT_NE(device.uniformLocation(program, "other"), loc);
    const float value = 0.25f;
    device.setUniform(program, loc, UniformType::Float, 1, &value);
    const auto bytes = device.uniformValue(program, "delta");
    ASSERT_EQ(bytes.size(), 4u);
    float read;
    std::memcpy(&read, bytes.data(), 4);
    EXPECT_EQ(read, 0.25f);
    // setUniform receives just a location; the device maps it back to the name for the log.
    EXPECT_EQ(device.callsOf(NullOp::SetUniform).back().name, "delta");
}

TEST_F(NullDeviceTest, DeclarationsRejectEmptyAndUnknownElementLists)
{
    // The colour starts at byte 12 because three 4-byte floats precede it. The end marker closes
    // the list and is not counted, which leaves two elements.
    const VertexElement good[] = {
        {0, 0, decltype_::kFloat3, 0, usage::kPosition, 0}, {0, 12, decltype_::kColor, 0, usage::kColor, 0}, kDeclEnd};
    // One element of unknown type, here 99, rejects the whole declaration.
    const VertexElement unknown[] = {{0, 0, 99, 0, usage::kPosition, 0}, kDeclEnd};
    const VertexElement onlyEnd[] = {kDeclEnd};
    const DeclarationHandle d = device.createVertexDeclaration(good);
    ASSERT_TRUE(d);
    EXPECT_EQ(device.declarationElements(d)->size(), 2u);
    EXPECT_FALSE(device.createVertexDeclaration(unknown));
    EXPECT_FALSE(device.createVertexDeclaration(onlyEnd));
}

} // namespace
