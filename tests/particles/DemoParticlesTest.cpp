// The demo's particle type files in the game folder: every file reads, every
// type gets its mesh, effect and material, the names the emitter templates
// force are there with the right kinds, and every type builds its batch (and
// the glowing ones their twins) on the null device.

#include "ParticleTestSupport.h"

#include "engine/loading/InterfaceTask.h"
#include "engine/loading/LoaderCounter.h"
#include "engine/loading/TaskQueue.h"
#include "particles/ParticleRenderManager.h"
#include "particles/XMLImporterParticlesType.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/Mesh.h"
#include "render/device/Shader.h"
#include "resources/LoadManager.h"
#include "resources/XMLImporterShaders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>

using namespace particletest;

namespace {

// Gives the test a private copy of the game's data, a load manager with its own queues, and the
// shared render manager emptied and pointed at that load manager. Nothing loads by itself:
// requests wait in the pending queue until loadEverything runs them on the test's thread. TearDown
// undoes the links, because the render manager outlives the fixture.
class DemoParticles : public CleanRegistry {
protected:
    void SetUp() override
    {
        CleanRegistry::SetUp();
        namespace fs = std::filesystem;
        // The game's data in a writable folder the test runs in, as the game
        // runs in its own.
        const fs::path from = fs::path(NIMBRELS_GAME_DIR) / "data";
        const fs::path to = folder.path() / "data";
        // The copies below create their own last folder but not a missing parent.
        fs::create_directories(to);
        for (const char* dir : {"shaders", "particles", "materials"})
            fs::copy(from / dir, to / dir, fs::copy_options::recursive);
        fs::create_directories(to / "meshes");
        // Only these two meshes are copied, so a type file that names another one finds no such
        // file in this folder.
        for (const char* mesh : {"particula.mesh", "segmento.mesh"})
            fs::copy(from / "meshes" / mesh, to / "meshes" / mesh);
        for (const char* file : {"materials.xml", "materials_lod.xml"})
            fs::copy(from / file, to / file);
        // The manager is a single shared instance, so types left by an earlier test would
        // otherwise add to the counts checked here.
        ParticleRenderManager::getInstance()->forgetTypes();
        ParticleRenderManager::getInstance()->setLoadManager(&cache);
    }
    void TearDown() override
    {
        // The batches point at the types, so they are dropped before the base class cleans up. The
        // load manager is unset because cache is a member and dies with the fixture.
        ParticleRenderManager::getInstance()->forgetTypes();
        ParticleRenderManager::getInstance()->setLoadManager(nullptr);
        CleanRegistry::TearDown();
    }

    // Runs every queued load here, as the loader thread and the step would.
    void loadEverything()
    {
        // An empty queue gives a null pointer and ends the loop. Since the queue is asked again
        // after each task, loads queued by a running task are run too.
        while (std::unique_ptr<InterfaceTask> task = pending.pop()) {
            task->run();
            // The failure is read between run and finish and does not stop the loop, so one bad
            // resource still lets the others load and be reported.
            EXPECT_FALSE(task->hasFailed()) << task->getErrorText();
            task->finish();
        }
    }

    testsupport::TempFolder folder{"demo_particles", true};
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    // Shader loads are counted in game, those of materials and types in world; the test waits on
    // world.
    LoaderCounter game, world;
};

} // namespace

TEST_F(DemoParticles, EveryTypeLoadsAndBuildsItsBatch)
{
    // Shaders and materials are read before the types, each of which has to end up with a shader
    // and a material.
    XMLImporterShaders shaders(cache, &game);
    ASSERT_TRUE(shaders.parseFile(".\\data\\shaders\\shaders.xml"));
    ASSERT_TRUE(cache.loadMaterials(&world, ".\\data\\materials_lod.xml"));
    ASSERT_TRUE(cache.loadMaterials(&world, ".\\data\\materials.xml"));
    XMLImporterParticlesType types(cache, particles);
    types.setLoaderCounter(&world);
    for (const char* file : XMLImporterParticlesType::kTypeFiles)
        EXPECT_TRUE(types.parseFile(file)) << file;
    loadEverything();
    EXPECT_EQ(world.getPending(), 0);

    struct Expected {
        const char* name;
        // A type_info cannot be copied, so the table keeps a reference; the object it names lives
        // as long as the program.
        const std::type_info& kind;
        bool glow;
    } expected[] = {
        {"basicHumo", typeid(BasicParticleType), false},
        {"basicBrillo", typeid(BasicParticleType), true},
        {"helicalViento", typeid(HelicalParticleType), false},
        {"clouds", typeid(CloudsParticleType), false},
        {"birdsPajaro", typeid(BirdsParticleType), false},
        {"helixparticulaBrisa", typeid(HelixParticleType), false},
        {"threadParticlesparticulaEstelaPlaneo", typeid(ThreadParticleType), false},
        {"vegHierba", typeid(VegetationParticleType), false},
        {"basicLuz", typeid(BasicParticleType), true},
        {"fFly", typeid(FFlyParticleType), false},
        {"butterFly", typeid(ButterFlyParticleType), false},
        {"basicCanon", typeid(BasicParticleType), false},
    };
    // Together with the lookups below, this shows that the files define these types and no others.
    EXPECT_EQ(particles.typeCount(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        InterfaceParticleType* type = particles.findType(e.name);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(typeid(*type), e.kind);
        EXPECT_EQ(type->isGlow(), e.glow);
        // The pointers are asserted because the next lines follow them; the first null one ends
        // the test before any batch is built.
        ASSERT_NE(type->getMesh(), nullptr);
        EXPECT_TRUE(type->getMesh()->hasData()) << type->getMesh()->getPath();
        ASSERT_NE(type->getShader(), nullptr);
        EXPECT_TRUE(type->getShader()->isLoaded());
        EXPECT_NE(type->getMaterial(), nullptr);
        EXPECT_GT(type->getNumParticles(), 0);
    }

    ContextRender context;
    // The null backend needs no real window, hence the null handle and the tiny size.
    ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, 16, 16, false}, gpu::Backend::Null));
    ParticleRenderManager& renderer = *ParticleRenderManager::getInstance();
    // One call may leave types pending, so up to three are made. The limit keeps a type that never
    // builds from hanging the test; the check below reports it instead.
    for (int call = 0; call < 3 && renderer.pendingCount() > 0; ++call)
        renderer.buildPendingTypes(&context);
    EXPECT_EQ(renderer.pendingCount(), 0u);
    // Glowing types are in this list as well: it holds a batch for each of the twelve types, and
    // the glow list adds twins for basicBrillo and basicLuz.
    ASSERT_EQ(renderer.getNormal().size(), std::size(expected));
    EXPECT_EQ(renderer.getGlow().size(), 2u);
    // vegHierba is well down the table above, so its first place comes from the renderer's
    // ordering.
    EXPECT_EQ(renderer.getNormal()[0].type, particles.findType("vegHierba")) << "vegetation draws first";
    for (const AtomParticleRender& batch : renderer.getGlow())
        EXPECT_EQ(batch.technique->getTechnique(), "GlowbasicParticleTech");
}
