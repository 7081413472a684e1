// What the menu actions do to the game: pages, the world's reset, quitting,
// a new game, and the options that change configuration values (written at
// exit, or at once by the resolution selector).

#include "tests/menu/MenuFileSupport.h"

#include "engine/input/Keyboard.h"
#include "engine/sound/ChannelInterface.h"
#include "engine/sound/SoundInterface.h"
#include "engine/sound/SoundModes.h"
#include "gameplay/camera/CameraController.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/player/PlayerController.h"
#include "platform/core/Clock.h"
#include "platform/input/ScriptedPad.h"
#include "render/menu/ConfigActions.h"
#include "render/menu/MenuActions.h"
#include "render/menu/MenuScriptDoor.h"
#include "tests/sound/SoundTestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using menutest::MenuFileTest;

// Windows virtual-key codes; a letter's code is its upper-case ASCII value. The plain 0x28 in the
// tests below is the Down key.
constexpr uint32_t kA = 0x41, kD = 0x44, kLeft = 0x25, kRight = 0x27, kSpace = 0x20, kEnter = 0x0D;

// Stands in for the script side: each call is written down and nothing is carried out, so a test
// can compare what an action asked for, and in which order.
struct RecordingDoor : MenuScriptDoor {
    std::vector<std::string> physics;
    std::vector<std::vector<float>> fades;
    std::vector<std::string> commands;
    // Length reported for the "monologoIntro" plot; any other id gives 0, so an action that asks
    // for a wrong plot gets a different fade length.
    float plotSeconds = 0.0f;
    void enablePhysics(const std::string& name, bool on) override { physics.push_back(name + (on ? " on" : " off")); }
    void activeFadeToColor(float r, float g, float b, float duration, float in, float out) override
    {
        // One flat row per fade: three colour parts, then duration, fade-in and fade-out.
        fades.push_back({r, g, b, duration, in, out});
    }
    float getPlotTotalTime(const std::string& id) override { return id == "monologoIntro" ? plotSeconds : 0.0f; }
    void addCommand(const std::string& owner, const std::string& code, uint32_t delayMs) override
    {
        commands.push_back(owner + " " + code + " " + std::to_string(delayMs));
    }
};

// Counts how often it is placed, which shows whether starting a new game puts the active camera
// back at its start.
struct PlacedCamera : CameraController {
    PlacedCamera() : CameraController({}, {}) { }
    void place() override { ++placed; }
    void update(float) override { }
    float getWeight(const Vector3&) const override { return 1.0f; }
    int placed = 0;
};

// Gives each test a playing level sound, four empty pages numbered 1 to 4 and a recording door.
// The level sound is the probe for pausing: opening and closing pages must hold it and let it go.
class MenuActionsTest : public MenuFileTest {
protected:
    void SetUp() override
    {
        // The base comes first, since the sound system and the renderer used below are already
        // needed in this function.
        MenuFileTest::SetUp();
        std::filesystem::create_directories("data/sounds");
        const std::string tone = soundtest::writeTone("menu-actions.wav", 2.0f, 0.5f, 2);
        // copy_file fails when the target exists, so each test has to start with a data folder
        // that doesn't hold these two files.
        std::filesystem::copy_file(tone, "data/sounds/level.wav");
        std::filesystem::copy_file(tone, "data/sounds/nivelBaseTorre.ogg");
        using namespace soundmode;
        ASSERT_NE(sound->loadSound(".\\data\\sounds\\level.wav", kDimension2D, kPlayLoop, 1, 100, 1), nullptr);
        ASSERT_NE(sound->loadSound(MenuManager::kMenuMusic, kDimension2D, kPlayLoop, 1, 100, 1), nullptr);
        level = sound->playSound(".\\data\\sounds\\level.wav");
        for (int id : {1, 2, 3, 4})
            renderer->addMenu(id, std::make_unique<Menu>(renderer.get()));
        menus().setScriptDoor(&door);
    }
    void TearDown() override
    {
        // The door is a member of this fixture, so the menus must let go of it before it is
        // destroyed.
        menus().setScriptDoor(nullptr);
        // The camera manager is a singleton; a controller left in it would still be there for the
        // next test.
        CameraManager::getInstance().clear();
        MenuFileTest::TearDown();
    }

    // The handle can be empty, and then the level counts as not paused instead of being
    // dereferenced.
    bool levelPaused() { return level.get() && level.get()->isPaused(); }
    bool musicPlaying()
    {
        SoundInterface* music = sound->findSound(MenuManager::kMenuMusic);
        return music && music->isPlaying();
    }

    // One frame of the page with these keys pressed in it.
    void frame(Menu& page, std::initializer_list<uint32_t> keys)
    {
        press(keys);
        page.handleInput();
    }

    RecordingDoor door;
    ChannelHandle level;
};

// The stack decides about pausing: going from page 2 back to page 1 leaves the level silent, and
// closing the last page lets it play again. The flag false means that the world isn't reset on the
// way.
TEST_F(MenuActionsTest, GoToAndReturnMoveBetweenPages)
{
    menus().pushMenu(1);
    ActionGoTo(false, 2).execute();
    EXPECT_EQ(menus().size(), 2u);
    EXPECT_EQ(renderer->getCurrentMenu(), renderer->getMenu(2));
    ActionReturn().execute();
    EXPECT_EQ(menus().topMenu(), 1);
    EXPECT_EQ(renderer->getCurrentMenu(), renderer->getMenu(1));
    EXPECT_EQ(world->resets, 0);
    EXPECT_TRUE(levelPaused());
    ActionReturn().execute();
    EXPECT_TRUE(menus().isEmpty());
    EXPECT_FALSE(levelPaused());
}

// "Main menu" on the pause page: the world starts over behind the main menu,
// the sounds the pause page held play again, and the world keeps running.
TEST_F(MenuActionsTest, GoToWithResetFromThePausePageStartsOverBehindTheMainMenu)
{
    menus().pushMenu(1);
    ASSERT_TRUE(levelPaused());
    // With a reset the new page replaces the stack instead of lying on top of it: one page
    // remains, number 3, and page 1 is gone.
    ActionGoTo(true, 3).execute();
    EXPECT_EQ(world->resets, 1);
    EXPECT_FALSE(levelPaused());
    EXPECT_FALSE(game.menuMode);
    EXPECT_EQ(menus().size(), 1u);
    EXPECT_EQ(menus().topMenu(), 3);
    EXPECT_EQ(renderer->getCurrentMenu(), renderer->getMenu(3));
    EXPECT_TRUE(cursorShown());
    EXPECT_TRUE(menuEffectActive());
    EXPECT_EQ(platform::cursorCount(), 0);
}

TEST_F(MenuActionsTest, ExitPausesTheSoundsAndAsksTheGameToQuit)
{
    menus().pushMenu(3);
    ActionExit().execute();
    EXPECT_TRUE(game.quit);
    EXPECT_TRUE(levelPaused());
}

TEST_F(MenuActionsTest, NewGameFirstSwitchesTheCannonGridOnThenResetsTheWorld)
{
    auto camera = std::make_unique<PlacedCamera>();
    // The manager takes over the controller in the next step; this plain pointer stays valid until
    // TearDown clears the manager.
    PlacedCamera* placed = camera.get();
    CameraManager::getInstance().addController("intro", std::move(camera));
    CameraManager::getInstance().setActiveController("intro");
    door.plotSeconds = 12.0f;
    // The action itself remembers whether it has run, so the same object has to be executed twice
    // to see both behaviours.
    ActionNewGame newGame;

    menus().pushMenu(3);
    sound->playSound(MenuManager::kMenuMusic);
    ASSERT_TRUE(musicPlaying());
    // Fades are held back while the menu is open, and starting the game must allow them again.
    EXPECT_FALSE(sound->areFadesAllowed());
    newGame.execute();
    EXPECT_TRUE(sound->areFadesAllowed());
    EXPECT_EQ(door.physics, (std::vector<std::string>{"Nimbrels_D_asteroidesBalistas_rejillaCannon on"}));
    // The first run switches the grid on in a world that hasn't been played yet, so no reset is
    // made.
    EXPECT_EQ(world->resets, 0);
    EXPECT_FALSE(musicPlaying());
    EXPECT_TRUE(menus().isEmpty());
    EXPECT_FALSE(cursorShown());
    EXPECT_FALSE(menuEffectActive());
    EXPECT_EQ(renderer->getCurrentMenu(), nullptr);
    // closeAll leaves the girl's controller to the intro script.
    EXPECT_FALSE(girl.isEnabled());
    EXPECT_EQ(placed->placed, 1);
    ASSERT_EQ(door.fades.size(), 1u);
    // White, one second in and three out. The duration follows the plot: 12 seconds of plot give
    // 17.5, which is 5.5 more.
    EXPECT_EQ(door.fades[0], (std::vector<float>{1, 1, 1, 17.5f, 1, 3}));
    EXPECT_EQ(door.commands, (std::vector<std::string>{"intro showIntro() 1000"}));
    EXPECT_FALSE(newGame.isFirstRun());

    // From the second run on the world is reset and the grid is left alone, so the physics list
    // stays at one entry. The camera and the intro command are repeated each time, which brings
    // both to two.
    menus().pushMenu(3);
    newGame.execute();
    EXPECT_EQ(door.physics.size(), 1u);
    EXPECT_EQ(world->resets, 1);
    EXPECT_EQ(placed->placed, 2);
    EXPECT_EQ(door.commands.size(), 2u);
}

TEST_F(MenuActionsTest, ACheckBoxTogglesOnAnyOfItsKeysAndShowsItsValue)
{
    // The box is centred on its position. With a screen height of 768 the centre is at 384 and the
    // height 76.8, so it runs from 345.6 to 422.4, rounded to 346 and 422.
    auto page = read(R"(<checkboxFont label="Plain" categoryConfig="render" keyConfig="fxaa" x="0.5" y="0.5"
                         width="0.5" height="0.1"/>)",
                     1000, 768);
    ConfigValues& config = ConfigValues::getInstance();
    // The start value is read, not assumed, so the test holds whatever the default of this option
    // is.
    bool expected = config.getBool("render", "fxaa");
    // Left and Right have no direction here: all six keys flip the value, so two presses of
    // different keys cancel each other.
    for (uint32_t key : {kSpace, kEnter, kA, kD, kLeft, kRight}) {
        frame(*page, {key});
        expected = !expected;
        EXPECT_EQ(config.getBool("render", "fxaa"), expected) << key;
        draws.clear();
        page->draw(nullptr);
        // The value's text is the last of the four draws, which is why index 3 is read below.
        ASSERT_EQ(draws.size(), 4u);
        EXPECT_EQ(draws[3].text, expected ? "ON" : "OFF");
        // The value takes the right half: from 250 + 500 - 250 to 750.
        EXPECT_EQ(draws[3].rect, (TextRect{500, 346, 750, 422}));
    }
}

TEST_F(MenuActionsTest, CheckBoxActionsPassTheirValueOn)
{
    ConfigValues& config = ConfigValues::getInstance();
    // The pad: only a connected pad can become the device.
    auto pad = std::make_unique<platform::ScriptedPad>();
    pad->setConnected(true);
    platform::inputSystem().setPadBackend(std::move(pad));
    input->update(); // a pad plugged in becomes the device, and the value says so
    ASSERT_TRUE(input->isPadActive());
    ASSERT_TRUE(config.getBool("input", "useGamePad"));
    // The action gets a pointer to the value inside the configuration and flips it in place, then
    // passes it on. The device and the stored option must therefore change together, off here and
    // on again with the next action.
    ActionGamePad(config.getValue("input", "useGamePad")->boolPayload()).execute();
    EXPECT_FALSE(input->isPadActive());
    EXPECT_FALSE(config.getBool("input", "useGamePad"));
    ActionGamePad(config.getValue("input", "useGamePad")->boolPayload()).execute();
    EXPECT_TRUE(input->isPadActive());
    EXPECT_TRUE(config.getBool("input", "useGamePad"));
    // Removes the scripted pad, so the checks that follow don't run with it as a connected device.
    platform::inputSystem().setPadBackend(nullptr);

    // The option starts as false, so one execution turns it on, both in the configuration and in
    // the keyboard.
    ActionInvertMouseY(config.getValue("input", "mouseYAxisInvert")->boolPayload()).execute();
    EXPECT_TRUE(config.getBool("input", "mouseYAxisInvert"));
    EXPECT_TRUE(input->getKeyboard()->getInvertY());

    // Glide inversion reaches the girl's controller when there is one.
    ActionInvertVerticalGlidding(config.getValue("player", "arrowInvert")->boolPayload()).execute();
    EXPECT_TRUE(config.getBool("player", "arrowInvert"));
    PlayerController girlController;
    auto w = std::make_unique<menutest::ControlledWorld>(renderer.get(), &girlController);
    // The fixture's pointer follows the new scene, because the scene it named before is replaced
    // in the next step.
    world = w.get();
    setCurrentMultiScene(std::move(w));
    // This action is bound to the same value as the one above. That one left it true, so two more
    // executions give false and then true, and the controller must show each of them.
    ActionInvertVerticalGlidding glide(config.getValue("player", "arrowInvert")->boolPayload());
    glide.execute();
    EXPECT_FALSE(config.getBool("player", "arrowInvert"));
    EXPECT_FALSE(girlController.arrowInvert);
    glide.execute();
    EXPECT_TRUE(girlController.arrowInvert);
    // The world was given the address of a controller that is local to this test, so it is taken
    // down while that controller still exists.
    setCurrentMultiScene(nullptr);

    // Anti-aliasing switches "xfaa" when the renderer has it.
    auto w2 = std::make_unique<menutest::ControlledWorld>(renderer.get(), &girl);
    world = w2.get();
    setCurrentMultiScene(std::move(w2));
    // Points into the configuration, so reading it after each action shows the stored option
    // without another lookup.
    bool* fxaa = config.getValue("render", "fxaa")->boolPayload();
    ActionFXAA(fxaa).execute(); // no "xfaa": only the value
    EXPECT_FALSE(*fxaa);
    auto effect = std::make_unique<menutest::CountedEffect>();
    // Kept for the comparison below, since the renderer takes over the effect.
    Effect* xfaa = effect.get();
    renderer->addEffect("xfaa", std::move(effect));
    // The option was left false without the effect, so this execution turns it on and puts the
    // effect on the active list; the next one takes it off again.
    ActionFXAA(fxaa).execute();
    EXPECT_TRUE(*fxaa);
    ASSERT_EQ(renderer->getActiveEffects().size(), 1u);
    EXPECT_EQ(renderer->getActiveEffects()[0], xfaa);
    ActionFXAA(fxaa).execute();
    EXPECT_FALSE(*fxaa);
    EXPECT_TRUE(renderer->getActiveEffects().empty());
}

TEST_F(MenuActionsTest, ASliderStepsOncePer80MsWithinZeroToTen)
{
    // The slider's steps depend on time. With a clock that moves when told to, the number of steps
    // is exact and the test doesn't have to wait.
    platform::FakeClock clock(100000);
    platform::ScopedClock scoped(clock);
    ConfigValues& config = ConfigValues::getInstance();
    // Starting from zero makes the value equal to the number of steps taken.
    config.setInt("system", "volume", 0);
    auto page = read(R"(<splineFont label="Music" action="volumeGeneric" categoryConfig="system" keyConfig="volume"/>
                        <splineFont label="Effects" action="volumeEffects" categoryConfig="system"
                                    keyConfig="volumeEffects"/>)");
    // Holds one key for the given time in frames of 16 ms. The page is asked before the clock
    // moves, so the first frame falls on time 0 and the end time itself isn't reached.
    auto run = [&](uint32_t key, int ms) {
        hold({key});
        for (int t = 0; t < ms; t += 16) {
            page->handleInput();
            clock.advance(16);
        }
        // Without the release the key would still be down in the next run, and the frame that
        // checks for no step would step.
        releaseKeys({key});
    };
    // Half a second of frames at 0, 16, ..., 480 ms steps at 0, 80, ..., 480.
    run(kD, 496);
    EXPECT_EQ(config.getInt("system", "volume"), 7);
    // The setting counts in tenths, so 7 becomes a volume of 0.7.
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.7f);
    // A second has room for about a dozen steps and three are enough to get from 7 to 10; the rest
    // must be swallowed by the upper limit.
    run(kRight, 1000);
    EXPECT_EQ(config.getInt("system", "volume"), 10);
    EXPECT_FLOAT_EQ(sound->getVolume(), 1.0f);
    // Nothing held: no step, even with time passing.
    page->handleInput();
    EXPECT_EQ(config.getInt("system", "volume"), 10);
    // Two seconds offer more than twenty steps for the ten needed, so the value has to stop at 0
    // and not go negative.
    run(kA, 2000);
    EXPECT_EQ(config.getInt("system", "volume"), 0);
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.0f);

    draws.clear();
    page->draw(nullptr);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[1].text, " < 0 >");

    // The second slider drives the effects volume.
    press({0x28});
    // This frame takes the Down key and moves the selection, so the keys that follow act on the
    // second slider.
    page->handleInput();
    run(kLeft, 160);
    // Ten frames, from 0 to 144 ms, hold two steps, at 0 and at 80. The effects volume therefore
    // goes from 7 down to 5.
    EXPECT_EQ(config.getInt("system", "volumeEffects"), 5);
    EXPECT_FLOAT_EQ(sound->getEffectsVolume(), 0.5f);
}

// Adds a real configuration file on disk, for the tests that check when a changed option reaches
// the file and what the backup holds.
class MenuConfigFileTest : public MenuActionsTest {
protected:
    void SetUp() override
    {
        MenuActionsTest::SetUp();
        // The stream is a temporary, closed at the end of this statement, so the text is complete
        // on disk before load() reads it.
        std::ofstream("data/config.xml") << kConfig;
        ConfigValues& config = ConfigValues::getInstance();
        std::string error;
        ASSERT_TRUE(config.load(".\\data\\config.xml", &error)) << error;
    }

    // 1024 by 768 is the first entry of the resolution list below, so one step to the left has to
    // wrap around. The mouse option starts at 0, and one press turns it to 1.
    static constexpr const char* kConfig = R"(<config version="1">
	<system>
		<att type="int" key="width" value="1024" />
		<att type="int" key="height" value="768" />
		<att type="int" key="volume" value="7" />
		<att type="int" key="volumeEffects" value="10" />
	</system>
	<input>
		<att type="bool" key="useGamePad" value="0" />
		<att type="bool" key="mouseYAxisInvert" value="0" />
	</input>
</config>
)";
};

// One selector drives two settings, and each step has to move both to the same entry of the list.
TEST_F(MenuConfigFileTest, TheSelectorWrapsAroundAndSavesAtOnce)
{
    auto page = read(R"(<doubleRadioFont label="Resolution" categoryConfig0="system" keyConfig0="width"
                          categoryConfig1="system" keyConfig1="height">
                          <val val0="1024" val1="768"/><val val0="1280" val1="720"/><val val0="1920" val1="1080"/>
                        </doubleRadioFont>)");
    ConfigValues& config = ConfigValues::getInstance();
    // The file's text before the first change, to be compared with the backup.
    const std::string before = testsupport::readText("data/config.xml");
    frame(*page, {kLeft}); // from the first to the last
    EXPECT_EQ(config.getInt("system", "width"), 1920);
    EXPECT_EQ(config.getInt("system", "height"), 1080);
    // Nothing here calls save(): the file already holds the new width because the selector writes
    // it as part of the step.
    const std::string saved = testsupport::readText("data/config.xml");
    EXPECT_NE(saved.find(R"(key="width" value="1920")"), std::string::npos) << saved;
    // The backup is the whole file as it stood before this save, not a copy of the new one.
    EXPECT_EQ(testsupport::readText("data/config_old.xml"), before);
    frame(*page, {kD}); // from the last to the first
    EXPECT_EQ(config.getInt("system", "width"), 1024);
    frame(*page, {kRight});
    EXPECT_EQ(config.getInt("system", "width"), 1280);
    EXPECT_EQ(config.getInt("system", "height"), 720);
    EXPECT_NE(testsupport::readText("data/config.xml").find(R"(key="height" value="720")"), std::string::npos);
    draws.clear();
    page->draw(nullptr);
    EXPECT_EQ(draws[3].text, " < 1280X720 >");
    // Left and Right in one frame: back and forth.
    frame(*page, {kA, kRight});
    // The step to the left and the step to the right are both carried out, from 1280 to 1024 and
    // back, so the entry ends where it began.
    EXPECT_EQ(config.getInt("system", "width"), 1280);
}

// Options round trip: a value changed in the menu is in memory only until
// the game saves at exit; the saved file holds it and the backup the file
// before.
TEST_F(MenuConfigFileTest, AnOptionChangedInTheMenuIsSavedAtExit)
{
    auto page = read(R"(<checkboxFont label="Mouse" action="mouseYAxisInvert" categoryConfig="input"
                          keyConfig="mouseYAxisInvert"/>
                        <buttonFont label="Exit" action="exit"/>)");
    const std::string before = testsupport::readText("data/config.xml");
    frame(*page, {kSpace});
    EXPECT_TRUE(ConfigValues::getInstance().getBool("input", "mouseYAxisInvert"));
    // The option has changed in memory while the file is still the old text, unlike with the
    // resolution selector.
    EXPECT_EQ(testsupport::readText("data/config.xml"), before);
    // Down moves from the check box to the exit button, which the Enter of the next frame then
    // triggers.
    frame(*page, {0x28});
    frame(*page, {kEnter});
    ASSERT_TRUE(game.quit);
    ASSERT_TRUE(ConfigValues::getInstance().save()); // what the game does once its loop ends
    EXPECT_NE(testsupport::readText("data/config.xml").find(R"(key="mouseYAxisInvert" value="1")"), std::string::npos);
    EXPECT_EQ(testsupport::readText("data/config_old.xml"), before);
    // A second, empty set of values that reads the file again, so the check can't be met by what
    // the shared instance still has in memory.
    ConfigValues reread;
    ASSERT_TRUE(reread.load(".\\data\\config.xml"));
    EXPECT_TRUE(reread.getBool("input", "mouseYAxisInvert"));
}

} // namespace
