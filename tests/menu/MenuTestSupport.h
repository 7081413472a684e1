#pragma once
// What the menu tests share: a game that records its menu mode and its quit
// request, a world whose girl has a controller, a renderer with pages and a
// "menuEffect", sound on the loopback device, and key presses through the
// platform's key table.

#include "engine/config/ConfigValues.h"
#include "engine/input/InputManager.h"
#include "engine/sound/SoundManager.h"
#include "gameplay/ai/InterfaceController.h"
#include "platform/input/InputSystem.h"
#include "platform/window/Cursor.h"
#include "render/frame/Render.h"
#include "render/frame/RenderNimbrel.h"
#include "render/menu/MenuManager.h"
#include "render/menu/MenuMode.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiSceneNimbrel.h"
#include "tests/support/RenderConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace menutest {

struct FakeGame : MenuMode {
    bool menuMode = false;
    bool quit = false;
    bool isMenuMode() const override { return menuMode; }
    void setMenuMode(bool on) override { menuMode = on; }
    void requestQuit() override { quit = true; }
};

struct FakeController : InterfaceController {
    void update(float) override { }
};

// The game world with a girl's controller.
class ControlledWorld : public MultiSceneNimbrel {
public:
    ControlledWorld(RenderNimbrel* renderer, InterfaceController* controller)
        : MultiSceneNimbrel(renderer), controller_(controller)
    {
    }
    InterfaceController* getPlayerController() const override { return controller_; }
    void reset() override { ++resets; }
    int resets = 0;

private:
    InterfaceController* controller_;
};

struct CountedEffect : Effect { };

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConfigValues& config = ConfigValues::getInstance();
        config.clear();
        config.setValue("system", "volume", std::make_unique<Value>(10));
        config.setValue("system", "volumeEffects", std::make_unique<Value>(10));
        sound = std::make_unique<SoundManager>(platform::AudioOutput::Null);
        ProcessService<SoundManager>::set(sound.get());
        input = std::make_unique<InputManager>();
        ProcessService<InputManager>::set(input.get());
        input->enable();
        platform::resetCursor();
        // Keys are polled once asked for; the devices hide the cursor.
        for (uint32_t key : {0x1Bu, 0x57u, 0x41u, 0x53u, 0x44u, 0x20u, 0x0Du, 0x25u, 0x26u, 0x27u, 0x28u})
            input->isKeyPressed(key);
        input->update();

        testsupport::setRenderConfig(config);
        renderer = std::make_unique<RenderNimbrel>(64, 64);
        auto effect = std::make_unique<CountedEffect>();
        effect->setTimes(Effect::kEndless, 0, 0); // as the load sequence makes it: the world steps the renderer
        menuEffect = effect.get();
        renderer->addEffect("menuEffect", std::move(effect));
        auto w = std::make_unique<ControlledWorld>(renderer.get(), &girl);
        world = w.get();
        setCurrentMultiScene(std::move(w));

        menus().clear();
        menus().setGame(&game);
    }

    void TearDown() override
    {
        menus().clear();
        menus().setGame(nullptr);
        setCurrentMultiScene(nullptr);
        renderer.reset();
        ProcessService<InputManager>::set(nullptr);
        input.reset();
        ProcessService<SoundManager>::set(nullptr);
        sound.reset();
        platform::resetCursor();
        ConfigValues::getInstance().clear();
    }

    static MenuManager& menus() { return MenuManager::getInstance(); }

    // One input update in which these keys went down (and were let go after).
    void press(std::initializer_list<uint32_t> keys)
    {
        input->update(); // the keys of the previous press are up again
        for (uint32_t key : keys)
            platform::inputSystem().keyEvent(key, true);
        input->update();
        for (uint32_t key : keys)
            platform::inputSystem().keyEvent(key, false);
    }
    // One input update with these keys held down (and nothing else).
    void hold(std::initializer_list<uint32_t> keys)
    {
        for (uint32_t key : keys)
            platform::inputSystem().keyEvent(key, true);
        input->update();
    }
    void releaseKeys(std::initializer_list<uint32_t> keys)
    {
        for (uint32_t key : keys)
            platform::inputSystem().keyEvent(key, false);
        input->update();
    }

    bool cursorShown() const { return platform::cursorCount() >= 0; }
    bool menuEffectActive() const
    {
        for (Effect* e : renderer->getActiveEffects())
            if (e == menuEffect)
                return true;
        return false;
    }

    FakeGame game;
    FakeController girl;
    std::unique_ptr<SoundManager> sound;
    std::unique_ptr<InputManager> input;
    std::unique_ptr<RenderNimbrel> renderer;
    ControlledWorld* world = nullptr;
    Effect* menuEffect = nullptr;
};

} // namespace menutest
