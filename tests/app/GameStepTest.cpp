// The order of one game step, seen through its parts: Game::update drives
// fakes that record what it asks of them. Also the owner of the
// process-wide services and the game's tear-down of the debug controller's
// links.

#include "app/Game.h"
#include "app/GameStep.h"
#include "app/Services.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/ProcessService.h"
#include "gameplay/objects/DebugController.h"
#include "gameplay/objects/EntityRegistry.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/triggers/PrototypeManager.h"
#include "resources/LoadManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Steps = std::vector<std::string>;

// Records each part the step calls. Escape can be pressed, and closing a
// menu can end the game's menu mode, as the real menu stack does.
class RecordingParts : public StepParts {
public:
    RecordingParts(Steps& steps, Game& game) : steps_(steps), game_(game) { }

    void finishLoads() override { steps_.push_back("loads"); }
    EscapeState escapeState() override
    {
        steps_.push_back("escape");
        EscapeState state;
        state.escapePressed = escapePressed;
        state.inputEnabled = true;
        state.menuOpen = game_.isMenuMode();
        return state;
    }
    void popMenu() override
    {
        steps_.push_back("popMenu");
        game_.setMenuMode(false); // the last menu closed
    }
    void pushPauseMenu() override { steps_.push_back("pushPauseMenu"); }
    void updateInput() override { steps_.push_back("input"); }
    void updateSound(float) override { steps_.push_back("sound"); }
    void updateProjectiles(float) override { steps_.push_back("projectiles"); }
    void updatePhysics(float) override { steps_.push_back("physics"); }
    void updatePlots(float) override { steps_.push_back("plots"); }
    void updateCinematics(float) override { steps_.push_back("cinematics"); }
    void updateTutorials(float) override { steps_.push_back("tutorials"); }
    void updateWorld(float, bool menuMode) override { steps_.push_back(menuMode ? "world(menu)" : "world"); }
    void updateParticles(float) override { steps_.push_back("particles"); }
    void updateDebug(float) override { steps_.push_back("debug"); }

    bool escapePressed = false;

private:
    Steps& steps_;
    Game& game_;
};

const Steps kFullStep = {"loads", "escape",     "input",     "sound", "projectiles", "physics",
                         "plots", "cinematics", "tutorials", "world", "particles",   "debug"};

} // namespace

TEST(GameStep, OrderOfOneStepByState)
{
    struct Case {
        const char* name;
        bool active;
        bool menuMode;
        bool escape;
        Steps expected;
    } cases[] = {
        {"outside menus", true, false, false, kFullStep},
        {"inactive window: only the finished loads", false, false, false, {"loads"}},
        {"menu mode: input, sound and the world told of it",
         true,
         true,
         false,
         {"loads", "escape", "input", "sound", "world(menu)"}},
        {"Escape outside menus opens the pause menu",
         true,
         false,
         true,
         {"loads", "escape", "pushPauseMenu", "input", "sound", "projectiles", "physics", "plots", "cinematics",
          "tutorials", "world", "particles", "debug"}},
        {"Escape closing the last menu: the rest of the step runs outside menus",
         true,
         true,
         true,
         {"loads", "escape", "popMenu", "input", "sound", "projectiles", "physics", "plots", "cinematics", "tutorials",
          "world", "particles", "debug"}},
    };
    for (const Case& c : cases) {
        Steps steps;
        Game game;
        auto parts = std::make_unique<RecordingParts>(steps, game);
        parts->escapePressed = c.escape;
        game.setStepParts(std::move(parts));
        game.setMenuMode(c.menuMode);
        if (!c.active)
            game.handleEvent(platform::Event{platform::EventType::FocusLost});
        game.update(1.0f / 60.0f);
        EXPECT_EQ(steps, c.expected) << c.name;
    }
}

TEST(GameStep, TheGameEndingLeavesTheDebugControllerNoLinks)
{
    int stand = 0; // stands in for the renderer and the girl's controller
    {
        Game game;
        DebugController::getInstance()->setRender(reinterpret_cast<InterfaceRender*>(&stand));
        DebugController::getInstance()->setPlayerController(reinterpret_cast<PlayerController*>(&stand));
    }
    EXPECT_EQ(DebugController::getInstance()->getRender(), nullptr);
    EXPECT_EQ(DebugController::getInstance()->getPlayerController(), nullptr);
}

// While the owner lives, getInstance gives its services; the sound manager
// is made only when first asked for; objects the registries still hold when
// the owner goes release into live services (the sanitizers watch), and
// afterwards none of the owner's instances is reachable.
TEST(Services, OwnTheServicesInTheirOrder)
{
    LoadManager* cache = nullptr;
    EntityRegistry* registry = nullptr;
    {
        Services services;
        std::set<std::string> names;
        for (const Services::Entry& entry : services.entries()) {
            EXPECT_TRUE(names.insert(entry.name).second) << entry.name << " listed twice";
            EXPECT_EQ(entry.made, entry.name != "sound") << entry.name;
        }
        cache = &LoadManager::getInstance();
        registry = &EntityRegistry::getInstance();
        EXPECT_EQ(cache, ProcessService<LoadManager>::find());
        EXPECT_EQ(getDefaultWorldObject()->getId(),
                  registry->getEntity(getDefaultWorldObject()->getId(), EntityRegistry::kKindWorldObject)->getId());

        SoundManager::getInstance();
        for (const Services::Entry& entry : services.entries())
            EXPECT_TRUE(entry.made) << entry.name;

        auto prop = std::make_unique<WorldObject>("prop");
        EXPECT_EQ(PrototypeManager::getInstance()->addPrototype("rock", std::move(prop)), nullptr);
    }
    EXPECT_NE(ProcessService<LoadManager>::find(), cache);
    EXPECT_NE(ProcessService<EntityRegistry>::find(), registry);
}
