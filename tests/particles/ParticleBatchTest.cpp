// The particle draw batches over the recording null device: building them
// when their type is ready, the atlas define, the glow twins, the draw order,
// the passes of a run and what one frame uploads and draws.

#include "ParticleTestSupport.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/gpu/NullDevice.h"
#include "particles/ParticleRenderManager.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/MeshDoubleBufferInstance.h"
#include "render/device/Shader.h"
#include "render/frame/ParticleBatches.h"
#include "resources/LoadManager.h"
#include "engine/loading/FileBuffer.h"
#include "engine/loading/TaskQueue.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace particletest;
using namespace gpu;

namespace {

// Techniques of one and two passes; a "Glow" twin lives in its own file.
const char* const kEffect = R"FX(
float4x4 viewProjection;
float4x4 view;
float3 cameraLeft;
float3 cameraUp;
float3 cameraFront;
float3 camPos;
float zfar;
float sharedValue;
int divTexH;
int divTexW;
vertex vs {
    in vec3 corner : POSITION;
    in vec3 centre : POSITION1;
    void main() { gl_Position = viewProjection * vec4(corner + centre + cameraLeft * zfar * sharedValue, float(divTexH + divTexW)); }
}
fragment fs { out vec4 c : COLOR0; void main() { c = vec4(1); } }
technique one { pass { vertex = vs; fragment = fs; } }
technique two { pass { vertex = vs; fragment = fs; } pass { vertex = vs; fragment = fs; } }
technique unlisted { pass { vertex = vs; fragment = fs; } }
)FX";
// The technique carries the name of technique one behind the prefix Glow, so a glowing type drawn
// with one finds its twin here and a type drawn with two would not. Of the parameters of the plain
// effect it declares just viewProjection.
const char* const kGlowEffect = R"FX(
float4x4 viewProjection;
vertex vs { in vec3 corner : POSITION; in vec3 centre : POSITION1; void main() { gl_Position = viewProjection * vec4(corner + centre, 1); } }
fragment fs { out vec4 c : COLOR0; void main() { c = vec4(1); } }
technique Glowone { pass { vertex = vs; fragment = fs; } }
)FX";

// Tests set the fields they care about with designated initializers, as in {.capacity = 20,
// .priority = 7}. C++ wants those in declaration order, so moving a field here can stop existing
// calls from compiling.
struct TypeOptions {
    int capacity = 10;
    uint8_t priority = 0;
    // The default 1 x 1 means the texture is one whole picture; the atlas define appears when both
    // numbers are above 1.
    int divW = 1, divH = 1;
    bool glow = false;
    Mesh* mesh = nullptr;         // the quad when null
    Material* material = nullptr; // the plain material when null
    // Needed because a null material already selects the plain one; this flag is the way to get a
    // type with no material at all, and it wins over the field above.
    bool noMaterial = false;
};

// The renderer is a process-wide singleton while the device, effect cache, mesh and material
// belong to one test. SetUp points the renderer at this test's objects and TearDown detaches it
// again, so nothing of one test is reachable from the next.
class ParticleBatchesTest : public CleanRegistry {
protected:
    void SetUp() override
    {
        CleanRegistry::SetUp();
        // ASSERT leaves SetUp when the device can't be made, since every later step needs it. The
        // cast on the next line is valid because the Null backend is asked for here.
        ASSERT_TRUE(context.createDevice(DeviceWindow{nullptr, 64, 64, false}, Backend::Null));
        device = static_cast<NullDevice*>(context.getDevice());
        // Clears whatever batches and waiting types an earlier test left in the singleton, so that
        // the list sizes and pending counts below start from zero.
        renderer.forgetTypes();
        renderer.setLoadManager(&cache);
        renderer.setSharedParameters(nullptr);

        // USE_ONE and USE_TWO go with techniques one and two. The technique unlisted gets no such
        // entry on purpose: the test of a technique that can't be made depends on it.
        shader = effect("parts", "parts.fx", kEffect, {"USE_ONE", "USE_TWO", "USE_MULTI_FRAME"});
        // The quad drawn per particle: 4 corners, 2 triangles.
        corners.assign(4 * 12, 0);
        // The lambda is called on the spot so that the stream has its element description before
        // the mesh takes ownership. Four vertices of 12 bytes hold one float3 position each; all
        // corners are zero because these tests look at calls and buffers and not at pixels.
        quad.addVertexStream(Mesh::kVertexStream, [&] {
            auto s = std::make_unique<ArrayBufferGeneric>(corners.data(), 12, 4, kArrayKindVertex, 2);
            s->elements.push_back({0, 0, decltype_::kFloat3, 0, usage::kPosition, 0});
            return s;
        }());
        // Six indices of 2 bytes each form the two triangles that a draw call later reports as its
        // primitive count.
        quad.setIndexStream(std::make_unique<ArrayBufferGeneric>(quadIndices, 2, 6, kArrayKindIndex, 2));
        // Without this mark a type using the quad would stay in the pending list and no batch
        // would be built.
        quad.setLoaded();
    }
    void TearDown() override
    {
        emitters.clear(); // their blocks go back before the types go
        // The batches point at types that the base class is about to clear, so the renderer has to
        // let go of them first.
        renderer.forgetTypes();
        // The cache is a member of this fixture and dies with it, while the renderer lives on; the
        // pointer must not stay behind.
        renderer.setLoadManager(nullptr);
        CleanRegistry::TearDown();
    }

    // An effect in the cache under `name`, read from `file` and loaded.
    Shader* effect(const std::string& name, const std::string& file, const char* source,
                   std::vector<std::string> useMaps)
    {
        const std::string path = (folder.path() / file).string();
        EXPECT_TRUE(platform::writeFileAtomic(path, source));
        // The cache owns the shader and finds it again by name; this is how the glow tests make an
        // effect available without handing it to the renderer.
        Shader* s = cache.getShader(nullptr, name, path);
        // The file is read here and now, not through the task queues, so the effect is complete
        // when this helper returns.
        auto bytes = std::make_unique<FileBuffer>(path, true);
        EXPECT_TRUE(bytes->load());
        s->setSource(std::move(bytes));
        for (const std::string& m : useMaps)
            s->addUseMap(m);
        // Comes last, once source and use maps are in place, because building takes a loaded
        // effect as ready for use.
        s->setLoaded();
        return s;
    }

    // A Basic type of `capacity` records drawn with `technique`.
    BasicParticleType* addType(const std::string& name, const std::string& technique, TypeOptions o = {})
    {
        ParticleTypeSettings s = settingsWithCapacity(o.capacity);
        s.mesh = o.mesh ? o.mesh : &quad;
        s.shader = shader;
        // Three outcomes: no material when noMaterial is set, else the given one, else the
        // fixture's plain material.
        s.material = o.noMaterial ? nullptr : (o.material ? o.material : &material);
        s.technique = technique;
        s.priority = o.priority;
        s.divTexW = o.divW;
        s.divTexH = o.divH;
        s.glow = o.glow;
        auto type = std::make_unique<BasicParticleType>(s);
        // The plain pointer is taken before the registry receives ownership. It stays valid until
        // the registry is cleared or, for a second type of the same name, is refused at once, so
        // each name may be used once per test.
        BasicParticleType* raw = type.get();
        particles.addType(std::move(type), name);
        return raw;
    }

    // An emitter holding `count` records of the type.
    HoldingEmitter& fill(BasicParticleType* type, unsigned count)
    {
        // The vector holds pointers, so the reference returned here survives later calls that make
        // the vector grow.
        emitters.push_back(std::make_unique<HoldingEmitter>(count, type));
        // A request of 0 means the count given to the constructor. The emitter receives fewer when
        // the pool has less room, so count should not exceed the type's free records.
        emitters.back()->allocateParticles(0);
        return *emitters.back();
    }

    // Keeps the order in which the device received the calls and accepts indexed and plain draws
    // alike, so a test can read both the sequence of batches and their instance counts from it.
    std::vector<NullCall> draws() const
    {
        std::vector<NullCall> out;
        for (const NullCall& c : device->calls())
            if (c.op == NullOp::Draw || c.op == NullOp::DrawIndexed)
                out.push_back(c);
        return out;
    }

    // Compares names and ignores values, so a define set to 0 would count as present too.
    static bool hasDefine(const InstanceShader* variant, const std::string& name)
    {
        const ShaderDefineList& d = variant->getDefines();
        return std::any_of(d.begin(), d.end(), [&](const ShaderDefine& m) { return m.name == name; });
    }

    // Declared first and therefore destroyed last, after everything that might still use a file
    // inside it.
    testsupport::TempFolder folder{"particle_batches"};
    ContextRender context;
    NullDevice* device = nullptr;
    // Must stay above the cache, whose constructor receives both queues; members are initialised
    // in declaration order.
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    ParticleRenderManager& renderer = *ParticleRenderManager::getInstance();
    Shader* shader = nullptr;
    Material material{"", ""};
    std::vector<uint8_t> corners;
    uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    Mesh quad;
    std::vector<std::unique_ptr<HoldingEmitter>> emitters;
    ParticleView camera;
    // Handed to the renderer by address in the upload test, so it has to live as long as the
    // shared parameter that points at it.
    float sharedFloat = 0.25f;
};

} // namespace

TEST_F(ParticleBatchesTest, TheRendererFindsTheBatchesThroughItsDoor) { EXPECT_EQ(ParticleBatches::get(), &renderer); }

TEST_F(ParticleBatchesTest, ATypeWaitsForItsMeshAndOthersAreNotHeldBack)
{
    // Placed before the types are added, so that a message from any of the steps below is
    // captured.
    platform::LogCapture trace;
    Mesh late;
    // The copy has complete vertex and index data and lacks nothing but the loaded mark, so that
    // mark alone decides when the type gets its batch.
    late.addVertexStream(Mesh::kVertexStream, quad.getVertexStream(Mesh::kVertexStream)->clone());
    late.setIndexStream(quad.getIndexStream()->clone());
    BasicParticleType* waiting = addType("waiting", "one", {.mesh = &late});
    addType("lost", "one", {.noMaterial = true});
    BasicParticleType* ready = addType("ready", "one", {.capacity = 20, .priority = 7});
    EXPECT_EQ(renderer.pendingCount(), 3u);

    // The result is not the number of batches made: ready gets one in this very call and the
    // result is still 0.
    EXPECT_EQ(renderer.buildPendingTypes(&context), 0);
    ASSERT_EQ(renderer.getNormal().size(), 1u);
    EXPECT_EQ(renderer.getNormal()[0].type, ready);
    EXPECT_EQ(renderer.pendingCount(), 2u);
    EXPECT_TRUE(ready->isBatchBuilt());
    // The stride is the size of one basic record, and the upload test computes its byte counts
    // with the same 84.
    EXPECT_EQ(ready->getStride(), 84);
    ASSERT_NE(ready->getInstanceMesh(), nullptr);
    EXPECT_EQ(ready->getInstanceStream()->count(), 20u);
    // Hardware instancing pairs two streams. The instance stream steps once per drawn particle,
    // while the geometry stream carries the number of instances, here the full capacity of 20.
    EXPECT_EQ(ready->getInstanceStream()->frequency, kStreamInstanceData | 1);
    EXPECT_EQ(ready->getInstanceMesh()->getVertexStream(Mesh::kVertexStream)->frequency, kStreamIndexedData | 20);
    EXPECT_EQ(trace.count("\"lost\" has no material"), 1u);

    renderer.buildPendingTypes(&context);
    EXPECT_EQ(trace.count("\"lost\""), 1u) << "traced once";
    // With the mesh marked as loaded, the next build takes waiting out of the pending list; lost
    // stays there because it still has no material.
    late.setLoaded();
    renderer.buildPendingTypes(&context);
    ASSERT_EQ(renderer.getNormal().size(), 2u);
    // Ready has priority 7 and waiting has 0, so ready stays in front.
    EXPECT_EQ(renderer.getNormal()[0].type, ready) << "sorted although a type still waits";
    EXPECT_EQ(renderer.getNormal()[1].type, waiting);
    EXPECT_EQ(renderer.pendingCount(), 1u);
    EXPECT_FALSE(renderer.buildAtom(&context, ready)) << "a batch is built once";
}

TEST_F(ParticleBatchesTest, TheAtlasDefineNeedsBothDivisionsAboveOne)
{
    struct Case {
        int w, h;
        bool define;
    } cases[] = {{4, 2, true}, {4, 1, false}, {1, 4, false}, {1, 1, false}};
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h);
        addType(name, "one", {.divW = c.w, .divH = c.h});
    }
    renderer.buildPendingTypes(&context);
    ASSERT_EQ(renderer.getNormal().size(), 4u);
    for (const AtomParticleRender& batch : renderer.getNormal()) {
        // The batches are looked up by their divisions because the list is sorted when it is built
        // and need not keep the order in which the types were added.
        const Case* c = nullptr;
        for (const Case& k : cases)
            if (k.w == batch.type->getDivTexW() && k.h == batch.type->getDivTexH())
                c = &k;
        ASSERT_NE(c, nullptr);
        // A 4 x 1 texture holds four pictures in a row and still gets no define; 4 x 2 passes
        // since both numbers exceed 1.
        EXPECT_EQ(hasDefine(batch.technique, "USE_MULTI_FRAME"), c->define) << c->w << " x " << c->h;
    }
}

TEST_F(ParticleBatchesTest, ATechniqueThatCanNotBeMadeDrawsNothingAndIsTracedOnce)
{
    platform::LogCapture trace;
    BasicParticleType* type = addType("refused", "unlisted");
    renderer.buildPendingTypes(&context);
    EXPECT_TRUE(renderer.getNormal().empty());
    EXPECT_EQ(trace.count("\"refused\" can not make its technique"), 1u);
    // The failed type is still counted after the first build and goes away in the second one. A
    // test that checks the count after a single build therefore sees 1, not 0.
    EXPECT_EQ(renderer.pendingCount(), 1u);
    renderer.buildPendingTypes(&context);
    EXPECT_EQ(renderer.pendingCount(), 0u) << "it leaves the pending list without a batch";
    EXPECT_TRUE(renderer.getNormal().empty());
    EXPECT_FALSE(type->isBatchBuilt());
    EXPECT_EQ(trace.count("\"refused\""), 1u);
}

TEST_F(ParticleBatchesTest, AGlowingTypeGetsItsTwinFromTheGlowEffect)
{
    platform::LogCapture trace;
    // No Glowparts effect is in the cache yet. A missing glow effect costs the type its twin but
    // doesn't hold back its normal batch, unlike one that is present and still loading.
    addType("lonely", "one", {.glow = true});
    renderer.buildPendingTypes(&context);
    EXPECT_EQ(renderer.getNormal().size(), 1u);
    EXPECT_TRUE(renderer.getGlow().empty());
    EXPECT_TRUE(trace.contains("\"Glowparts\"")) << "the effect's file name gives the glow effect's";

    Shader* glow = effect("Glowparts", "glowparts.fx", kGlowEffect, {"USE_GLOWONE"});
    BasicParticleType* shining = addType("shining", "one", {.divW = 4, .divH = 4, .glow = true});
    // Builds shining alone: lonely already has its batch and gets no twin afterwards, although the
    // glow effect now exists. That is why the glow list holds one entry and not two.
    renderer.buildPendingTypes(&context);
    ASSERT_EQ(renderer.getGlow().size(), 1u);
    // A reference into the renderer's list; building more types while it is in use could move the
    // entries.
    const AtomParticleRender& twin = renderer.getGlow()[0];
    EXPECT_EQ(twin.type, shining);
    EXPECT_EQ(twin.technique->getShader(), glow);
    EXPECT_EQ(twin.technique->getTechnique(), "Glowone");
    // The 4 x 4 divisions would give the normal batch this define, so the type is chosen to show
    // that the twin doesn't inherit it.
    EXPECT_FALSE(hasDefine(twin.technique, "USE_MULTI_FRAME")) << "the glow twin takes the material's defines only";
    // Both batches draw from the same instance mesh, so the particle records exist once per type
    // and not once per batch.
    EXPECT_EQ(twin.mesh, shining->getInstanceMesh());
}

TEST_F(ParticleBatchesTest, AGlowingTypeWaitsForItsGlowEffectToLoad)
{
    const std::string path = (folder.path() / "glowparts.fx").string();
    ASSERT_TRUE(platform::writeFileAtomic(path, kGlowEffect));
    Shader* glow = cache.getShader(nullptr, "Glowparts", path); // its file still on the way
    glow->addUseMap("USE_GLOWONE");
    addType("shining", "one", {.glow = true});
    // Neither list gets an entry: the normal batch is held back together with its twin, so a type
    // can't appear without its glow for a few frames and then stay that way.
    renderer.buildPendingTypes(&context);
    EXPECT_TRUE(renderer.getNormal().empty());
    EXPECT_EQ(renderer.pendingCount(), 1u);

    auto bytes = std::make_unique<FileBuffer>(path, true);
    ASSERT_TRUE(bytes->load());
    glow->setSource(std::move(bytes));
    glow->setLoaded();
    renderer.buildPendingTypes(&context);
    EXPECT_EQ(renderer.getNormal().size(), 1u);
    EXPECT_EQ(renderer.getGlow().size(), 1u);
}

TEST_F(ParticleBatchesTest, HigherPrioritiesDrawFirstAndOneTechniqueStaysTogether)
{
    addType("a", "one", {.priority = 0});
    // Plants and b share technique two but differ in priority. Plants has to lead even though that
    // separates it from the other batch of its technique, so priority is compared before
    // technique.
    addType("plants", "two", {.priority = 255});
    addType("b", "two", {.priority = 0});
    addType("c", "one", {.priority = 0});
    renderer.buildPendingTypes(&context);
    const auto& list = renderer.getNormal();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].type, particles.findType("plants"));
    // The techniques order by address, which varies from run to run: the two
    // batches of "one" follow each other on either side of "two".
    EXPECT_TRUE(list[1].technique == list[2].technique || list[2].technique == list[3].technique)
        << "equal techniques follow each other";
    // Asks the sort's own comparison whether a later entry belongs before its predecessor. Equal
    // neighbours pass, because a strict ordering answers false for them in both directions.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_FALSE(ParticleRenderManager::compareAtomParticleRender(list[i], list[i - 1])) << i;
}

TEST_F(ParticleBatchesTest, EveryPassOfARunDrawsTheWholeRun)
{
    // Three types of the two-pass technique with 1, 2 and 3 records, then one
    // of the one-pass technique with 4.
    BasicParticleType* types[3] = {addType("x", "two"), addType("y", "two"), addType("z", "two")};
    BasicParticleType* last = addType("w", "one", {.priority = 0});
    renderer.buildPendingTypes(&context);
    // Each type gets a different count, so the instance number of a draw call tells which batch it
    // came from.
    for (int i = 0; i < 3; ++i)
        fill(types[i], unsigned(i + 1));
    fill(last, 4);
    // Put the run in front of the other technique, in the order x, y, z.
    std::vector<AtomParticleRender> list;
    // The list is put together by hand because the built one orders techniques by address. Render
    // takes the list as it is given, which lets the test fix where the run begins and ends.
    for (BasicParticleType* t : {types[0], types[1], types[2], last})
        for (const AtomParticleRender& b : renderer.getNormal())
            if (b.type == t)
                list.push_back(b);
    ASSERT_EQ(list.size(), 4u);

    device->clearCalls();
    renderer.render(camera, &context, list);
    std::vector<uint32_t> instances;
    for (const NullCall& c : draws())
        instances.push_back(c.instances);
    // The pass is the outer loop and the batches the inner one: pass one draws 1, 2, 3, pass two
    // draws 1, 2, 3 again, and then the one-pass technique draws its 4.
    EXPECT_EQ(instances, (std::vector<uint32_t>{1, 2, 3, 1, 2, 3, 4}));
    // Both streams are back at the plain frequency of 1 after rendering; an instancing value left
    // on the device would affect the next ordinary mesh.
    EXPECT_EQ(device->streamFrequency(0), 1u);
    EXPECT_EQ(device->streamFrequency(1), 1u);

    // A run at the end of the list, behind a batch with nothing in use, still
    // gets all its passes.
    std::vector<AtomParticleRender> tail = {list[3], list[0], list[1]};
    // Gives every block back, so the counts below start from empty pools. The second type of the
    // run stays empty and adds no draw in either pass, which leaves 4, then 5 twice.
    emitters.clear();
    fill(last, 4);
    fill(types[0], 5);
    device->clearCalls();
    renderer.render(camera, &context, tail);
    instances.clear();
    for (const NullCall& c : draws())
        instances.push_back(c.instances);
    EXPECT_EQ(instances, (std::vector<uint32_t>{4, 5, 5}));
}

TEST_F(ParticleBatchesTest, OneBatchUploadsItsUsedRecordsAndDrawsThemInOneCall)
{
    BasicParticleType* type = addType("smoke", "one", {.capacity = 1000, .divW = 4, .divH = 2});
    renderer.buildPendingTypes(&context);
    HoldingEmitter& e = fill(type, 500);
    // Each record stores its own index as its x position, so the last one can be recognised in the
    // device's buffer.
    for (unsigned k = 0; k < e.blockSize(); ++k)
        e.records()[k].position = {float(k), 0, 0};
    // The list holds the address of the float and the renderer receives the address of the list.
    // Both have to outlive the draw, and the list is local to this test.
    std::vector<ShaderParameter> shared = {{kShaderParamFloat, &sharedFloat, "sharedValue"}};
    renderer.setSharedParameters(&shared);
    camera.farPlane = 321;
    // An axis along z puts the 1 in the third component, so a default or a swapped axis would show
    // up in the check of cameraLeft.
    camera.right = {0, 0, 1};

    device->clearCalls();
    renderer.renderNormal(camera, &context);
    const auto calls = draws();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, NullOp::DrawIndexed);
    EXPECT_EQ(calls[0].instances, 500u);
    EXPECT_EQ(calls[0].b, 2u) << "the quad's two triangles";
    const auto locks = device->callsOf(NullOp::Lock);
    ASSERT_EQ(locks.size(), 1u);
    // That is 42,000 bytes, half of the 84,000 that the full capacity of 1000 would take.
    EXPECT_EQ(locks[0].b, 500u * 84u) << "only the used records are copied";
    float x = 0;
    // The instance mesh switches between two buffers, so the one in use after the draw has to be
    // asked for. Record 499 begins at byte 41,916, and its first four bytes are the x position.
    std::memcpy(
        &x,
        device->bufferBytes(
                  type->getInstanceMesh()->getInstanceBuffer(type->getInstanceMesh()->isUsingFirst() ? 0 : 1).buffer)
                .data() +
            499 * 84,
        sizeof x);
    EXPECT_EQ(x, 499.0f);

    // The parameters are read back from the effect after the draw, so they show what the draw set.
    // The two integer divisions come back through the same float accessor.
    gpu::Effect* effect = renderer.getNormal()[0].technique->getEffect();
    EXPECT_EQ(effect->getFloats(effect->findParameter("zfar"))[0], 321.0f);
    EXPECT_EQ(effect->getFloats(effect->findParameter("cameraLeft"))[2], 1.0f) << "the camera's right axis";
    EXPECT_EQ(effect->getFloats(effect->findParameter("sharedValue"))[0], sharedFloat);
    EXPECT_EQ(effect->getFloats(effect->findParameter("divTexW"))[0], 4.0f);
    EXPECT_EQ(effect->getFloats(effect->findParameter("divTexH"))[0], 2.0f);
    // Detaches the local list before the renderer is used again below and before the list goes out
    // of scope.
    renderer.setSharedParameters(nullptr);

    // Nothing in use: no upload and no draw.
    e.releaseParticles();
    device->clearCalls();
    renderer.renderNormal(camera, &context);
    EXPECT_TRUE(draws().empty());
    EXPECT_TRUE(device->callsOf(NullOp::Lock).empty());
}
