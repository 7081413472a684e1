/*
 * Drives the resource cache by hand, with no loader thread in the fixture's tests. A request
 * queues a task in pending, ThreadTask::runOne runs it and moves it to finished, and
 * processFinishedTasks completes it on the calling thread. Each test picks how many of these steps
 * to take before it asserts, so every stage of a load can be held still and looked at. Input files
 * are written to a scratch folder before the cache reads them, and error messages are captured, so
 * tests can check what was reported as well as what was loaded. The last test runs a real worker
 * and covers the order of shutdown.
 */
#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "engine/loading/ThreadTask.h"
#include "engine/loading/ThreadsManager.h"
#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"
#include "render/device/CubeMap.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/Shader.h"
#include "render/device/Texture.h"
#include "render/device/FontTTF.h"
#include "scene/animation/CinematicAnimation.h"
#include "scene/animation/SkeletalAnimation.h"

#include "LoadingTestSupport.h"
#include "MeshFixture.h"

#include <gtest/gtest.h>

using namespace loadingtest;

namespace {

// A cache over queues of its own; the loader steps run on the test's thread.
class LoadManagerTest : public ::testing::Test {
protected:
    // Runs every pending task, then completes finished ones step by step.
    void loadAll()
    {
        // Both loops live on the return value. runOne gives false when nothing is pending, and
        // processFinishedTasks gives the number completed, at most two per call, so six tasks need
        // three calls that count and a fourth that returns 0.
        while (ThreadTask::runOne(pending, finished)) { }
        while (cache.processFinishedTasks() > 0) { }
    }
    std::string text(const FileBuffer* buffer)
    {
        return buffer ? std::string(buffer->getData(), buffer->getSize()) : "<none>";
    }

    // While this lives, the retry sleep only counts its calls, so tests with missing files do not
    // wait.
    ScratchFolder dir;
    platform::MessageCapture messages;
    // The queues are declared before the cache that is built over them, so they are destroyed
    // after it. Keep this order.
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    LoaderCounter owner;
};

// Counts its runs in an int that belongs to the test. Only a reference is held, so that int must
// live at least until the last execute().
class CountingEvent final : public Event {
public:
    explicit CountingEvent(int& runs) : runs_(runs) { }
    void execute() override { ++runs_; }

private:
    int& runs_;
};

} // namespace

// Completion is rationed: each call of processFinishedTasks handles at most two tasks, however
// many have been run. With three fonts the calls return 2, 1 and 0.
TEST_F(LoadManagerTest, AtMostTwoFinishedTasksCompletePerStep)
{
    for (const char* name : {"a.ttf", "b.ttf", "c.ttf"})
        cache.getFont(&owner, dir.write(name, name));
    // The owner is charged when the request is made, before any task has run.
    EXPECT_EQ(owner.getPending(), 3);
    while (ThreadTask::runOne(pending, finished)) { }
    // Running the tasks has not lowered the count. Only completion does, so it goes from 3 to 1
    // here and to 0 with the next call.
    EXPECT_EQ(cache.processFinishedTasks(), 2);
    EXPECT_EQ(owner.getPending(), 1);
    EXPECT_EQ(cache.processFinishedTasks(), 1);
    EXPECT_TRUE(owner.isLoaded());
    EXPECT_EQ(cache.processFinishedTasks(), 0);
    EXPECT_TRUE(messages.messages().empty());
}

// A failed load still ends as loaded: the owner's count reaches zero and waiting events run, so
// nothing hangs on a missing file. Failure has to be read from the absent data, which is a null
// file buffer for a texture and hasData() being false for a mesh.
TEST_F(LoadManagerTest, AFailedLoadReportsOnceAndLeavesTheResourceLoadedWithoutData)
{
    const std::string missing = dir.file("missing.tga");
    Texture* texture = cache.getTexture(&owner, missing);
    Mesh* mesh = cache.getMesh(dir.file("missing.mesh"), &owner);
    int meshEvents = 0;
    mesh->addEvent(Mesh::kEventLoaded, std::make_unique<CountingEvent>(meshEvents));
    loadAll();

    // One message per failed file, in the order of the requests, so the texture's comes before the
    // mesh's. Asserted, because the lines below index the list.
    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_EQ(messages.messages()[0].caption, "Error loading");
    EXPECT_EQ(messages.messages()[0].text, "Error loading file " + missing + "\n");
    EXPECT_NE(messages.messages()[1].text.find("missing.mesh"), std::string::npos);
    EXPECT_TRUE(texture->isLoaded());
    EXPECT_EQ(texture->getFileBuffer(), nullptr);
    EXPECT_TRUE(mesh->isLoaded());
    EXPECT_FALSE(mesh->hasData());
    EXPECT_TRUE(mesh->getTrianglePositions().empty());
    EXPECT_EQ(meshEvents, 1);
    EXPECT_TRUE(owner.isLoaded());

    // Asking again returns the same object and loads nothing.
    EXPECT_EQ(cache.getTexture(&owner, missing), texture);
    // The failed entry stays cached, so a repeated request is not a retry: no task is queued and
    // no third message appears.
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(messages.messages().size(), 2u);
}

// The mesh was asked for first, so one run and one completion step load it and leave the font and
// the shader. The shader is listed by its name and the font by its path. The shader comes first
// although it was requested last, so the list does not follow request order.
TEST_F(LoadManagerTest, WhatIsStillLoadingIsListedAndTracedOnce)
{
    cache.getMesh(dir.write("a.mesh", quadMesh()), &owner);
    cache.getFont(&owner, dir.write("f.ttf", "f"));
    cache.getShader(nullptr, "lastPass", dir.write("l.fx", "fx"));
    ThreadTask::runOne(pending, finished);
    cache.processFinishedTasks();
    EXPECT_EQ(cache.getUnfinished(), (std::vector<std::string>{"lastPass", dir.file("f.ttf")}));

    platform::LogCapture trace;
    // The second call finds the same entries unfinished and must not log them again, so the count
    // below stays at 1.
    cache.traceUnfinished();
    cache.traceUnfinished();
    EXPECT_EQ(trace.count("still waiting for lastPass"), 1u);
    loadAll();
    EXPECT_TRUE(cache.getUnfinished().empty());
}

// Textures are cached by their path without the extension, so rock.tga, rock.jpg, rock.png and
// plain rock all reach one entry. The path asked for is not always the file read: a .dds with the
// same stem is preferred, as the differing contents show.
TEST_F(LoadManagerTest, ATextureIsReadFromItsDdsCompanionAndFoundByStem)
{
    dir.write("rock.tga", "tga bytes");
    dir.write("rock.dds", "dds bytes");
    Texture* texture = cache.getTexture(&owner, dir.file("rock.tga"));
    EXPECT_EQ(cache.getTextureCount(), 1u);
    EXPECT_EQ(cache.getTexture(&owner, dir.file("rock.jpg")), texture);
    EXPECT_EQ(cache.findTexture(dir.file("rock.png")), texture);
    EXPECT_EQ(cache.findTexture(dir.file("rock")), texture);
    EXPECT_EQ(cache.findTexture(dir.file("other.tga")), nullptr);
    loadAll();
    EXPECT_EQ(text(texture->getFileBuffer()), "dds bytes");

    // No companion: the requested file itself; cube maps never probe.
    dir.write("moss.tga", "moss tga");
    // The two sky files hold different bytes, so reading back "sky tga" shows which one the cube
    // map took.
    dir.write("sky.tga", "sky tga");
    dir.write("sky.dds", "sky dds");
    Texture* moss = cache.getTexture(&owner, dir.file("moss.tga"));
    CubeMap* sky = cache.getCubeMap(&owner, dir.file("sky.tga"));
    loadAll();
    EXPECT_EQ(text(moss->getFileBuffer()), "moss tga");
    EXPECT_EQ(text(sky->getFileBuffer()), "sky tga");
    // findTexture covers cube maps too and ignores the extension, so the .dds path finds the entry
    // that was requested as .tga.
    EXPECT_EQ(cache.findTexture(dir.file("sky.dds")), sky);
}

// Both kinds share the key "fog", so finding an entry under the key is not enough: its kind must
// match as well. The texture request meets an existing cube map and must get an object of its own,
// not null. Repeated requests then return the object of the kind asked for.
TEST_F(LoadManagerTest, OneStemAskedForAsBothKindsGivesEachCallerItsKind)
{
    dir.write("fog.dds", "fog");
    CubeMap* cube = cache.getCubeMap(&owner, dir.file("fog.dds"));
    Texture* flat = cache.getTexture(&owner, dir.file("fog.dds"));
    ASSERT_NE(flat, nullptr);
    // Both are cast to their common base, since pointers to the two classes cannot be compared
    // directly.
    EXPECT_NE(static_cast<InterfaceTexture*>(flat), static_cast<InterfaceTexture*>(cube));
    EXPECT_EQ(cache.getTexture(&owner, dir.file("fog.dds")), flat);
    EXPECT_EQ(cache.getCubeMap(&owner, dir.file("fog.dds")), cube);
    // This lookup states no kind. It gives the cube map here, where the cube map was requested
    // first.
    EXPECT_EQ(cache.findTexture(dir.file("fog")), cube);
    loadAll();
    EXPECT_TRUE(flat->isLoaded());
    EXPECT_TRUE(cube->isLoaded());
}

// The cut is made at the last dot, and only if that dot lies in the file name. "data\\v1.2\\rock"
// stays whole because its dot belongs to a folder, "rock.tar.dds" loses just ".dds", and the bare
// dot of "rock." goes too. Cutting at a folder's dot would give unrelated textures the same key.
TEST(LoadManagerKeys, TheTextureKeyDropsOnlyTheFileExtension)
{
    struct Case {
        const char* path;
        const char* key;
    } cases[] = {
        {".\\data\\textures\\rock.tga", ".\\data\\textures\\rock"},
        {"data/textures/rock.tar.dds", "data/textures/rock.tar"},
        {".\\data\\textures\\rock", ".\\data\\textures\\rock"},
        {"data\\v1.2\\rock", "data\\v1.2\\rock"},
        {"rock", "rock"},
        {"rock.", "rock"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadManager::textureKey(c.path), c.key) << c.path;
}

// The name alone is the key: a second request for "lastPass" returns the first shader, and the
// path given with it is ignored. The cache file is the whole source path plus ".precompiled", so
// a.fx takes a.fx.precompiled and not a.precompiled. Shader b has no file of that form and ends
// with a null cache file but a valid source.
TEST_F(LoadManagerTest, AShaderIsKeyedByNameAndReadsItsWholePathCache)
{
    const std::string fx = dir.write("a.fx", "effect");
    dir.write("a.fx.precompiled", "variants");
    dir.write("a.precompiled", "never read");
    dir.write("b.fx", "other effect");
    dir.write("b.precompiled", "never read");

    Shader* a = cache.getShader(nullptr, "lastPass", fx);
    EXPECT_EQ(cache.getShader(nullptr, "lastPass", dir.file("b.fx")), a);
    Shader* b = cache.getShader(&owner, "other", dir.file("b.fx"));
    // Three requests but two tasks, because the repeated name queued nothing.
    EXPECT_EQ(pending.size(), 2u);
    loadAll();
    EXPECT_TRUE(a->isLoaded());
    EXPECT_EQ(text(a->getSource()), "effect");
    EXPECT_EQ(text(a->getCacheFile()), "variants");
    EXPECT_EQ(text(b->getSource()), "other effect");
    EXPECT_EQ(b->getCacheFile(), nullptr);
    EXPECT_EQ(cache.findShader("other"), b);
    // The stem of the source file is no key. Only the name given in the request is.
    EXPECT_EQ(cache.findShader("b"), nullptr);
}

// A shader the cache holds gives its own key. One it does not hold gives the first key in the
// cache, or an empty name while the cache has no shaders, so a name returned here does not prove
// that the shader is cached.
TEST_F(LoadManagerTest, ShaderAndMaterialNamesComeFromTheCacheOrItsFirstKey)
{
    Shader stray;
    Material strayMaterial("s", "t");
    EXPECT_EQ(cache.getShaderName(&stray), "");
    EXPECT_EQ(cache.getMaterialName(&strayMaterial), "");

    // None of these files is written. The entry and its name exist from the request on, so the
    // lookups work before anything has been loaded.
    Shader* z = cache.getShader(nullptr, "zeta", dir.file("z.fx"));
    cache.getShader(nullptr, "Beta", dir.file("b.fx"));
    cache.getShader(nullptr, "alpha", dir.file("a.fx"));
    EXPECT_EQ(cache.getShaderName(z), "zeta");
    EXPECT_EQ(cache.getShaderName(&stray), "Beta"); // byte order: upper case first

    // The first material under a name stays. A second add returns the existing one, so callers
    // must go on with the returned pointer and not with the object they passed in.
    Material* first = cache.addMaterial("rock", std::make_unique<Material>("defaultShader", "defaultShader"));
    Material* second = cache.addMaterial("rock", std::make_unique<Material>("other", "other"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(cache.getMaterial("rock")->getShaderName(), "defaultShader");
    EXPECT_EQ(cache.getMaterialName(first), "rock");
    EXPECT_EQ(cache.getMaterial("moss"), nullptr);

    // Skeletal animations follow the same rule: the first one added under a name is kept and
    // returned.
    SkeletalAnimation* golem = cache.addSkeletalAnimation("golem", std::make_unique<SkeletalAnimation>("golem"));
    EXPECT_EQ(cache.addSkeletalAnimation("golem", std::make_unique<SkeletalAnimation>("golem")), golem);
    EXPECT_EQ(cache.getSkeletalAnimation("golem"), golem);
    EXPECT_EQ(cache.getSkeletalAnimation("chica"), nullptr);
    loadAll();
}

// The test quad has four vertices, one subset with two triangles, and six 16-bit indices. The
// event is added before the load and must run once, at completion.
TEST_F(LoadManagerTest, AMeshFileLoadsIntoItsStreamsAndSendsEventLoadedOnce)
{
    Mesh* mesh = cache.getMesh(dir.write("quad.mesh", quadMesh()), &owner);
    int runs = 0;
    mesh->addEvent(Mesh::kEventLoaded, std::make_unique<CountingEvent>(runs));
    loadAll();
    EXPECT_TRUE(messages.messages().empty());
    ASSERT_TRUE(mesh->isLoaded());
    EXPECT_EQ(mesh->getHeader().vertexCount, 4u);
    EXPECT_EQ(mesh->getSubsetCount(), 1u);
    EXPECT_EQ(mesh->getSubset(0).triangleCount, 2u);
    // A render mesh gets its triangle list when a physics build asks for it.
    EXPECT_TRUE(mesh->getTrianglePositions().empty());
    // Expands the indices into one position per corner, 2 triangles * 3 = 6 entries. Entry 2 is
    // the last corner of the first triangle and entry 5 the last corner of the second.
    mesh->buildTriangleList();
    const auto& triangles = mesh->getTrianglePositions();
    ASSERT_EQ(triangles.size(), 6u);
    EXPECT_EQ(triangles[2].x, 1.0f);
    EXPECT_EQ(triangles[2].y, 1.0f);
    EXPECT_EQ(triangles[5].y, 1.0f);
    EXPECT_EQ(runs, 1);
    ArrayBuffer* vertices = mesh->getVertexStream(Mesh::kVertexStream);
    ASSERT_NE(vertices, nullptr);
    // Each vertex is 12 bytes, a position of three floats. primitiveCount() is in triangles, 6
    // indices / 3 = 2, not in vertices.
    EXPECT_EQ(vertices->count(), 4u);
    EXPECT_EQ(vertices->elementSize(), 12u);
    EXPECT_EQ(vertices->primitiveCount(), 2u);
    ASSERT_NE(mesh->getIndexStream(), nullptr);
    EXPECT_EQ(mesh->getIndexStream()->elementSize(), 2u);
    EXPECT_EQ(mesh->getIndexStream()->count(), 6u);
    // A stream the mesh does not have is null rather than an empty buffer, so callers must check.
    EXPECT_EQ(mesh->getVertexStream("Normals"), nullptr);

    // Waiting on a mesh that has already loaded does not wait forever.
    mesh->addEvent(Mesh::kEventLoaded, std::make_unique<CountingEvent>(runs));
    // The count rises with no further loadAll(): adding the event to a loaded mesh runs it within
    // the call.
    EXPECT_EQ(runs, 2);
}

// Elements are packed without gaps in the order position, normal, colours, texture coordinates,
// tangent. The sizes are 12 for three floats, 4 for a colour, 8 for two floats and 16 for four.
// The skinned vertex is 12 + 12 + 4 + 4 + 8 + 16 = 56 bytes, the coloured one 12 + 4 * 4 + 2 * 8 =
// 44.
TEST(MeshDeclaration, TheFlagsGiveTheVertexLayout)
{
    struct Element {
        uint16_t offset;
        uint8_t type, usage, usageIndex;
    };
    MeshHeader skinned; // as the skeleton cache writes it, one texture set
    skinned.hasNormals = skinned.hasTangents = skinned.hasSkin = 1;
    skinned.uvSetCount = 1;
    MeshHeader coloured;
    // Skin data takes two colour elements of its own. Together with both vertex colours that makes
    // four, and the usage index runs on from 0 to 3 so that no two elements share one.
    coloured.hasColor0 = coloured.hasColor1 = coloured.hasSkin = 1;
    coloured.uvSetCount = 2;
    struct Case {
        const char* name;
        MeshHeader header;
        uint32_t bytes;
        std::vector<Element> elements;
    } cases[] = {
        {"skinned",
         skinned,
         56,
         {{0, gpu::decltype_::kFloat3, gpu::usage::kPosition, 0},
          {12, gpu::decltype_::kFloat3, gpu::usage::kNormal, 0},
          {24, gpu::decltype_::kColor, gpu::usage::kColor, 0},
          {28, gpu::decltype_::kColor, gpu::usage::kColor, 1},
          {32, gpu::decltype_::kFloat2, gpu::usage::kTexCoord, 0},
          {40, gpu::decltype_::kFloat4, gpu::usage::kTangent, 0}}},
        {"coloured",
         coloured,
         44,
         {{0, gpu::decltype_::kFloat3, gpu::usage::kPosition, 0},
          {12, gpu::decltype_::kColor, gpu::usage::kColor, 0},
          {16, gpu::decltype_::kColor, gpu::usage::kColor, 1},
          {20, gpu::decltype_::kColor, gpu::usage::kColor, 2},
          {24, gpu::decltype_::kColor, gpu::usage::kColor, 3},
          {28, gpu::decltype_::kFloat2, gpu::usage::kTexCoord, 0},
          {36, gpu::decltype_::kFloat2, gpu::usage::kTexCoord, 1}}},
    };
    for (const auto& c : cases) {
        ArrayBufferGeneric stream(nullptr, c.bytes, 0, kArrayKindVertex, 0);
        // Fills stream.elements and returns the bytes they take up, which must equal the vertex
        // size.
        EXPECT_EQ(buildMeshDeclaration(stream, c.header), c.bytes) << c.name;
        // Asserted, because the loop below indexes stream.elements by the expected count.
        ASSERT_EQ(stream.elements.size(), c.elements.size()) << c.name;
        for (size_t i = 0; i < c.elements.size(); ++i) {
            EXPECT_EQ(stream.elements[i].offset, c.elements[i].offset) << c.name << " " << i;
            EXPECT_EQ(stream.elements[i].type, c.elements[i].type) << c.name << " " << i;
            EXPECT_EQ(stream.elements[i].usage, c.elements[i].usage) << c.name << " " << i;
            EXPECT_EQ(stream.elements[i].usageIndex, c.elements[i].usageIndex) << c.name << " " << i;
            EXPECT_EQ(stream.elements[i].stream, 0) << c.name;
        }
    }
}

// Each case damages or replaces the valid quad in one way, and the outcome must be the same for
// all: one message with the file's name, and a mesh that is loaded but holds neither data nor
// triangles.
TEST_F(LoadManagerTest, BrokenMeshFilesFailWithTheirNameAndGiveNoTriangles)
{
    std::vector<char> truncated = quadMesh();
    // One byte short at the end. The header is untouched and still describes the full file.
    truncated.resize(truncated.size() - 1);
    std::vector<char> flagsOverStride = quadMesh();
    {
        MeshHeader fh;
        // The header sits at the start of the file. It is patched through a copy, so the char
        // buffer is never accessed through a MeshHeader pointer.
        std::memcpy(&fh, flagsOverStride.data(), sizeof fh);
        fh.hasNormals = 1; // 24 bytes of elements in a 12-byte vertex
        std::memcpy(flagsOverStride.data(), &fh, sizeof fh);
    }
    std::vector<char> hugeCount = quadMesh();
    MeshHeader h;
    std::memcpy(&h, hugeCount.data(), sizeof h);
    // 2^30 * 2^30 is 2^60, whose low 32 bits are all zero. A size computed in 32 bits would come
    // out as 0 and seem to fit the file.
    h.vertexCount = 0x40000000;
    h.stride = 0x40000000; // a product that overflows 32 bits
    std::memcpy(hugeCount.data(), &h, sizeof h);
    struct Case {
        const char* name;
        std::vector<char> bytes;
    } cases[] = {
        {"version3.mesh", quadMesh(3)},
        {"truncated.mesh", truncated},
        {"overflow.mesh", hugeCount},
        {"flags.mesh", flagsOverStride},
        {"short.mesh", std::vector<char>(40, 0)},
        {"badindex.mesh", quadMesh(kMeshVersion, 9)}, // an index past the four vertices
    };
    for (auto& c : cases) {
        // All cases share the fixture's cache and capture, so the messages are cleared to count
        // this file's alone.
        messages.clear();
        Mesh* mesh = cache.getMesh(dir.write(c.name, c.bytes), &owner);
        loadAll();
        ASSERT_EQ(messages.messages().size(), 1u) << c.name;
        EXPECT_NE(messages.messages()[0].text.find(c.name), std::string::npos);
        EXPECT_TRUE(mesh->isLoaded()) << c.name;
        EXPECT_FALSE(mesh->hasData()) << c.name;
        EXPECT_TRUE(mesh->getTrianglePositions().empty()) << c.name;
    }
}

// One path gives two separate objects, a render mesh and a collision mesh. clearLevelObjects()
// drops the collision meshes that have loaded, keeps those still loading, and leaves render meshes
// alone.
TEST_F(LoadManagerTest, CollisionMeshesHaveTheirOwnCacheEmptiedAfterLoading)
{
    const std::string path = dir.write("rock.mesh", quadMesh());
    Mesh* render = cache.getMesh(path, &owner);
    Mesh* collision = cache.getMesh(path, &owner, true);
    EXPECT_NE(render, collision);
    EXPECT_EQ(cache.getMesh(path, &owner, true), collision);

    // One still loading survives the clear.
    Mesh* late = cache.getMesh(dir.write("late.mesh", quadMesh()), nullptr, true);
    // Three tasks wait: render, collision and late. Two runs and one completion step load the
    // first two and leave late pending, which is the state the clear has to cope with.
    ThreadTask::runOne(pending, finished);
    ThreadTask::runOne(pending, finished);
    cache.processFinishedTasks();
    ASSERT_TRUE(collision->isLoaded());
    ASSERT_FALSE(late->isLoaded());
    // The count of collision meshes falls from 2 to 1. The pointer collision is not used after
    // this, since its entry is gone.
    cache.clearLevelObjects();
    EXPECT_EQ(cache.getMeshCount(true), 1u);
    loadAll();
    cache.clearLevelObjects();
    EXPECT_EQ(cache.getMeshCount(true), 0u);

    // The render mesh outlived both clears, so this request queues nothing. The collision request
    // after it finds no entry and queues the one task counted below.
    EXPECT_EQ(cache.getMesh(path, &owner), render);
    Mesh* again = cache.getMesh(path, &owner, true);
    EXPECT_EQ(pending.size(), 1u);
    loadAll();
    EXPECT_TRUE(again->isLoaded());
}

// Three tracks load side by side: one valid, one with a wrong tag and one cut short. The two
// failures must not disturb the valid one or keep the owner waiting.
TEST_F(LoadManagerTest, ACinematicTrackParsesItsNodesOrFailsNamingTheFile)
{
    CinematicAnimation* track =
        cache.getCinematicAnimation(&owner, dir.write("bridge.anim", loadingtest::track({"eye", "target"})));
    CinematicAnimation* wrongTag =
        cache.getCinematicAnimation(&owner, dir.write("tag.anim", loadingtest::track({"eye"}, 0x22443366)));
    std::vector<char> cut = loadingtest::track({"eye"});
    cut.resize(cut.size() - 6); // the name's zero and the trailer are gone
    CinematicAnimation* truncated = cache.getCinematicAnimation(&owner, dir.write("cut.anim", cut));
    int events = 0;
    track->addEvent(CinematicAnimation::kEventLoaded, std::make_unique<CountingEvent>(events));
    loadAll();

    ASSERT_TRUE(track->isLoaded());
    EXPECT_EQ(events, 1);
    EXPECT_EQ(track->getKeyCount(), 2u);
    EXPECT_EQ(track->getLength(), 2.0f);
    ASSERT_NE(track->getNode("target"), nullptr);
    // The argument is the index of a key. The track has two, so 0 and 1 are the valid values.
    EXPECT_EQ(track->getNode("target")->getPosition(1).y, 1.0f);
    EXPECT_EQ(track->getNode("target")->getPosition(0).x, 1.0f);
    EXPECT_EQ(track->getNode("eye")->getRotation(1).y, 1.0f);
    EXPECT_EQ(track->getNode("nobody"), nullptr);

    ASSERT_EQ(messages.messages().size(), 2u);
    EXPECT_NE(messages.messages()[0].text.find("tag.anim"), std::string::npos);
    EXPECT_NE(messages.messages()[1].text.find("cut.anim"), std::string::npos);
    // No partial result is kept. The cut file breaks off inside its only node, and the track still
    // ends with no nodes and a length of 0.
    for (CinematicAnimation* failed : {wrongTag, truncated}) {
        EXPECT_TRUE(failed->isLoaded());
        EXPECT_EQ(failed->getNodeCount(), 0u);
        EXPECT_EQ(failed->getLength(), 0.0f);
    }
    EXPECT_TRUE(owner.isLoaded());
}

// Six tasks are queued and three are run, of which one step completes two. That leaves three
// pending, one finished but not completed, and two completed when clear() is called.
TEST_F(LoadManagerTest, ClearWithTasksStillQueuedFreesEverythingOnce)
{
    // Pending, finished-but-not-completed and completed tasks at once; the
    // sanitizer build checks that nothing leaks or is touched after free.
    for (int i = 0; i < 4; ++i)
        cache.getMesh(dir.write("m" + std::to_string(i) + ".mesh", quadMesh()), &owner);
    cache.getTexture(&owner, dir.write("t.tga", "t"));
    cache.getFont(&owner, dir.write("f.ttf", "f"));
    ThreadTask::runOne(pending, finished);
    ThreadTask::runOne(pending, finished);
    ThreadTask::runOne(pending, finished);
    cache.processFinishedTasks();
    // Empties both queues as well as the cache, since a task left behind would outlast the
    // resource it was made for.
    cache.clear();
    EXPECT_TRUE(pending.empty());
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(cache.getMeshCount(false), 0u);
    EXPECT_EQ(cache.getTextureCount(), 0u);
}

// Here a real worker takes tasks while requests are still being made, so how many of the 50 meshes
// are done at the stop varies from run to run. The test therefore checks only the end state.
TEST(LoadManagerShutdown, TheLoaderThreadStopsBeforeTheCacheGoes)
{
    ScratchFolder dir;
    TaskQueue pending, finished;
    ThreadsManager loader(pending, finished);
    {
        LoadManager cache(pending, finished);
        LoaderCounter owner;
        loader.createThreads();
        loader.startThreads();
        for (int i = 0; i < 50; ++i)
            cache.getMesh(dir.write("m" + std::to_string(i) + ".mesh", quadMesh()), &owner);
        // Completes none, one or two tasks, depending on how far the worker has got, so the result
        // is not checked.
        cache.processFinishedTasks();
        // The shell's order: stop the loader, then empty the cache.
        loader.deleteThreads();
        // With the worker stopped, no task can be in the middle of a run, outside both queues,
        // while the meshes are freed.
        cache.clear();
    }
    EXPECT_TRUE(pending.empty());
    EXPECT_TRUE(finished.empty());
}
