// The replay mode's input script (its lines, its errors), the replay's
// feed of keys and look counted from the main menu's opening, its quit and
// its loop, its pictures of the run, and a bad script stopping the real start-up before anything runs.

#include "app/Replay.h"
#include "app/ReplayScript.h"
#include "app/Startup.h"

#include "engine/config/ConfigValues.h"
#include "engine/loading/ThreadsManager.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MessageSink.h"
#include "platform/input/InputSystem.h"
#include "platform/input/VirtualKeys.h"
#include "platform/window/Cursor.h"
#include "render/menu/MenuManager.h"
#include "render/menu/MenuMode.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace vk = platform::vk;
using Kind = ReplayCommand::Kind;

TEST(ReplayScript, ReadsKeysLooksAndQuitSkippingCommentsAndBlankLines)
{
    // Mixes line endings, stray spaces and letter case, and leaves the last line without a
    // newline.
    const char* text = "# new game\n"
                       "\n"
                       "10 enter down\r\n"
                       "12 Enter up\n"
                       "  40 w down   \n"
                       "40 look -12 3\n"
                       "90 mouseleft down\n"
                       "90 shift up\n"
                       "300 quit";
    ReplayScript script;
    std::string error;
    ASSERT_TRUE(parseReplayScript(text, script, error)) << error;
    ASSERT_EQ(script.commands.size(), 7u);
    const auto& c = script.commands;
    EXPECT_EQ(c[0].step, 10u);
    EXPECT_EQ(c[0].kind, Kind::Key);
    EXPECT_EQ(c[0].key, vk::kReturn);
    EXPECT_TRUE(c[0].down);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_FALSE(c[1].down);
    EXPECT_EQ(c[2].key, vk::letter('W'));
    EXPECT_EQ(c[3].kind, Kind::Look);
    EXPECT_EQ(c[3].dx, -12);
    EXPECT_EQ(c[3].dy, 3);
    EXPECT_EQ(c[4].key, vk::kLeftButton);
    EXPECT_EQ(c[5].key, vk::kShift);
    EXPECT_EQ(c[6].kind, Kind::Quit);
    EXPECT_EQ(c[6].step, 300u);
    EXPECT_EQ(c[6].line, 9);
}

TEST(ReplayScript, KeyNames)
{
    // A code of 0 means that the name is unknown. Letter case does not matter, and function keys
    // run from f1 to f12, so f0 and f13 both fall outside.
    const struct {
        const char* name;
        uint32_t code;
    } cases[] = {
        {"a", vk::letter('A')},
        {"Z", vk::letter('Z')},
        {"7", vk::digit(7)},
        {"space", vk::kSpace},
        {"return", vk::kReturn},
        {"escape", vk::kEscape},
        {"f1", vk::kF1},
        {"F12", vk::kF1 + 11},
        {"mouseright", vk::kRightButton},
        {"mousemiddle", vk::kMiddleButton},
        {"lshift", vk::kLeftShift},
        {"up", vk::kUp},
        {"f0", 0},
        {"f13", 0},
        {"mouse", 0},
        {"ww", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replayKeyCode(c.name), c.code) << c.name;
}

TEST(ReplayScript, ABadLineIsReportedWithItsNumberAndReason)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 w down\n2 jump down\n", "line 2: unknown key \"jump\": \"2 jump down\""},
        {"1 w pressed\n", "line 1: a key takes \"down\" or \"up\""},
        {"1 w\n", "line 1: a key takes \"down\" or \"up\""},
        {"1 w down now\n", "line 1: a key takes \"down\" or \"up\""},
        {"x w down\n", "line 1: the step \"x\" is not a whole number"},
        {"-1 w down\n", "line 1: the step \"-1\" is not a whole number"},
        {"5\n", "line 1: a step without a command"},
        {"# c\n5 look 1\n", "line 2: \"look\" takes two whole numbers of pixels"},
        {"5 look 1 2.5\n", "line 1: \"look\" takes two whole numbers of pixels"},
        {"5 look 99999 0\n", "line 1: a look of more than 10000 pixels a step"},
        {"5 quit now\n", "line 1: \"quit\" takes nothing after it"},
        {"9 w down\n\n8 w up\n", "line 3: step 8 comes after step 9: \"8 w up\""},
    };
    for (const auto& c : cases) {
        ReplayScript script;
        std::string error;
        EXPECT_FALSE(parseReplayScript(c.text, script, error)) << c.text;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. It lets the parser add the text of the offending line after the reason.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave " << error;
    }
}

// A game that records its quit request.
struct QuitRecorder : MenuMode {
    // Nothing sets this back to false, so a test can ask at its end whether a quit was requested
    // at any time.
    bool quit = false;
    bool menuMode = false;
    bool isMenuMode() const override { return menuMode; }
    void setMenuMode(bool on) override { menuMode = on; }
    void requestQuit() override { quit = true; }
};

// The replay acts on process-wide objects: the input system, the menu manager and the cursor. They
// are reset on both sides of a test so that a held key or an open menu does not reach the next
// one.
class ReplayRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::inputSystem().releaseAllKeys();
        MenuManager::getInstance().clear();
        MenuManager::getInstance().setGame(&game_);
    }
    void TearDown() override
    {
        MenuManager::getInstance().clear();
        // The manager must let go of game_ here, since it is a member and is destroyed with the
        // fixture.
        MenuManager::getInstance().setGame(nullptr);
        platform::inputSystem().releaseAllKeys();
        platform::resetCursor();
    }

    // A parse error is recorded as a failure but does not stop the test, so the caller gets a
    // replay even then.
    static std::unique_ptr<Replay> make(const char* text)
    {
        ReplayScript script;
        std::string error;
        EXPECT_TRUE(parseReplayScript(text, script, error)) << error;
        return std::make_unique<Replay>(std::move(script), "test");
    }
    // Asks the input system and not the replay, so a test sees the keys as the game would.
    static bool down(uint32_t code) { return platform::inputSystem().keyDownAsync(code); }

    QuitRecorder game_;
};

TEST_F(ReplayRun, StepsCountFromTheMainMenusOpeningAndKeysGoThroughTheFeed)
{
    // Both commands of step 2 are due in the same call. Space is not released by the script, which
    // leaves it to the quit to do so.
    auto replay = make("0 w down\n2 w up\n2 space down\n3 quit\n");
    replay->setGame(&game_);
    // The loading screen: no step counts, nothing is fed.
    for (int i = 0; i < 5; ++i) {
        replay->beforeStep(true);
        replay->afterStep();
        EXPECT_FALSE(replay->isCounting());
        EXPECT_FALSE(down(vk::letter('W')));
    }
    // Counting starts with the first active step after this, and that step is number 0. The five
    // loading steps above are not made up for.
    MenuManager::getInstance().pushMenu(kMainMenuId);
    replay->beforeStep(true); // step 0
    EXPECT_EQ(replay->getStep(), 0u);
    EXPECT_TRUE(down(vk::letter('W')));
    replay->beforeStep(false); // an inactive window's step does not count
    EXPECT_EQ(replay->getStep(), 0u);
    replay->beforeStep(true); // step 1
    EXPECT_TRUE(down(vk::letter('W')));
    // The skipped inactive step shifts nothing: W, pressed at step 0, comes up two counted steps
    // later.
    replay->beforeStep(true); // step 2
    EXPECT_FALSE(down(vk::letter('W')));
    EXPECT_TRUE(down(vk::kSpace));
    EXPECT_TRUE(replay->isPlaying());
    EXPECT_FALSE(game_.quit);
    replay->beforeStep(true); // step 3: quit lets every key go
    EXPECT_TRUE(game_.quit);
    EXPECT_FALSE(down(vk::kSpace));
    EXPECT_FALSE(replay->isPlaying());
}

TEST_F(ReplayRun, TheLookHoldsTheCursorOffTheCentreUntilTheNextLook)
{
    auto replay = make("1 look 5 -2\n3 look 0 0\n9 quit\n");
    // Puts the centre at 400, 300, the point from which looks are measured.
    replay->setScreenSize(800, 600);
    MenuManager::getInstance().pushMenu(kMainMenuId);
    // The rows are steps 0 to 3. A look of 5, -2 gives 405, 298 at step 1 and again at step 2, so
    // the offset is held and does not add up. The look of 0, 0 at step 3 ends it.
    const struct {
        int x, y;
    } expected[] = {{400, 300}, {405, 298}, {405, 298}, {400, 300}};
    for (const auto& e : expected) {
        platform::setCursorPos(400, 300); // the keyboard puts it back every step
        replay->beforeStep(true);
        // The cursor was centred just before the step, so finding it off centre at step 2 proves
        // that the replay moved it again.
        int x = 0, y = 0;
        platform::getCursorPos(x, y);
        EXPECT_EQ(x, e.x) << replay->getStep();
        EXPECT_EQ(y, e.y) << replay->getStep();
    }
}

TEST_F(ReplayRun, FramesAreDrawnEveryPassWhileLoadingThenEveryNthStep)
{
    auto replay = make("9 quit\n");
    replay->setDrawEvery(3);
    replay->beforeStep(true);
    EXPECT_TRUE(replay->wantsFrame()); // the loading screen counts its frames
    MenuManager::getInstance().pushMenu(kMainMenuId);
    std::vector<bool> drawn;
    // The seven steps are 0 to 6, and those divisible by 3 are drawn: 0, 3 and 6.
    for (int i = 0; i < 7; ++i) {
        replay->beforeStep(true);
        drawn.push_back(replay->wantsFrame());
    }
    EXPECT_EQ(drawn, (std::vector<bool>{true, false, false, true, false, false, true}));
    // The loading screen's fade-out still counting its frames after the
    // main menu has opened: every step is drawn until it ends.
    replay->beforeStep(true);
    // This is step 7, which is not a multiple of 3, so it is drawn only when the argument says
    // that loading frames are still being counted.
    EXPECT_FALSE(replay->wantsFrame());
    EXPECT_TRUE(replay->wantsFrame(true));
}

TEST_F(ReplayRun, PicturesAreSavedEveryNthStepAndThoseStepsAreDrawn)
{
    testsupport::TempFolder folder{"nimbrels_replay_shots", true};
    testsupport::writeText("run.txt", "20 quit\n");
    ::setenv(Replay::kScriptVariable, "run.txt", 1);
    ::setenv(Replay::kDrawEveryVariable, "5", 1);
    ::setenv(Replay::kShotsVariable, "out:0", 1);
    std::string error;
    // A bad setting gives a null replay and fills in the error, which names the variable and
    // quotes the value.
    EXPECT_FALSE(Replay::fromEnvironment(error));
    EXPECT_EQ(error, "NIMBRELS_REPLAY_SHOTS: \"out:0\" is not <folder>:<steps above 0>");
    // These lack the colon, the number or the folder, have text after the number, or have a
    // negative number.
    for (const char* wrong : {"out", "out:", ":4", "out:4x", "out:-4"}) {
        ::setenv(Replay::kShotsVariable, wrong, 1);
        EXPECT_FALSE(Replay::fromEnvironment(error)) << wrong;
        EXPECT_NE(error.find(wrong), std::string::npos) << error;
    }
    ::setenv(Replay::kShotsVariable, "out/shots:4", 1); // made when missing
    std::unique_ptr<Replay> replay = Replay::fromEnvironment(error);
    ::unsetenv(Replay::kScriptVariable);
    ::unsetenv(Replay::kDrawEveryVariable);
    ::unsetenv(Replay::kShotsVariable);
    // Checked after the variables are unset: a failed ASSERT leaves the test at once, and they
    // would otherwise stay set for later tests in the process.
    ASSERT_TRUE(replay) << error;
    replay->beforeStep(true);
    EXPECT_FALSE(replay->wantsShot()); // the loading screen is not pictured
    MenuManager::getInstance().pushMenu(kMainMenuId);
    std::vector<uint32_t> shot;
    std::vector<bool> drawn;
    // Six different colours, so a picture with swapped rows or channels cannot pass the check of
    // its first pixel.
    const std::vector<uint32_t> argb = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF000000};
    // Covers steps 0 to 8. Step 5 is drawn for the drawing interval alone, 4 and 8 for the picture
    // alone, and 0 for both.
    for (int i = 0; i < 9; ++i) {
        replay->beforeStep(true);
        drawn.push_back(replay->wantsFrame());
        if (replay->wantsShot()) {
            shot.push_back(replay->getStep());
            replay->saveShot(argb, 3, 2);
            EXPECT_FALSE(replay->wantsShot()); // once a step
        }
    }
    // Every 5th step is drawn, and every 4th for its picture.
    EXPECT_EQ(drawn, (std::vector<bool>{true, false, false, false, true, true, false, false, true}));
    EXPECT_EQ(shot, (std::vector<uint32_t>{0, 4, 8}));
    for (uint32_t step : shot) {
        char name[40];
        // The step is padded to six digits, so step 4 is written to step000004.tga.
        std::snprintf(name, sizeof(name), "out/shots/step%06u.tga", step);
        std::vector<char> bytes;
        ASSERT_TRUE(platform::readWholeFile(name, bytes)) << name;
        // An 18-byte header and six pixels of 4 bytes make 42 bytes, which leaves no room for an
        // identifier or a footer.
        ASSERT_EQ(bytes.size(), 18u + 3 * 2 * 4) << name;
        EXPECT_EQ(uint8_t(bytes[2]), 2u);  // uncompressed true colour
        // Width and height are two bytes each with the low byte first, so the low byte is enough
        // for sizes this small.
        EXPECT_EQ(uint8_t(bytes[12]), 3u); // width
        EXPECT_EQ(uint8_t(bytes[14]), 2u); // height
        // The first pixel is the frame's top left one, opaque.
        const bool topFirst = (uint8_t(bytes[17]) & 0x20) != 0;
        // With the flag clear the rows run from the bottom up. The top row then follows one row of
        // 12 bytes, and its first pixel is at byte 30.
        const size_t first = 18 + (topFirst ? 0 : 3 * 4);
        // The file stores blue, green, red, alpha, so 0xFF102030 is read back as 30, 20, 10, FF.
        EXPECT_EQ(uint8_t(bytes[first + 0]), 0x30u);
        EXPECT_EQ(uint8_t(bytes[first + 1]), 0x20u);
        EXPECT_EQ(uint8_t(bytes[first + 2]), 0x10u);
        EXPECT_EQ(uint8_t(bytes[first + 3]), 0xFFu);
    }
    EXPECT_FALSE(fs::exists("out/shots/step000001.tga"));
}

TEST_F(ReplayRun, TheClockMovesSixteenMillisecondsAPass)
{
    auto replay = make("0 quit\n");
    // The replay has its own clock, which moves by a fixed amount in onPass(), so the result does
    // not depend on how fast the test runs.
    const uint32_t start = replay->clock().now();
    for (int i = 0; i < 3; ++i)
        replay->onPass();
    EXPECT_EQ(replay->clock().now() - start, 3 * Replay::kPassMs);
}

TEST_F(ReplayRun, ALoopGoesBackToTheMainMenuAndPlaysAgainUntilItsEndSaysNo)
{
    auto replay = make("0 w down\n1 quit\n");
    replay->setGame(&game_);
    std::vector<uint32_t> ends;
    // Called at the end of a run with the number of runs finished so far. True plays the script
    // again and false lets the quit through, here after the third run.
    replay->setLoop([&](uint32_t runs) {
        ends.push_back(runs);
        return runs < 3;
    });
    uint32_t counted = 0;
    // The first observer runs once for a counted step. Three runs of steps 0 and 1 give the six
    // expected below.
    replay->setStepObservers([&] { ++counted; }, [] {});
    MenuManager::getInstance().pushMenu(kMainMenuId);
    // The limit of 20 keeps a replay that does not quit from hanging the test.
    for (int i = 0; i < 20 && !game_.quit; ++i) {
        replay->beforeStep(true);
        replay->afterStep();
        // Step 0 comes round in each run, so this also checks that W is pressed again after the
        // previous run's quit released it.
        if (replay->isCounting() && replay->getStep() == 0) {
            EXPECT_TRUE(down(vk::letter('W')));
        }
        // New game closes the main menu; a run's end opens it again.
        if (replay->isCounting()) {
            // Counting goes on with the menu closed. Closing it here means that a main menu found
            // on top later was opened by the replay.
            MenuManager::getInstance().closeAll();
        } else if (!game_.quit) {
            EXPECT_EQ(MenuManager::getInstance().topMenu(), kMainMenuId);
        }
    }
    EXPECT_TRUE(game_.quit);
    EXPECT_EQ(ends, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(counted, 6u);
}

// A bad script stops the real start-up before the loader thread, the window
// or a save, with one message naming the file and the line.
class ReplayStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories("data");
        // The start-up needs a readable configuration, or it would refuse for that reason and not
        // for the script.
        fs::copy_file(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "config.xml", "data/config.xml");
    }
    void TearDown() override
    {
        ::unsetenv(Replay::kScriptVariable);
        ConfigValues::getInstance().clear();
    }
    // As a member it is created before SetUp() fills it and lasts until after TearDown().
    testsupport::TempFolder folder_{"nimbrels_replay", true};
};

TEST_F(ReplayStartup, ABadScriptStopsTheRunNamingItsLine)
{
    const struct {
        const char* script; // null: no file
        const char* message;
    } cases[] = {
        {"0 enter down\n5 enter sideways\n", "NIMBRELS_REPLAY: bad.txt, line 2: a key takes \"down\" or \"up\""},
        {nullptr, "NIMBRELS_REPLAY: the input script cannot be read: "},
    };
    for (const auto& c : cases) {
        // Without this the second row, which wants no file, would find the script written by the
        // first.
        fs::remove("bad.txt");
        if (c.script)
            testsupport::writeText("bad.txt", c.script);
        ::setenv(Replay::kScriptVariable, "bad.txt", 1);
        // Created anew for each row, so the count of one message applies to that row alone.
        platform::MessageCapture messages;
        StartupHooks hooks;
        // Reports a single monitor, so the monitor check cannot be what refuses.
        hooks.countMonitors = [] { return 1; };
        EXPECT_EQ(runGame(hooks), 1);
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text.rfind(c.message, 0), 0u) << messages.messages()[0].text;
        // The text after the prefix is not compared in full, just searched for the file name.
        if (!c.script) {
            EXPECT_NE(messages.messages()[0].text.find("bad.txt"), std::string::npos) << messages.messages()[0].text;
        }
        EXPECT_FALSE(ThreadsManager::getInstance().isRunning());
        EXPECT_FALSE(fs::exists("data/config_old.xml"));
    }
}

} // namespace
