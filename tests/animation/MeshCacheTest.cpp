/*
 * Checks the binary mesh cache that SkeletalAnimation::loadMesh writes beside a Cal3D ".cmf" file,
 * and the tangent computation on its own. The cache tests build small strips in memory, save them
 * as path.cmf, call loadMesh with the bare path and then read path.mesh back as raw bytes. Offsets
 * are spelled out as numbers: an 88-byte header, 32 bytes per subset, the vertices, then 16-bit
 * indices, so a change of layout has to be made here too. Tests share nothing on disk, but the
 * cases looped over inside one test do share a path, which is why those loops delete the old cache
 * first.
 */
#include "AnimationFixture.h"

#include "engine/loading/FileDataSaver.h"
#include "platform/core/FileSystem.h"
#include "render/device/MeshHeader.h"

#include <cal3d/loader.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace animtest;
namespace fs = std::filesystem;

namespace {

// A quad strip of n vertices skinned to the two bones, with `sets`
// texture-coordinate sets (equal ones when `sameSets`).
CoreSubmeshSpec strip(int n, int sets, bool sameSets, float shift = 0.0f)
{
    CoreSubmeshSpec s;
    s.uvSets = sets;
    for (int i = 0; i < n; ++i) {
        CoreVertexSpec v;
        // Integer division puts vertices in pairs: 0 and 1 at x = 0, 2 and 3 at x = 1, with z
        // alternating between 0 and 1. Ten vertices therefore reach x = 4, and five shifted by 10
        // reach x = 12.
        v.position = {float(i / 2) + shift, 0.0f, float(i % 2)};
        v.normal = {0, -1, 0};
        v.influences = {{0, 0.5f}, {1, 0.5f}};
        for (int k = 0; k < sets; ++k)
            v.uv.push_back({float(i / 2) * 0.25f + (sameSets ? 0.0f : 0.5f * k), float(i % 2)});
        s.vertices.push_back(v);
    }
    // n vertices give n - 2 triangles. Odd triangles swap their last two corners so that the whole
    // strip keeps one winding: (0, 1, 2), then (1, 3, 2).
    for (int i = 0; i + 2 < n; ++i)
        s.faces.push_back(i % 2 ? std::array<int, 3>{i, i + 2, i + 1} : std::array<int, 3>{i, i + 1, i + 2});
    return s;
}

// Copies the value out instead of casting the pointer, because an offset into the bytes need not
// be aligned for T. The offset is not checked, so offset + sizeof(T) must lie within the bytes.
template <class T> T at(const std::vector<char>& bytes, size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

MeshHeader headerOf(const std::vector<char>& bytes) { return at<MeshHeader>(bytes, 0); }

class MeshCacheTest : public ::testing::Test {
protected:
    MeshCacheTest()
    {
        // The process id keeps parallel runs apart and the test name keeps the tests of one run
        // apart. Emptying the folder first matters because process ids are reused, and a leftover
        // ".mesh" could be taken for a valid cache.
        dir = fs::temp_directory_path() / ("mesh_cache_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Has no extension: the tests append ".cmf", ".mesh" or ".mesh.tmp", and loadMesh is given
        // the bare path.
        path = (dir / "set").string();
    }
    ~MeshCacheTest() override { fs::remove_all(dir); }

    // Saves the mesh as path.cmf and gives a fresh type over the two bones.
    std::unique_ptr<SkeletalAnimation> typeWith(const std::vector<CoreSubmeshSpec>& submeshes)
    {
        auto mesh = buildCoreMesh(submeshes);
        // EXPECT rather than ASSERT, since a fatal gtest assertion can't be used in a function
        // that returns a value.
        EXPECT_TRUE(saveCoreMesh(path + ".cmf", mesh.get()));
        return freshType();
    }
    // Gives a type with a skeleton but no mesh, so a second load in the same test starts from the
    // files on disk and not from state kept by an earlier type.
    std::unique_ptr<SkeletalAnimation> freshType()
    {
        auto type = std::make_unique<SkeletalAnimation>("set");
        type->getCoreModel().setCoreSkeleton(buildCoreSkeleton(twoBones()).get());
        return type;
    }
    std::vector<char> cache()
    {
        std::vector<char> bytes;
        platform::readWholeFile(path + ".mesh", bytes);
        return bytes;
    }

    fs::path dir;
    std::string path;
};

TEST_F(MeshCacheTest, TwoSubmeshesGiveOneVertexArrayOffsetIndicesAndSubsets)
{
    auto type = typeWith({strip(10, 1, true), strip(5, 1, true, 10.0f)});
    ASSERT_TRUE(type->loadMesh(path));
    std::vector<char> bytes = cache();
    MeshHeader h = headerOf(bytes);
    EXPECT_TRUE(isValidMeshHeader(h));
    EXPECT_EQ(h.vertexCount, 15u);
    EXPECT_EQ(h.stride, 56u) << "48 + 8 per set";
    EXPECT_EQ(h.indexCount, 3u * (8 + 3));
    EXPECT_EQ(h.triangleCount, 11u);
    EXPECT_EQ(h.indexSize, 2u);
    EXPECT_EQ(h.uvSetCount, 1u);
    EXPECT_EQ(h.reserved, 0u);
    EXPECT_EQ(h.hasNormals, 1u);
    EXPECT_EQ(h.hasColor0 + h.hasColor1, 0u);
    EXPECT_EQ(h.hasTangents, 1u);
    EXPECT_EQ(h.hasSkin, 1u);
    EXPECT_EQ(h.subsetCount, 2u);
    // Box of the positions as loaded, turned (x, z, -y): y is 0 throughout.
    EXPECT_EQ(h.boxMin[0], 0.0f);
    EXPECT_EQ(h.boxMin[1], 0.0f);
    // The second strip is shifted by 10 and its five vertices reach x = 2, hence 12. The 1 in the
    // next line is the strip's z extent, which the turn moves to y.
    EXPECT_EQ(h.boxMax[0], 12.0f);
    EXPECT_EQ(h.boxMax[1], 1.0f);
    // Here 88 + 64 + 840 + 66 = 1058 bytes, so nothing may be padded between the sections or
    // follow the indices.
    EXPECT_EQ(bytes.size(), 88u + 2 * 32 + 15 * h.stride + h.indexCount * 2);

    const size_t subsets = 88;
    // A subset record starts with its first index and its triangle count. The first strip has 8
    // triangles, so the second record starts at index 24.
    EXPECT_EQ(at<uint32_t>(bytes, subsets), 0u);
    EXPECT_EQ(at<uint32_t>(bytes, subsets + 4), 8u);
    EXPECT_EQ(at<uint32_t>(bytes, subsets + 32), 24u) << "second subset starts at the first's index count";
    EXPECT_EQ(at<uint32_t>(bytes, subsets + 36), 3u);
    for (size_t k = 8; k < 32; ++k)
        EXPECT_EQ(bytes[subsets + k], 0);
    const size_t indices = subsets + 64 + 15 * h.stride;
    // Index 24 is the second strip's local vertex 0, stored as 0 + 10 because the first strip's
    // ten vertices precede it. Its last vertex, 4, becomes 14, the highest index overall.
    EXPECT_EQ(at<uint16_t>(bytes, indices + 2 * 24), 10u) << "second submesh's indices offset by 10";
    uint16_t highest = 0;
    for (uint32_t i = 0; i < h.indexCount; ++i)
        highest = std::max(highest, at<uint16_t>(bytes, indices + 2 * i));
    EXPECT_EQ(highest, 14u);
    EXPECT_EQ(type->getBonePalettes(), (std::vector<std::vector<int>>{{0, 1}, {0, 1}}));

    // Vertex 3: position, normal, skin, uv, tangent in order.
    const size_t v3 = subsets + 64 + 3 * h.stride;
    // Vertex 3 is stored as (1, 0, 1), with the axes of the source mesh. Unlike the header's box,
    // the vertex data is not turned, so the 1 is found at offset 8 (z) and the normal's -1 at
    // offset 16 (y).
    EXPECT_EQ(at<float>(bytes, v3 + 0), 1.0f);
    EXPECT_EQ(at<float>(bytes, v3 + 8), 1.0f);
    EXPECT_EQ(at<float>(bytes, v3 + 16), -1.0f) << "normal y";
    // The four bytes are packed with the first influence in bits 16-23, the second in 8-15, the
    // third in 0-7 and the fourth in 24-31. The weights use the same order.
    EXPECT_EQ(at<uint32_t>(bytes, v3 + 24), (0u << 24) | (0u << 16) | (1u << 8) | 0u) << "bone indices 0, 1";
    EXPECT_EQ(at<uint32_t>(bytes, v3 + 28), (0u << 24) | (128u << 16) | (127u << 8) | 0u) << "weights 128, 127";
    EXPECT_EQ(at<float>(bytes, v3 + 32), 0.25f);
    EXPECT_EQ(at<float>(bytes, v3 + 36), 1.0f);
    EXPECT_NEAR(at<float>(bytes, v3 + 40), 1.0f, 1e-5f) << "tangent along u: +x";
    EXPECT_NEAR(at<float>(bytes, v3 + 52), 1.0f, 0) << "handedness";
}

TEST_F(MeshCacheTest, EqualSetsAreWrittenOnceDifferentOnesAll)
{
    struct Case {
        const char* name;
        bool same;
        uint32_t stride, sets;
    };
    for (Case c : {Case{"equal", true, 56, 1}, Case{"different", false, 64, 2}}) {
        SCOPED_TRACE(c.name);
        // Without this the cache of the previous case could still be there when the next mesh is
        // loaded.
        fs::remove(path + ".mesh");
        auto type = typeWith({strip(4, 2, c.same)});
        ASSERT_TRUE(type->loadMesh(path));
        std::vector<char> bytes = cache();
        EXPECT_EQ(headerOf(bytes).stride, c.stride);
        EXPECT_EQ(headerOf(bytes).stride, 48u + 8u * c.sets);
        EXPECT_EQ(headerOf(bytes).uvSetCount, c.sets);
        if (!c.same) {
            // Header, one subset and two vertices of 64 bytes lead to vertex 2; its second set
            // follows the first at 32 + 8. The value is 1 * 0.25 from the position plus the 0.5
            // shift of set 1.
            EXPECT_EQ(at<float>(bytes, 88 + 32 + 2 * 64 + 40), 0.75f) << "vertex 2's second set u";
        }
    }
}

TEST_F(MeshCacheTest, WeightBytesAddUpTo255)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> influences;
        uint8_t bytes[4];
        uint8_t bones[4];
    };
    // Weights are scaled so that they sum to 1, multiplied by 255 and cut to whole bytes; the
    // first byte then takes what is missing from 255. For 0.8 and 0.6 the second is 0.6 / 1.4 *
    // 255 = 109.3, cut to 109, and the first becomes 255 - 109 = 146. A vertex without influences
    // gets full weight on palette position 0.
    const Case cases[] = {
        {"0.5 0.3 0.2", {{0, 0.5f}, {1, 0.3f}, {0, 0.2f}}, {128, 76, 51, 0}, {0, 1, 0, 0}},
        {"one at 1.0 (bone 1, palette position 0)", {{1, 1.0f}}, {255, 0, 0, 0}, {0, 0, 0, 0}},
        {"none", {}, {255, 0, 0, 0}, {0, 0, 0, 0}},
        {"over 1 renormalised", {{0, 0.8f}, {1, 0.6f}}, {146, 109, 0, 0}, {0, 1, 0, 0}},
        {"five: the weakest dropped",
         {{0, 0.1f}, {1, 0.3f}, {0, 0.2f}, {1, 0.25f}, {0, 0.15f}},
         {1 + 0, 0, 0, 0},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases have the same vertex and index counts, so a cache left by the previous one
        // could pass for the current mesh if the file times are too coarse to tell them apart.
        fs::remove(path + ".mesh");
        CoreSubmeshSpec s = strip(3, 1, true);
        for (auto& v : s.vertices)
            v.influences = c.influences;
        auto type = typeWith({s});
        ASSERT_TRUE(type->loadMesh(path));
        std::vector<char> bytes = cache();
        uint32_t weights = at<uint32_t>(bytes, 88 + 32 + 28);
        // Undoes the packing, so that b[0] to b[3] follow the order of the influences.
        uint8_t b[4] = {uint8_t(weights >> 16), uint8_t(weights >> 8), uint8_t(weights), uint8_t(weights >> 24)};
        EXPECT_EQ(b[0] + b[1] + b[2] + b[3], 255);
        // This case is checked by its own numbers, and its bytes and bones in the table are not
        // compared. 0.2 / 0.9 * 255 = 56.7 is cut to 56, likewise 70 and 42, and the first byte
        // gets 255 - 168 = 87 instead of 85.
        if (std::string(c.name).rfind("five", 0) == 0) {
            // Kept 0.3, 0.2, 0.25, 0.15 in the mesh's order (sum 0.9).
            EXPECT_EQ(b[0], 85 + 255 - (85 + 56 + 70 + 42));
            EXPECT_EQ(b[1], 56);
            EXPECT_EQ(b[2], 70);
            EXPECT_EQ(b[3], 42);
            continue;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(b[k], c.bytes[k]) << "byte " << k;
        // These are positions in the subset's palette, not skeleton bones: a mesh that uses bone 1
        // alone has it at position 0.
        uint32_t bones = at<uint32_t>(bytes, 88 + 32 + 24);
        EXPECT_EQ(uint8_t(bones >> 16), c.bones[0]);
        EXPECT_EQ(uint8_t(bones >> 8), c.bones[1]);
    }
}

TEST_F(MeshCacheTest, WrittenOnFirstUseReusedAfterwardsRewrittenWhenBadOrStale)
{
    auto first = typeWith({strip(6, 1, true)});
    ASSERT_TRUE(first->loadMesh(path));
    std::vector<char> written = cache();
    ASSERT_FALSE(written.empty());
    EXPECT_FALSE(fs::exists(path + ".mesh.tmp"));
    auto stamp = fs::last_write_time(path + ".mesh");

    auto second = freshType();
    ASSERT_TRUE(second->loadMesh(path)) << "the second run takes the cache";
    EXPECT_EQ(fs::last_write_time(path + ".mesh"), stamp) << "and writes nothing";
    EXPECT_EQ(cache(), written);
    EXPECT_EQ(second->getBonePalettes(), first->getBonePalettes());

    // Truncated: not taken, written anew.
    fs::resize_file(path + ".mesh", written.size() - 7);
    // The missing 7 bytes come from the indices at the end, so the header is still intact. The
    // damage shows in the file's length, not in the header's fields.
    auto third = freshType();
    ASSERT_TRUE(third->loadMesh(path));
    EXPECT_EQ(cache(), written);

    // Older than its ".cmf": written anew.
    fs::last_write_time(path + ".mesh", fs::last_write_time(path + ".cmf") - std::chrono::hours(1));
    // Read back rather than computed, as the file system may round the time it stores. The
    // rewritten bytes equal the old ones, so the changed time is what proves the rewrite.
    auto oldStamp = fs::last_write_time(path + ".mesh");
    auto fourth = freshType();
    ASSERT_TRUE(fourth->loadMesh(path));
    EXPECT_NE(fs::last_write_time(path + ".mesh"), oldStamp);
    EXPECT_EQ(cache(), written);

    // A cache of another mesh (same size class, other counts) is not taken.
    auto other = typeWith({strip(8, 1, true)});
    // The cache of the 6-vertex strip is still on disk here, while the ".cmf" now holds 8
    // vertices.
    ASSERT_TRUE(other->loadMesh(path));
    EXPECT_EQ(headerOf(cache()).vertexCount, 8u);
}

TEST_F(MeshCacheTest, MeshesTheFormatCanNotHoldAreRefusedAndWriteNothing)
{
    struct Case {
        const char* name;
        std::function<std::vector<CoreSubmeshSpec>()> mesh;
        int bones; // skeleton size
    };
    // Each mesh breaks one limit and keeps the others, so a refusal can be traced to its cause.
    // 65538 vertices can't be addressed by 16-bit indices, which end at 65535. The palette case
    // gives each of its 80 vertices a bone of its own, and a skeleton that has all 80.
    const Case cases[] = {
        {"unequal set counts",
         [] {
             return std::vector{strip(4, 1, true), strip(4, 2, false)};
         },
         2},
        {"more than 65536 vertices", [] { return std::vector{strip(65538, 1, true)}; }, 2},
        {"a palette over 72 bones",
         [] {
             CoreSubmeshSpec s = strip(80, 1, true);
             for (int i = 0; i < 80; ++i)
                 s.vertices[i].influences = {{i, 1.0f}};
             return std::vector{s};
         },
         80},
        {"a bone the skeleton lacks",
         [] {
             CoreSubmeshSpec s = strip(4, 1, true);
             s.vertices[1].influences = {{7, 1.0f}};
             return std::vector{s};
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path + ".mesh");
        auto mesh = buildCoreMesh(c.mesh());
        ASSERT_TRUE(saveCoreMesh(path + ".cmf", mesh.get()));
        auto type = std::make_unique<SkeletalAnimation>("set");
        // Bone 0 is the root and the others are its direct children, which gives a skeleton of
        // exactly c.bones bones.
        std::vector<CoreBoneSpec> bones = {{"b0", -1, {}, {}}};
        for (int i = 1; i < c.bones; ++i)
            bones.push_back({"b" + std::to_string(i), 0, {0, 0, 0.1f}, {}});
        type->getCoreModel().setCoreSkeleton(buildCoreSkeleton(bones).get());
        EXPECT_FALSE(type->loadMesh(path));
        EXPECT_FALSE(fs::exists(path + ".mesh"));
        EXPECT_FALSE(fs::exists(path + ".mesh.tmp"));
    }
}

TEST_F(MeshCacheTest, AFailedWriteLeavesNoFileAndAnswersFalse)
{
    auto type = typeWith({strip(4, 1, true)});
    fs::create_directory(path + ".mesh"); // the cache name is taken by a folder: the rename fails
    EXPECT_FALSE(type->loadMesh(path));
    // The data goes to ".mesh.tmp" first and is then renamed, so a failed rename must also remove
    // the temporary file.
    EXPECT_FALSE(fs::exists(path + ".mesh.tmp"));

    // Reports itself closed and counts the writes, to show that writeMeshCache asks isOpen before
    // it sends the first byte.
    struct ClosedSaver : DataSaver {
        bool isOpen() const override { return false; }
        size_t write(const void*, size_t) override
        {
            ++writes;
            return 0;
        }
        int writes = 0;
    } closed;
    EXPECT_FALSE(type->writeMeshCache(type->getMeshId(), closed));
    EXPECT_EQ(closed.writes, 0);

    auto missing = freshType();
    EXPECT_FALSE(missing->loadMesh((dir / "absent").string())) << "no .cmf";
}

TEST(Tangents, ZeroTextureAreaGivesAFixedFiniteTangent)
{
    std::vector<Vector3> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};
    std::vector<Vector3> n = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
    std::vector<Vector2> uv = {{0, 0}, {1, 0}, {0, 1}, {0, 0}};
    // One good triangle, one with all its texture coordinates equal.
    std::vector<uint16_t> idx = {0, 1, 2, 1, 3, 2};
    uv[3] = uv[1];
    std::vector<Vector4> t;
    // The triangle lies in the xy plane with u along x and v along y, so the tangent is +x. Normal
    // cross tangent is +y, the direction in which v grows, hence handedness +1.
    SkeletalAnimation::computeTangents(p, n, uv, {0, 1, 2}, t);
    EXPECT_NEAR(t[0].x, 1.0f, 1e-6f);
    EXPECT_EQ(t[0].w, 1.0f);
    std::vector<Vector2> flat = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    // With equal coordinates everywhere the usual division by the texture area would be by zero,
    // for both triangles. The tangent must then come from the normal alone, with handedness +1.
    SkeletalAnimation::computeTangents(p, n, flat, idx, t);
    for (const Vector4& v : t) {
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        EXPECT_EQ(v.w, 1.0f);
    }
    EXPECT_NEAR(t[0].x * t[0].x + t[0].y * t[0].y + t[0].z * t[0].z, 1.0f, 1e-6f);
    EXPECT_NEAR(t[0].z, 0.0f, 1e-6f) << "perpendicular to the normal";
    EXPECT_NEAR(t[3].x, 0.0f, 1e-6f) << "perpendicular to (1, 0, 0)";
    // A mirrored texture gives handedness -1.
    std::vector<Vector2> mirrored = {{0, 0}, {1, 0}, {0, -1}, {0, 0}};
    // Now v grows towards -y while normal cross tangent is still +y; the opposite directions give
    // the -1.
    SkeletalAnimation::computeTangents(p, n, mirrored, {0, 1, 2}, t);
    EXPECT_EQ(t[0].w, -1.0f);
}

} // namespace
