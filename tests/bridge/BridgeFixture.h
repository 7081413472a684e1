#pragma once
// The demo loaded into a game world as every demo-world test loads it, with
// the shipped scripts and the particles, then stepped as the game steps it
// (input, physics, cinematics, then the world) on a fake clock, 16 ms a
// step.

#include "../world/DemoWorldFixture.h"

#include "gameplay/ai/AIDefender.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/VirtualKeys.h"

#include <lua.hpp>

namespace bridgetest {

using demoworld::kDt;
using demoworld::kGolemIsland;
constexpr uint32_t kStepMs = 16;
constexpr const char* kBridge = "Nimbrels_J_PuenteYEntradaTorre";
constexpr const char* kGolem = "Nimbrels_I_islaPinguino_golem";

inline std::string bridgeName(const std::string& bare) { return std::string(kBridge) + "_" + bare; }

class BridgeTest : public demoworld::DemoWorldFixture {
protected:
    demoworld::DemoContent content() const override { return {true, true}; }
    void SetUp() override
    {
        DemoWorldFixture::SetUp();
        ASSERT_GT(stepUntilLoaded(), 0) << "the demo did not finish loading";
    }
    void TearDown() override
    {
        platform::inputSystem().releaseAllKeys();
        DemoWorldFixture::TearDown();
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
    platform::FakeClock clock{100000};
    platform::ScopedClock scopedClock{clock};

private:
    bool forwardHeld_ = false;
};

} // namespace bridgetest
