#pragma once
// The demo loaded into a game world with the game's own parts, the shipped
// scripts and the renderer's stand-in, stepped as the game steps it (input,
// physics, cinematics, then the world) on a fake clock, 16 ms a step.

#include "../import/ImportTestSupport.h"
#include "../world/DemoParts.h"
#include "../world/WorldFakes.h"

#include "engine/input/InputManager.h"
#include "gameplay/ai/AIDefender.h"
#include "gameplay/objects/ProjectileManager.h"
#include "logic/facade/LogicManager.h"
#include "particles/ParticleManager.h"
#include "particles/XMLImporterParticlesEmitter.h"
#include "particles/XMLImporterParticlesType.h"
#include "logic/scripting/ScriptingManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/VirtualKeys.h"
#include "render/device/ContextRender.h"
#include "render/menu/MenuManager.h"
#include "scene/world/CinematicManager.h"
#include "scene/world/CurrentWorld.h"

#include <lua.hpp>

namespace bridgetest {

constexpr float kDt = 1.0f / 60.0f;
constexpr uint32_t kStepMs = 16;
constexpr const char* kBridge = "Nimbrels_J_PuenteYEntradaTorre";
constexpr const char* kGolemIsland = "Nimbrels_I_islaPinguino";
constexpr const char* kGolem = "Nimbrels_I_islaPinguino_golem";
constexpr int kLoadSteps = 20; // steps in which the demo must finish loading

inline std::string bridgeName(const std::string& bare) { return std::string(kBridge) + "_" + bare; }

class BridgeTest : public importtest::ReaderFixture {
protected:
    void SetUp() override
    {
        clock.set(100000);
        enter(NIMBRELS_GAME_DIR, std::string(NIMBRELS_GAME_DIR) + "/data/config.xml");
        ScriptingManager& host = ScriptingManager::getInstance();
        host.release();
        ASSERT_TRUE(host.init(std::string(NIMBRELS_GAME_DIR) + "/data/scripts/"));
        LogicManager::getInstance().restart();

        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, 64, 64, false}, gpu::Backend::Null));
        renderer = std::make_unique<worldtest::RecordingRender>();
        renderer->init(&context);
        world = std::make_unique<MultiSceneNimbrel>(renderer.get());
        world->setParts(std::make_unique<demoworld::DemoParts>(cache));
        ASSERT_TRUE(readMap());
        current = world.get();
        setCurrentMultiScene(std::move(world));
        current->init();
        // The girl's set-up needs her emitter templates.
        particleTypes = std::make_unique<XMLImporterParticlesType>(cache, *ParticleManager::getInstance());
        particleTypes->setLoaderCounter(current);
        for (const char* types : XMLImporterParticlesType::kTypeFiles)
            EXPECT_TRUE(particleTypes->parseFile(types)) << types;
        XMLImporterParticlesEmitter(*ParticleManager::getInstance()).readAll();
        renderer->setCamera(CameraManager::getInstance().getCamera());
        ASSERT_TRUE(loadWorld()) << "the demo did not finish loading";
    }
    void TearDown() override
    {
        platform::inputSystem().releaseAllKeys();
        ProjectileManager::getInstance().clear(); // the ballista's bolts
        setCurrentMultiScene(nullptr);
        CinematicManager::getInstance().clear();
        ParticleManager::getInstance()->clear();
        particleTypes.reset();
        MenuManager::getInstance().clear();
        LogicManager::getInstance().restart();
        ScriptingManager::getInstance().release();
        ReaderFixture::TearDown();
        renderer.reset();
    }

    bool loadWorld()
    {
        for (int step = 1; step <= kLoadSteps; ++step) {
            loadAll();
            demoworld::runRendererLoads();
            renderer->render();
            current->update(kDt, false);
            if (current->isFinishedLoading())
                return true;
        }
        return false;
    }

    // One game step outside the menus.
    void step()
    {
        clock.advance(kStepMs);
        InputManager::getInstance().update();
        PhysicsManager::getInstance().update(kDt);
        CinematicManager::getInstance().update(kDt);
        current->update(kDt, false);
    }

    // Lua in the game's script state; false (and the error in the trace)
    // when it fails.
    bool lua(const std::string& code)
    {
        lua_State* L = ScriptingManager::getInstance().luaState();
        if (luaL_dostring(L, code.c_str()) == 0)
            return true;
        ADD_FAILURE() << code << ": " << lua_tostring(L, -1);
        lua_settop(L, 0);
        return false;
    }

    WorldObject* object(const std::string& bare) const
    {
        const auto& objects = current->getSceneByName(kBridge)->getObjects();
        auto it = objects.find(bridgeName(bare));
        return it == objects.end() ? nullptr : it->second;
    }
    AIDefender* golem() const { return dynamic_cast<AIDefender*>(AIManager::getInstance()->getBotByName(kGolem)); }
    PlayerController& girl() { return current->getPlayerControllerObject(); }

    // W held down or let go (the key table counts presses: only the edges).
    void holdForward(bool down)
    {
        if (down != forwardHeld_)
            platform::inputSystem().keyEvent(platform::vk::letter('W'), down);
        forwardHeld_ = down;
    }

    platform::LogCapture trace;
    platform::FakeClock clock;
    platform::ScopedClock scopedClock{clock};
    std::unique_ptr<XMLImporterParticlesType> particleTypes;
    ContextRender context;
    std::unique_ptr<worldtest::RecordingRender> renderer;
    MultiSceneNimbrel* current = nullptr;

private:
    bool forwardHeld_ = false;
};

} // namespace bridgetest
