// The ".mesh" format through the real reader (LoadManager, TaskLoadMesh):
// the layouts the flags give, what the reader refuses, the writer's round
// trip and refusals, and the bounding sphere of a box.

#include "engine/loading/FileDataSaver.h"
#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "engine/loading/ThreadTask.h"
#include "platform/core/MessageSink.h"
#include "render/device/Mesh.h"
#include "render/device/MeshWriter.h"
#include "tools/MeshShapes.h"

#include "LoadingTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

using namespace loadingtest;

namespace {

// Every load runs on the test's own thread: load() pumps the two queues until they are empty, so a
// mesh it returns is complete or has failed by then. The cache is built from references to pending
// and finished, so both queues must be declared before it.
class MeshFileTest : public ::testing::Test {
protected:
    // Loads one file through the cache and the loader steps, as a collision
    // mesh (which gets its triangle list at once).
    Mesh* load(const std::string& name, const std::vector<char>& bytes)
    {
        // Messages left by an earlier load are dropped first, so a test that loads many files can
        // expect exactly one message for each refused file.
        messages.clear();
        Mesh* mesh = cache.getMesh(dir.write(name, bytes), &owner, true);
        while (ThreadTask::runOne(pending, finished)) { }
        // One completion step need not finish every task that has run, so the steps repeat until
        // one reports that it did nothing.
        while (cache.processFinishedTasks() > 0) { }
        return mesh;
    }
    static std::vector<char> encode(const MeshFileContent& content)
    {
        std::vector<char> bytes;
        std::string reason;
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which does not
        // compile in a function that returns one.
        EXPECT_TRUE(encodeMeshFile(content, bytes, &reason)) << reason;
        return bytes;
    }

    ScratchFolder dir;
    platform::MessageCapture messages;
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    LoaderCounter owner;
};

// Position-only vertices at x = 0, 1, 2 ..., one triangle per given triple.
MeshFileContent strip(uint32_t vertices, std::vector<uint32_t> indices, uint32_t indexSize)
{
    // Vertex i sits at x = i, so a position read back tells which index the reader used. The
    // header's vertex, index and subset counts are not set here; the tests count on encodeMeshFile
    // to take them from the vectors.
    MeshFileContent c;
    c.header.indexSize = indexSize;
    c.header.stride = 12;
    c.vertices.resize(size_t(vertices) * 12);
    for (uint32_t i = 0; i < vertices; ++i) {
        const float p[3] = {float(i), 0, 0};
        std::memcpy(c.vertices.data() + size_t(i) * 12, p, 12);
        c.header.growBox({float(i), 0, 0});
    }
    c.indices = std::move(indices);
    MeshSubset all;
    // The count comes from c.indices because the parameter has just been moved from. The single
    // subset covers every triangle, so shifting its start by even one index makes it run past the
    // end.
    all.triangleCount = uint32_t(c.indices.size() / 3);
    c.subsets.push_back(all);
    return c;
}

// The header is copied out rather than pointed at, because a char buffer promises neither the
// alignment nor the type that reading through a MeshHeader pointer needs. The buffer must hold at
// least sizeof(MeshHeader) bytes.
MeshHeader headerOf(const std::vector<char>& bytes)
{
    MeshHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    return h;
}

void setHeader(std::vector<char>& bytes, const MeshHeader& h) { std::memcpy(bytes.data(), &h, sizeof h); }

} // namespace

TEST_F(MeshFileTest, TheFlagsSetTheLayoutAndIndexSizeFourReadsWholeIndices)
{
    // The skinned cache's layout with one texture set: stride 56, set 0 at 32,
    // tangent at 40.
    MeshFileContent skinned = strip(3, {0, 1, 2}, 2);
    // The flags must add up to the stride: position 12, normal 12 and skin 8 put the texture set
    // at 32; its 8 bytes put the tangent at 40, and the tangent's 16 end the vertex at 56.
    skinned.header.hasNormals = skinned.header.hasSkin = skinned.header.hasTangents = 1;
    skinned.header.uvSetCount = 1;
    skinned.header.stride = 56;
    // The 12-byte vertices from strip no longer fit the new stride, so they are replaced by three
    // zeroed ones of 56 bytes.
    skinned.vertices.assign(3 * 56, 0);
    const float tangent[4] = {0, 0, 1, -1};
    // Vertex 1 starts at byte 56 and its tangent 40 further, at 96. Everything else is zero, so
    // the -1 can be read back only if both the stride and the offset are right.
    std::memcpy(skinned.vertices.data() + 56 + 40, tangent, 16);
    Mesh* mesh = load("skinned.mesh", encode(skinned));
    ASSERT_TRUE(mesh->hasData()) << (messages.messages().empty() ? "" : messages.messages()[0].text);
    ArrayBuffer* vertices = mesh->getVertexStream(Mesh::kVertexStream);
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(vertices->elementSize(), 56u);
    ASSERT_EQ(vertices->elements.size(), 6u);
    EXPECT_EQ(vertices->elements[4].usage, gpu::usage::kTexCoord);
    EXPECT_EQ(vertices->elements[4].offset, 32);
    EXPECT_EQ(vertices->elements[5].usage, gpu::usage::kTangent);
    EXPECT_EQ(vertices->elements[5].offset, 40);
    float read[4];
    std::memcpy(read, static_cast<const char*>(vertices->data()) + 56 + 40, 16);
    EXPECT_EQ(read[3], -1.0f) << "the tangent's handedness of vertex 1";

    // Indices past 65535 survive in a 4-byte file; 40000 in a 2-byte file names
    // vertex 40000 (unsigned).
    struct Case {
        const char* name;
        // Cut to 16 bits, 65541 would become 5, and 40000 read as a signed 16-bit value would be
        // -25536. Either mistake would pick a vertex other than the one named, or none.
        uint32_t vertices, index, indexSize;
    } cases[] = {{"wide.mesh", 70000, 65541, 4}, {"unsigned.mesh", 40001, 40000, 2}};
    for (const Case& c : cases) {
        Mesh* m = load(c.name, encode(strip(c.vertices, {0, 1, c.index}, c.indexSize)));
        ASSERT_TRUE(m->hasData()) << c.name;
        EXPECT_EQ(m->getIndexStream()->elementSize(), c.indexSize) << c.name;
        const auto& triangle = m->getTrianglePositions();
        ASSERT_EQ(triangle.size(), 3u) << c.name;
        // Because strip puts vertex i at x = i, the third corner's x must equal the index itself.
        // Floats hold whole numbers of this size exactly, so a plain comparison is enough.
        EXPECT_EQ(triangle[2].x, float(c.index)) << c.name;
    }
}

// Each case damages one valid box file. An edit may change the raw bytes, the header copy or both,
// and the two "loads" cases show that the unedited file and its ignored fields pass.
TEST_F(MeshFileTest, TheReaderRefusesWhatDrawsWouldReadPastAndNamesTheFile)
{
    const std::vector<char> good = encode(meshgen::toFileContent(meshgen::box({1, 1, 1})));
    using Edit = std::function<void(std::vector<char>&, MeshHeader&)>;
    const size_t subsetAt = sizeof(MeshHeader);
    // The indices end the file and take two bytes each, so the last index is the last two bytes.
    const size_t lastIndexAt = good.size() - 2;
    struct Case {
        const char* name;
        Edit edit;
        bool loads;
    } cases[] = {
        {"fine.mesh", [](std::vector<char>&, MeshHeader&) {}, true},
        {"reserved.mesh",
         [&](std::vector<char>& b, MeshHeader& h) {
             // The reserved header field and the 24 bytes after the subset's first 8 are filled
             // with junk. The subset must still report 12 triangles afterwards, which shows that
             // the reader takes nothing from them.
             h.reserved = 0xDEADBEEF;
             std::memset(b.data() + subsetAt + 8, 0x7F, 24);
         },
         true},
        {"version3.mesh", [](std::vector<char>&, MeshHeader& h) { h.version = 3; }, false},
        {"endmagic.mesh", [](std::vector<char>&, MeshHeader& h) { h.magic2 = 0x66334423; }, false},
        {"index1.mesh", [](std::vector<char>&, MeshHeader& h) { h.indexSize = 1; }, false},
        {"index3.mesh", [](std::vector<char>&, MeshHeader& h) { h.indexSize = 3; }, false},
        {"noindices.mesh", [](std::vector<char>&, MeshHeader& h) { h.indexCount = h.triangleCount = 0; }, false},
        {"novertices.mesh", [](std::vector<char>&, MeshHeader& h) { h.vertexCount = 0; }, false},
        {"widestride.mesh", [](std::vector<char>&, MeshHeader& h) { h.stride = 52; }, false},
        {"narrowstride.mesh", [](std::vector<char>&, MeshHeader& h) { h.stride = 44; }, false},
        {"nineuvsets.mesh",
         [](std::vector<char>&, MeshHeader& h) {
             h.uvSetCount = 9;
             // Position 12, normal 12, nine sets of 8 and tangent 16 make 112, so the stride
             // agrees with the set count and a stride check alone would not refuse this file.
             h.stride = 12 + 12 + 72 + 16;
         },
         false},
        {"truncated.mesh", [](std::vector<char>& b, MeshHeader&) { b.pop_back(); }, false},
        {"subsets.mesh", [](std::vector<char>&, MeshHeader& h) { h.subsetCount = 0xFFFFFFFF; }, false},
        {"triangles.mesh", [](std::vector<char>&, MeshHeader& h) { h.triangleCount = h.indexCount / 3 + 1; }, false},
        {"subsetrange.mesh",
         [&](std::vector<char>& b, MeshHeader&) {
             const uint32_t first = 30;
             std::memcpy(b.data() + subsetAt, &first, 4); // 30 + 3 x 12 triangles > 36 indices
         },
         false},
        {"pastvertex.mesh",
         [&](std::vector<char>& b, MeshHeader& h) {
             // Valid indices run from 0 to vertexCount - 1, so vertexCount itself is the smallest
             // value that points past the vertices.
             const uint16_t index = uint16_t(h.vertexCount);
             std::memcpy(b.data() + lastIndexAt, &index, 2);
         },
         false},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so no damage carries over to the next one.
        std::vector<char> bytes = good;
        MeshHeader h = headerOf(bytes);
        c.edit(bytes, h);
        // The header copy goes back after the edit and overwrites the start of the buffer. An edit
        // must therefore change header fields through h; a change made to those bytes directly
        // would be lost.
        setHeader(bytes, h);
        Mesh* mesh = load(c.name, bytes);
        // A refused mesh must still reach the loaded state, or an owner waiting for its pending
        // count to drop would wait for ever. hasData() is what tells success from failure.
        EXPECT_TRUE(mesh->isLoaded()) << c.name << ": a failed mesh still counts as loaded";
        EXPECT_EQ(mesh->hasData(), c.loads) << c.name;
        if (c.loads) {
            EXPECT_TRUE(messages.messages().empty()) << c.name;
            // The list holds one position per corner, not per vertex: 12 triangles x 3 = 36.
            EXPECT_EQ(mesh->getTrianglePositions().size(), 36u) << c.name;
            EXPECT_EQ(mesh->getSubset(0).triangleCount, 12u) << c.name;
        } else {
            // This has to be an ASSERT, since the next check reads the first message and would go
            // out of range if none had been captured.
            ASSERT_EQ(messages.messages().size(), 1u) << c.name;
            EXPECT_EQ(messages.messages()[0].text, "Error loading file " + dir.file(c.name) + "\n");
            EXPECT_TRUE(mesh->getTrianglePositions().empty()) << c.name;
            EXPECT_EQ(mesh->getVertexStream(Mesh::kVertexStream), nullptr) << c.name;
        }
    }
}

TEST_F(MeshFileTest, AWrittenMeshReadsBackAsWritten)
{
    const meshgen::Shape box = meshgen::box({2, 4, 6}, true);
    const MeshFileContent content = meshgen::toFileContent(box, 2);
    const std::string path = dir.file("box.mesh");
    {
        // The saver lives in its own block and is closed before the mesh is requested, so the
        // reader sees a complete file.
        FileDataSaver saver(path);
        std::string reason;
        ASSERT_TRUE(writeMeshFile(content, saver, &reason)) << reason;
        ASSERT_TRUE(saver.close());
    }
    // Without the third argument this is a render mesh, whose triangle list stays empty after
    // loading, unlike that of the collision meshes made by load().
    Mesh* mesh = cache.getMesh(path, &owner);
    while (ThreadTask::runOne(pending, finished)) { }
    cache.processFinishedTasks();
    ASSERT_TRUE(mesh->hasData());
    const MeshHeader& h = mesh->getHeader();
    EXPECT_EQ(h.vertexCount, 24u);
    EXPECT_EQ(h.indexCount, 36u);
    EXPECT_EQ(h.triangleCount, 12u);
    EXPECT_EQ(h.indexSize, 2u);
    // 12 for the position, 12 for the normal, 2 x 8 for the sets and 16 for the tangent.
    EXPECT_EQ(h.stride, 56u) << "normal, two sets and the tangent";
    EXPECT_EQ(h.uvSetCount, 2u);
    EXPECT_EQ(h.hasSkin, 0u);
    const Box b = h.box();
    // The shape's sizes are full extents around the origin, so 2, 4 and 6 give half extents of 1,
    // 2 and 3.
    EXPECT_EQ(b.min, Vector3(-1, -2, -3));
    EXPECT_EQ(b.max, Vector3(1, 2, 3));
    ASSERT_EQ(mesh->getSubsetCount(), 2u);
    EXPECT_EQ(mesh->getSubset(0).firstIndex, 0u);
    EXPECT_EQ(mesh->getSubset(0).triangleCount, 8u) << "the four sides";
    // Subsets follow each other in the index list: the first one's 8 triangles take indices 0 to
    // 23, so the second starts at 24 and its 4 triangles end at 36.
    EXPECT_EQ(mesh->getSubset(1).firstIndex, 24u);
    EXPECT_EQ(mesh->getSubset(1).triangleCount, 4u) << "top and bottom";

    const ArrayBuffer* vertices = mesh->getVertexStream(Mesh::kVertexStream);
    ASSERT_EQ(vertices->byteSize(), content.vertices.size());
    EXPECT_EQ(std::memcmp(vertices->data(), content.vertices.data(), content.vertices.size()), 0);
    const ArrayBuffer* indices = mesh->getIndexStream();
    ASSERT_EQ(indices->count(), content.indices.size());
    for (size_t i = 0; i < content.indices.size(); ++i) {
        uint16_t index;
        // The content keeps 32-bit indices in memory while the buffer holds the file's 16-bit
        // ones, so each is picked out at byte i * 2 and compared by value, not with one memcmp.
        std::memcpy(&index, static_cast<const char*>(indices->data()) + i * 2, 2);
        EXPECT_EQ(index, content.indices[i]) << i;
    }
    // A render mesh builds its triangle list on the first request.
    EXPECT_TRUE(mesh->getTrianglePositions().empty());
    mesh->buildTriangleList();
    const auto& triangles = mesh->getTrianglePositions();
    ASSERT_EQ(triangles.size(), 36u);
    for (size_t i = 0; i < triangles.size(); ++i)
        EXPECT_EQ(triangles[i], box.vertices[box.indices[i]].position) << i;
}

// Each edit breaks one rule of a valid three-vertex strip. Index 3, for instance, is one past the
// last vertex, and a subset of 3 indices starting at 1 would end at 4 of 3.
TEST_F(MeshFileTest, TheWriterRefusesFilesTheReaderWouldAndNeverWrapsSixteenBitIndices)
{
    using Edit = std::function<void(MeshFileContent&)>;
    struct Case {
        const char* name;
        Edit edit;
    } cases[] = {
        {"wrap",
         [](MeshFileContent& c) {
             // Vertex 65536 exists among the 70000, so only the index size is wrong: stored in two
             // bytes it would silently become 0 and draw another triangle.
             c = strip(70000, {0, 1, 65536}, 2);
         }},
        {"stride", [](MeshFileContent& c) { c.header.stride = 16; }},
        {"partial vertex", [](MeshFileContent& c) { c.vertices.pop_back(); }},
        {"no indices", [](MeshFileContent& c) { c.indices.clear(); }},
        {"past vertex", [](MeshFileContent& c) { c.indices[2] = 3; }},
        {"subset", [](MeshFileContent& c) { c.subsets[0].firstIndex = 1; }},
        {"index size", [](MeshFileContent& c) { c.header.indexSize = 3; }},
    };
    for (const Case& c : cases) {
        MeshFileContent content = strip(3, {0, 1, 2}, 2);
        c.edit(content);
        // The buffer starts non-empty so that the check below proves a refusal clears it, and does
        // not merely leave it alone.
        std::vector<char> bytes{'x'};
        std::string reason;
        EXPECT_FALSE(encodeMeshFile(content, bytes, &reason)) << c.name;
        EXPECT_TRUE(bytes.empty()) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;

        // Nothing reaches the disk, and a file already there stays.
        const std::string path = dir.write("kept.mesh", std::string("old"));
        FileDataSaver saver(path);
        EXPECT_FALSE(writeMeshFile(content, saver)) << c.name;
        // Discarding ends the save without replacing the target, so the old contents must still be
        // there when the file is read back.
        saver.discard();
        EXPECT_EQ(readFile(path), "old") << c.name;
    }
    // The content is valid this time, so the failure can come only from the saver, whose folder
    // does not exist; writeMeshFile has to pass it on.
    FileDataSaver nowhere(dir.file("no/such/folder/x.mesh"));
    EXPECT_FALSE(writeMeshFile(strip(3, {0, 1, 2}, 2), nowhere));
}

// The radius is half the box's diagonal after scaling, and the centre is scaled too. The first two
// cases cannot show the latter, as their centre (0, 2, 0) has a y scale of 1; the last one does:
// (3, 3, 3) x 3 gives 9 on each axis.
TEST(MeshBoundingSphere, ItSpansTheScaledBox)
{
    const BoundingSphere empty;
    EXPECT_EQ(empty.center, Vector3(0, 0, 0));
    EXPECT_EQ(empty.radius, 0.0f);

    const Box box{{-1, 0, -2}, {1, 4, 2}};
    const BoundingSphere unit = computeBoundingSphere(box, {1, 1, 1});
    EXPECT_EQ(unit.center, Vector3(0, 2, 0));
    EXPECT_FLOAT_EQ(unit.radius, 3.0f); // |(-1, -2, -2)|
    const BoundingSphere scaled = computeBoundingSphere(box, {2, 1, 0.5f});
    EXPECT_EQ(scaled.center, Vector3(0, 2, 0));
    EXPECT_FLOAT_EQ(scaled.radius, 3.0f); // |(-2, -2, -1)|
    const BoundingSphere moved = computeBoundingSphere({{2, 2, 2}, {4, 4, 4}}, {3, 3, 3});
    EXPECT_EQ(moved.center, Vector3(9, 9, 9));
    // The half extents of 1 become 3 on each axis, and 3 x 3 squared is 27.
    EXPECT_FLOAT_EQ(moved.radius, std::sqrt(27.0f));
}
