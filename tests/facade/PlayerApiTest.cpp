// The facade methods that reach the girl's controller, bots, the camera
// manager's cinematic flag, the plot-active flag and the menu stack.
#include "FacadeFixture.h"
#include "gameplay/objects/EntityRegistry.h"
#include "app/App.h"

#include "gameplay/ai/Controller.h"
#include "gameplay/camera/CameraManager.h"
#include "render/menu/MenuManager.h"

#include <memory>

namespace {

// Keeps the arguments of the last call to each method. Animation flags are appended as digits, so
// playAnimation("jump", true, false) is stored as "jump 1 0".
class RecordingController : public Controller {
public:
    void playAnimation(const std::string& name, bool flag1, bool flag2) override
    {
        animation = name + (flag1 ? " 1" : " 0") + (flag2 ? " 1" : " 0");
    }
    void handleEvent(InterfaceWorldObject* object, int kind, bool flag) override
    {
        eventObject = object;
        eventKind = kind;
        eventFlag = flag;
    }
    std::string animation;
    InterfaceWorldObject* eventObject = nullptr;
    // -1 stands for no event so far, which lets a test show that a call never arrived.
    int eventKind = -1;
    bool eventFlag = false;
};

using PlayerApiTest = FacadeTest;

TEST_F(PlayerApiTest, PlayerCommandsReachTheGirlsController)
{
    RecordingController girl;
    // Starts inactive, so that the active state checked below can only come from the script's
    // setPlayerActive(0).
    girl.setActive(false);
    LogicManager::getInstance().setPlayerController(&girl);
    FakeObject object("WorldObject", EntityRegistry::kKindWorldObject);
    LogicManager::getInstance().executeScript("lm:setPlayerActive(0)\n" // 0 is true in Lua
                                              "lm:executePlayerAnimation('jump', true, nil)\n"
                                              "lm:handlePlayerEvent(lm:getCaller(), 4.9, 'yes')",
                                              &object);
    EXPECT_TRUE(girl.isActive());
    // The nil passed as the last argument arrives as false, hence the closing 0.
    EXPECT_EQ(girl.animation, "jump 1 0");
    EXPECT_EQ(girl.eventObject, &object);
    // 4.9 is cut to 4, and the string 'yes' counts as true by Lua's rules.
    EXPECT_EQ(girl.eventKind, 4);
    EXPECT_TRUE(girl.eventFlag);

    // Setting a global of the same name does not disturb the method looked up on lm. The kind -2.9
    // becomes -2, which shows truncation toward zero where rounding down would give -3.
    run("handlePlayerEvent = nil; lm:handlePlayerEvent(NULL, -2.9, false)");
    EXPECT_EQ(girl.eventObject, nullptr);
    EXPECT_EQ(girl.eventKind, -2);

    LogicManager::getInstance().setPlayerController(nullptr);
    run("lm:setPlayerActive(false)"); // no controller: nothing
    // The flag is still true from the first script, so the false passed after detaching did not
    // reach the old controller.
    EXPECT_TRUE(girl.isActive());
}

// The bot is also registered as the player's controller. A call that fell back to the player when
// given an object or nil would therefore show up in the bot's fields, which must keep their
// initial values.
TEST_F(PlayerApiTest, ControllerMethodsTakeControllersOnly)
{
    auto bot = std::make_unique<RecordingController>();
    LogicManager::getInstance().setPlayerController(bot.get());
    FakeObject object("WorldObject", EntityRegistry::kKindWorldObject);
    LogicManager::getInstance().executeScript(
        "lm:executeAnimation(lm:getCaller(), 'wave', true, true)\n" // an object is no controller
        "lm:handleControllerEvent(nil, 3, true)",
        &object);
    EXPECT_EQ(bot->animation, "");
    EXPECT_EQ(bot->eventKind, -1);
    // Destroys the controller while it is still registered, without calling
    // setPlayerController(nullptr) first.
    bot.reset();
    EXPECT_EQ(LogicManager::getInstance().getPlayerController(), nullptr); // its handle died with it
}

// The cinematic flag set from Lua must read the same through both managers, while setEffectsActive
// drives the separate plot flag. Each is switched on and off again, so the test leaves both false.
TEST_F(PlayerApiTest, CinematicAndPlotFlagsAndMenus)
{
    run("lm:setCinematicActive(true); lm:setEffectsActive(1)");
    EXPECT_TRUE(CameraManager::getInstance().isCinematicActive());
    EXPECT_TRUE(LogicManager::getInstance().isCinematicActive());
    EXPECT_TRUE(LogicManager::getInstance().isPlotActive());
    run("lm:setCinematicActive(false); lm:setEffectsActive(false)");
    EXPECT_FALSE(LogicManager::getInstance().isCinematicActive());
    EXPECT_FALSE(LogicManager::getInstance().isPlotActive());

    MenuManager& menus = MenuManager::getInstance();
    // The check is relative to the current depth, so menus already on the stack do not matter. The
    // page number 2.9 is cut to 2.
    size_t before = menus.size();
    run("lm:pushMenu(2.9)");
    ASSERT_EQ(menus.size(), before + 1);
    EXPECT_EQ(menus.topMenu(), 2);
    menus.popMenu();
}

// The main menu (id 3) opens without menu mode: the game goes on behind it.
// Any other page opened on an empty stack switches menu mode on.
TEST_F(PlayerApiTest, MainMenuOpensWithoutMenuMode)
{
    // The overrides do nothing; the test needs an App only for the menu mode state that
    // MenuManager switches on it.
    struct StubApp : App {
        void run() override { }
        void render() override { }
        void update(float) override { }
        void requestQuit() override { }
    } app;
    MenuManager& menus = MenuManager::getInstance();
    // Menu mode depends on the stack being empty when a page opens, so leftovers from earlier
    // tests have to go first.
    menus.clear();
    menus.setGame(&app);
    struct Case {
        const char* script;
        int top;
        bool menuMode;
    } cases[] = {{"lm:pushMenu(3)", 3, false},
                 {"lm:pushMenu(1)", 1, true},
                 {"lm:pushMenu(4)", 4, true},
                 {"lm:pushMenu(2)", 2, true}};
    // Each round pushes one page on an empty stack and pops it again. The pop must also switch
    // menu mode off, otherwise the next case would start from the wrong state.
    for (const Case& c : cases) {
        run(c.script);
        EXPECT_EQ(menus.topMenu(), c.top) << c.script;
        EXPECT_EQ(app.isMenuMode(), c.menuMode) << c.script;
        menus.popMenu();
        EXPECT_FALSE(app.isMenuMode()) << c.script;
    }
    // Detaches the local app before it goes out of scope, since MenuManager is shared with other
    // tests.
    menus.setGame(nullptr);
}

} // namespace
