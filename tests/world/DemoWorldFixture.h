#pragma once
// The demo level loaded into a game world with the game's own parts and the
// renderer's stand-in, in the built game folder: the map and its sections,
// the cinematics and, when a case asks, the level scripts and the particle
// types and templates, loaded the way the game's steps would until the
// world has finished loading.

#include "../import/ImportTestSupport.h"
#include "DemoParts.h"
#include "WorldFakes.h"

#include "engine/input/InputManager.h"
#include "engine/sound/SoundManager.h"
#include "gameplay/objects/ProjectileManager.h"
#include "logic/facade/LogicManager.h"
#include "logic/scripting/ScriptingManager.h"
#include "particles/ParticleManager.h"
#include "particles/XMLImporterParticlesEmitter.h"
#include "particles/XMLImporterParticlesType.h"
#include "platform/core/Clock.h"
#include "render/device/ContextRender.h"
#include "render/menu/MenuManager.h"
#include "scene/world/CinematicManager.h"
#include "scene/world/CurrentWorld.h"

namespace demoworld {

constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kStart = "Nimbrels_D_asteroidesBalistas";
constexpr const char* kGolemIsland = "Nimbrels_I_islaPinguino";
constexpr int kStepBudget = 20; // steps in which the demo must finish loading

// What a case loads besides the map and the cinematics.
struct DemoContent {
    bool scripts = false;   // the game's data/scripts (else none: the state and the published classes)
    bool particles = false; // the particle type and template files
};

class DemoWorldFixture : public importtest::ReaderFixture {
protected:
    virtual DemoContent content() const { return {}; }

    void SetUp() override
    {
        enter(NIMBRELS_GAME_DIR, std::string(NIMBRELS_GAME_DIR) + "/data/config.xml");
        const DemoContent what = content();
        ScriptingManager& host = ScriptingManager::getInstance();
        host.release();
        if (what.scripts) {
            host.init(".\\data\\scripts\\");
        } else {
            const std::filesystem::path empty =
                std::filesystem::path(NIMBRELS_BINARY_DIR) / "world_fixtures" / "scripts";
            std::filesystem::create_directories(empty);
            host.init(empty.string() + "/");
        }
        LogicManager::getInstance().restart();

        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, 64, 64, false}, gpu::Backend::Null));
        renderer = std::make_unique<worldtest::RecordingRender>(); // after the configuration is read
        renderer->init(&context);
        if (what.particles) {
            ParticleManager& particles = *ParticleManager::getInstance();
            particles.clear();
            XMLImporterParticlesType types(cache, particles);
            for (const char* file : XMLImporterParticlesType::kTypeFiles)
                ASSERT_TRUE(types.parseFile(file)) << file;
            XMLImporterParticlesEmitter emitters(particles);
            for (const char* file : XMLImporterParticlesEmitter::kEmitterFiles)
                ASSERT_TRUE(emitters.parseFile(file)) << file;
        }
        world = std::make_unique<MultiSceneNimbrel>(renderer.get());
        world->setParts(std::make_unique<DemoParts>(cache));
        ASSERT_TRUE(readMap());
        current = world.get();
        setCurrentMultiScene(std::move(world));
        current->init();
        renderer->setCamera(CameraManager::getInstance().getCamera());
        ASSERT_NE(renderer->getCamera(), nullptr);
    }
    void TearDown() override
    {
        setCurrentMultiScene(nullptr);
        CinematicManager::getInstance().clear(); // its events name the tracks of this test's cache
        MenuManager::getInstance().clear();
        ProjectileManager::getInstance().clear(); // the ballista's bolts hold emitters of the templates
        ParticleManager::getInstance()->clear();
        LogicManager::getInstance().restart();
        ScriptingManager::getInstance().release();
        ReaderFixture::TearDown();
        renderer.reset();
    }
    // Loads, frames and steps until the world has finished loading.
    int stepUntilLoaded()
    {
        for (int step = 1; step <= kStepBudget; ++step) {
            loadAll();
            runRendererLoads();
            renderer->render();
            current->update(kDt, false);
            if (current->isFinishedLoading())
                return step;
        }
        return -1;
    }

    ContextRender context; // over the recording device
    std::unique_ptr<worldtest::RecordingRender> renderer;
    MultiSceneNimbrel* current = nullptr;
};

} // namespace demoworld
