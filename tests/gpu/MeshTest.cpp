// The device half of meshes over the recording null device: the upload
// protocol, stream numbering, the draw calls, meshes without data or with
// refused device objects, and the double-buffered instance streams.

#include "engine/loading/FileBuffer.h"
#include "platform/gpu/NullDevice.h"
#include "render/device/ContextRender.h"
#include "render/device/Mesh.h"
#include "render/device/MeshDoubleBufferInstance.h"
#include "render/device/MeshWriter.h"
#include "tests/support/TempFolder.h"
#include "tools/MeshShapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace gpu;

namespace {

// Gives each test a context of its own on a null device that records calls, so tests can assert on
// what reached the device. Meshes are locals of the test bodies and so are destroyed before the
// context they uploaded to.
class MeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so the tests use device without
        // checking it for null.
        ASSERT_TRUE(context.createDevice(DeviceWindow{nullptr, 64, 64, false}, Backend::Null));
        // The downcast is valid because Backend::Null was requested just above.
        device = static_cast<NullDevice*>(context.getDevice());
    }

    // A mesh read from the bytes of a ".mesh" file and marked loaded.
    std::unique_ptr<Mesh> fileMesh(const MeshFileContent& content)
    {
        std::vector<char> bytes;
        // EXPECT and not ASSERT, because the fatal macros return void and cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(encodeMeshFile(content, bytes));
        const std::string path = (folder.path() / "m.mesh").string();
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before FileBuffer reads them.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        auto file = std::make_unique<FileBuffer>(path);
        EXPECT_TRUE(file->load());
        // Kept so that a test can compare device buffers with the raw file by offset. A later
        // fileMesh call overwrites it.
        fileBytes = bytes;
        auto mesh = std::make_unique<Mesh>(path);
        EXPECT_TRUE(mesh->readFile(std::move(file)));
        // upload() returns false until this has been called, even when the data has already been
        // read.
        mesh->setLoaded();
        return mesh;
    }

    // A stream over `bytes` (kept by the test) with one element.
    static std::unique_ptr<ArrayBuffer> stream(std::vector<uint8_t>& bytes, uint32_t elementSize, uint8_t type,
                                               uint8_t usage, uint8_t usageIndex, uint32_t primitives = 0)
    {
        // The element count is the byte size divided by elementSize: 108 bytes at 12 each make 9.
        // The buffer works on the vector's own storage, so the vector must not be resized while
        // the stream is in use.
        auto s = std::make_unique<ArrayBufferGeneric>(bytes.data(), elementSize, uint32_t(bytes.size() / elementSize),
                                                      kArrayKindVertex, primitives);
        // The element is written with stream number 0 whatever the mesh holds. The upload gives
        // out the real numbers, as the declaration checks in the tests show.
        s->elements.push_back({0, 0, type, 0, usage, usageIndex});
        return s;
    }

    // Filters the recorded calls down to the two draw operations, in call order. The result is a
    // copy and stays usable after clearCalls().
    std::vector<NullCall> draws() const
    {
        std::vector<NullCall> out;
        for (const NullCall& c : device->calls())
            if (c.op == NullOp::Draw || c.op == NullOp::DrawIndexed)
                out.push_back(c);
        return out;
    }

    testsupport::TempFolder folder{"mesh_test"};
    ContextRender context;
    NullDevice* device = nullptr;
    std::vector<char> fileBytes;
};

TEST_F(MeshTest, AFileMeshUploadsOnceWithOneCopyOfItsBytes)
{
    const meshgen::Shape box = meshgen::box({1, 1, 1}, true);
    Mesh unloaded;
    EXPECT_FALSE(unloaded.upload(&context)) << "not loaded yet";
    EXPECT_TRUE(device->calls().empty());

    std::unique_ptr<Mesh> mesh = fileMesh(meshgen::toFileContent(box));
    ASSERT_TRUE(mesh->upload(&context));
    EXPECT_TRUE(mesh->isUploaded());
    EXPECT_EQ(mesh->getVertexCount(), 24u);
    EXPECT_EQ(mesh->getTriangleCount(), 12u);
    EXPECT_EQ(device->count(NullOp::CreateVertexBuffer), 1u);
    EXPECT_EQ(device->count(NullOp::CreateIndexBuffer), 1u);
    EXPECT_EQ(device->count(NullOp::Lock), 2u) << "one lock and copy per buffer";

    const Mesh::DeviceStream* vertices = mesh->getDeviceStream(Mesh::kVertexStream);
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(vertices->number, 0u);
    EXPECT_EQ(vertices->stride, 48u);
    const auto vertexBytes = device->bufferBytes(vertices->buffer);
    // The file holds the header, the subset table (two entries for this box), the vertices and
    // then the indices. Vertex data is 24 * 48 = 1152 bytes, so the indices start that far behind
    // vertexAt.
    const size_t vertexAt = sizeof(MeshHeader) + 2 * sizeof(MeshSubset);
    ASSERT_EQ(vertexBytes.size(), 24u * 48);
    EXPECT_EQ(std::memcmp(vertexBytes.data(), fileBytes.data() + vertexAt, vertexBytes.size()), 0);
    const auto indexBytes = device->bufferBytes(mesh->getIndexBuffer());
    ASSERT_EQ(indexBytes.size(), 36u * 2) << "16-bit indices";
    EXPECT_EQ(std::memcmp(indexBytes.data(), fileBytes.data() + vertexAt + 24 * 48, indexBytes.size()), 0);
    const auto* elements = device->declarationElements(mesh->getDeclaration());
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->size(), 4u) << "position, normal, set 0, tangent";
    EXPECT_EQ((*elements)[3].usage, usage::kTangent);
    // Position takes 12 bytes, normal 12 and texture set 0 takes 8, which puts the tangent at 32.
    // Its 16 bytes complete the stride of 48.
    EXPECT_EQ((*elements)[3].offset, 32);

    device->clearCalls();
    EXPECT_TRUE(mesh->upload(&context));
    EXPECT_TRUE(device->calls().empty()) << "a second upload makes nothing";

    // Draws: all, by subset, and all subsets after a bind.
    mesh->bind(&context);
    mesh->drawAll(&context);
    mesh->drawSubset(1, &context);
    mesh->drawSubset(2, &context); // past the table: nothing
    auto calls = draws();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, NullOp::DrawIndexed);
    // For an indexed draw, a is the first index, b the triangle count and c the vertex count.
    // Subset 1 starts at index 24, behind 8 triangles of 3 indices, and its 4 triangles complete
    // the 12.
    EXPECT_EQ(calls[0].a, 0u);
    EXPECT_EQ(calls[0].b, 12u);
    EXPECT_EQ(calls[0].c, 24u);
    EXPECT_EQ(calls[1].a, 24u) << "the second subset starts after the sides";
    EXPECT_EQ(calls[1].b, 4u);
    device->clearCalls();
    // Does its own binding, once for both subsets: a second SetDeclaration or SetIndices would
    // mean state is set again per subset.
    mesh->drawAllSubsets(&context);
    EXPECT_EQ(device->count(NullOp::SetDeclaration), 1u);
    EXPECT_EQ(device->count(NullOp::SetIndices), 1u);
    EXPECT_EQ(draws().size(), 2u);

    // Released: every device object goes; a new upload makes them again.
    mesh->release();
    EXPECT_FALSE(mesh->isUploaded());
    EXPECT_EQ(device->liveBuffers(), 0u);
    EXPECT_EQ(device->count(NullOp::ReleaseDeclaration), 1u);
    device->clearCalls();
    mesh->drawAll(&context);
    EXPECT_TRUE(draws().empty());
    // Works without reading the file again, so release() must give up the device objects but keep
    // the mesh data.
    EXPECT_TRUE(mesh->upload(&context));
    EXPECT_EQ(device->liveBuffers(), 2u);
}

TEST_F(MeshTest, StreamsAreNumberedByNameAndUnindexedMeshesDrawPrimitives)
{
    // Three triangles of positions, plus a colour stream whose name sorts first.
    std::vector<uint8_t> positions(9 * 12), colours(9 * 4);
    Mesh mesh;
    mesh.addVertexStream("Vertices", stream(positions, 12, decltype_::kFloat3, usage::kPosition, 0, 3));
    mesh.addVertexStream("Colors", stream(colours, 4, decltype_::kColor, usage::kColor, 0));
    // Holds a single vertex, so the count of 9 checked below tells the first stream from this one.
    std::vector<uint8_t> other(12);
    mesh.addVertexStream("Vertices", stream(other, 12, decltype_::kFloat3, usage::kPosition, 0, 1));
    mesh.setLoaded();
    EXPECT_EQ(mesh.getVertexStream("Vertices")->count(), 9u) << "the first stream of a name stays";
    mesh.buildTriangleList();
    EXPECT_TRUE(mesh.getTrianglePositions().empty()) << "no indices, no triangles";

    ASSERT_TRUE(mesh.upload(&context));
    // Numbers follow the order of the names, not of the calls: "Colors" was added second but gets
    // 0. Declaration and bind have to use the same numbers, which the checks below compare.
    EXPECT_EQ(mesh.getDeviceStream("Colors")->number, 0u);
    EXPECT_EQ(mesh.getDeviceStream("Vertices")->number, 1u);
    const auto* elements = device->declarationElements(mesh.getDeclaration());
    ASSERT_EQ(elements->size(), 2u);
    EXPECT_EQ((*elements)[0].usage, usage::kColor);
    EXPECT_EQ((*elements)[0].stream, 0);
    EXPECT_EQ((*elements)[1].usage, usage::kPosition);
    EXPECT_EQ((*elements)[1].stream, 1);

    device->clearCalls();
    mesh.bind(&context);
    const auto sources = device->callsOf(NullOp::SetStreamSource);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].index, 0u);
    // Here a is the stride of the stream: 4 bytes for a colour, 12 for a position.
    EXPECT_EQ(sources[0].a, 4u);
    EXPECT_EQ(sources[1].index, 1u);
    EXPECT_EQ(sources[1].a, 12u);
    EXPECT_EQ(device->count(NullOp::SetIndices), 0u);
    mesh.drawAll(&context);
    const auto calls = draws();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, NullOp::Draw);
    // With no index buffer the count comes from the primitives value given to the position stream,
    // 3 triangles for 9 vertices.
    EXPECT_EQ(calls[0].b, 3u);
    device->clearCalls();
    mesh.resetStreamFrequencies(&context);
    const auto resets = device->callsOf(NullOp::SetStreamFrequency);
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_EQ(resets[1].index, 1u);
    // A frequency of 1 is the ordinary, non-instanced setting, restored on both streams.
    EXPECT_EQ(resets[1].a, 1u);
}

TEST_F(MeshTest, MeshesWithoutDataOrWithRefusedBuffersDrawNothing)
{
    // A failed load: loaded, no data. It uploads to nothing at all.
    Mesh failed("missing.mesh");
    failed.setLoaded();
    // A mesh that failed to load still uploads successfully, as an empty one. Callers can then
    // draw it without a special case.
    ASSERT_TRUE(failed.upload(&context));
    EXPECT_EQ(device->liveBuffers(), 0u);
    failed.drawAllSubsets(&context);
    failed.drawAll(&context);
    EXPECT_TRUE(draws().empty());

    // Refused buffers and a refused declaration: no lock through a null
    // buffer, and nothing drawn from what is missing.
    const MeshFileContent content = meshgen::toFileContent(meshgen::box({1, 1, 1}));
    for (NullFailure refused : {NullFailure::Buffer, NullFailure::Declaration}) {
        std::unique_ptr<Mesh> mesh = fileMesh(content);
        device->clearCalls();
        // Refuses just the next creation of that kind. After a refused buffer the other one is
        // still made and filled, giving one lock; a refused declaration leaves both buffers,
        // giving two.
        device->failNext(refused);
        ASSERT_TRUE(mesh->upload(&context)) << "device results do not hold the upload up";
        EXPECT_EQ(device->count(NullOp::Lock), refused == NullFailure::Buffer ? 1u : 2u);
        mesh->drawAllSubsets(&context);
        mesh->drawAll(&context);
        EXPECT_TRUE(draws().empty());
        mesh->release();
    }

    // A mesh that outlives its device lets go of nothing twice.
    {
        std::unique_ptr<Mesh> mesh = fileMesh(content);
        ASSERT_TRUE(mesh->upload(&context));
        // Takes the device away while the mesh still holds handles to it. The fixture's device
        // pointer must not be used after this, so the block stays last in the test.
        context.release();
        mesh->drawAll(&context);
        mesh->release();
    }
}

TEST_F(MeshTest, InstancesAlternateBetweenTwoBuffersAndEachDrawUsesTheOneJustFilled)
{
    struct Instance {
        float offset[2];
    };
    // Room for 8 instances of 8 bytes. This is the capacity that limits the oversized draw further
    // down.
    std::vector<uint8_t> quad(4 * 12), instances(8 * sizeof(Instance));
    std::vector<uint16_t> quadIndices = {0, 1, 2, 0, 2, 3};
    MeshDoubleBufferInstance mesh;
    mesh.addVertexStream("Vertices", stream(quad, 12, decltype_::kFloat3, usage::kPosition, 0, 2));
    auto indices = std::make_unique<ArrayBufferGeneric>(quadIndices.data(), 2, 6, kArrayKindIndex, 2);
    mesh.setIndexStream(std::move(indices));
    const MeshSubset whole{0, 2, {}};
    mesh.setSubsets(&whole, 1);
    auto perInstance = stream(instances, sizeof(Instance), decltype_::kFloat2, usage::kTexCoord, 4);
    // The flag marks the stream as per-instance data and the 1 advances it by one element per
    // instance.
    perInstance->frequency = kStreamInstanceData | 1;
    mesh.setInstanceBuffer(std::move(perInstance));
    mesh.setLoaded();
    ASSERT_TRUE(mesh.upload(&context));

    const auto* elements = device->declarationElements(mesh.getDeclaration());
    ASSERT_EQ(elements->size(), 2u);
    EXPECT_EQ((*elements)[1].usage, usage::kTexCoord);
    EXPECT_EQ((*elements)[1].stream, 1) << "the instance stream follows the mesh's own";
    const BufferHandle first = mesh.getInstanceBuffer(0).buffer, second = mesh.getInstanceBuffer(1).buffer;
    ASSERT_TRUE(first && second && first.id != second.id);
    EXPECT_EQ(mesh.getInstanceBuffer(0).number, 1u);

    // Runs one frame: rewrite the source array in place, copy count instances to the device, draw,
    // reset. The log is cleared first, so afterwards it describes this frame alone. The locks are
    // taken before bind() and so belong to the fill.
    auto fillAndDraw = [&](uint32_t count, float mark) {
        for (uint32_t i = 0; i < 8; ++i) {
            const Instance value{{mark, float(i)}};
            std::memcpy(instances.data() + i * sizeof(Instance), &value, sizeof value);
        }
        device->clearCalls();
        mesh.fillInstances(count, sizeof(Instance));
        const auto locks = device->callsOf(NullOp::Lock);
        mesh.bind(&context);
        mesh.drawAll(&context);
        mesh.resetStreamFrequencies(&context);
        return locks;
    };
    const BufferHandle buffers[2] = {first, second};
    for (int round = 0; round < 4; ++round) {
        // Rounds 0 and 2 must fill the first buffer, 1 and 3 the second. Four rounds show that the
        // alternation wraps around.
        const BufferHandle expected = buffers[round % 2];
        const auto locks = fillAndDraw(3, float(round));
        SCOPED_TRACE(round);
        ASSERT_EQ(locks.size(), 1u) << "one lock per fill";
        EXPECT_EQ(locks[0].id, expected.id) << "first, then second, then first...";
        EXPECT_EQ(locks[0].b, 3u * sizeof(Instance));
        float written;
        // The first float of the first instance is the mark, here the round number. Old contents
        // would show an earlier round.
        std::memcpy(&written, device->bufferBytes(expected).data(), sizeof written);
        EXPECT_EQ(written, float(round));
        const auto sources = device->callsOf(NullOp::SetStreamSource);
        ASSERT_EQ(sources.size(), 2u);
        EXPECT_EQ(sources[1].index, 1u);
        EXPECT_EQ(sources[1].id, expected.id) << "the draw reads the buffer just filled";
        const auto frequencies = device->callsOf(NullOp::SetStreamFrequency);
        ASSERT_GE(frequencies.size(), 2u);
        EXPECT_EQ(frequencies[0].index, 0u);
        // Stream 0 carries the number of instances to repeat the indexed geometry for, 3, while
        // stream 1 keeps the step of 1 it was given.
        EXPECT_EQ(frequencies[0].a, kStreamIndexedData | 3);
        EXPECT_EQ(frequencies[1].a, kStreamInstanceData | 1);
        const auto calls = draws();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].instances, 3u);
        EXPECT_EQ(device->streamFrequency(0), 1u) << "reset after the instanced draw";
        EXPECT_EQ(device->streamFrequency(1), 1u) << "the instance stream too";
    }

    // No instances draw nothing; more than the stream holds draw what it holds.
    fillAndDraw(0, 9);
    EXPECT_TRUE(draws().empty());
    const auto locks = fillAndDraw(100, 9);
    ASSERT_EQ(locks.size(), 1u);
    // A request for 100 is cut to the 8 the stream holds, so the lock covers 64 bytes and the draw
    // asks for 8 instances.
    EXPECT_EQ(locks[0].b, 8u * sizeof(Instance));
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].instances, 8u);

    // A new instance stream after the upload: new buffers and a declaration
    // that holds its elements.
    std::vector<uint8_t> wider(4 * 16);
    auto replacement = stream(wider, 16, decltype_::kFloat4, usage::kTexCoord, 5);
    replacement->frequency = kStreamInstanceData | 1;
    // Replaces the stream on a mesh that is already uploaded, so it needs the context to make
    // device objects at once. Each of the two buffers has 4 * 16 = 64 bytes.
    mesh.setInstanceStream(&context, std::move(replacement));
    EXPECT_EQ(device->bufferSize(mesh.getInstanceBuffer(0).buffer), 64u);
    EXPECT_EQ(device->bufferSize(mesh.getInstanceBuffer(1).buffer), 64u);
    // Fetched again because the declaration was rebuilt; the earlier pointer belongs to the old
    // one. Usage index 5 in place of 4 identifies the new element.
    elements = device->declarationElements(mesh.getDeclaration());
    ASSERT_EQ(elements->size(), 2u);
    EXPECT_EQ((*elements)[1].usageIndex, 5);
    // Vertex buffer, index buffer and two instance buffers make four; keeping the replaced pair
    // would make six.
    EXPECT_EQ(device->liveBuffers(), 4u) << "the old instance buffers are gone";
    mesh.release();
    EXPECT_EQ(device->liveBuffers(), 0u);
}

} // namespace
