/*
 * Drives the main loop one pass at a time with scripted events and a fake clock, and compares the
 * target's log of calls with the expected order. Time moves just when a test advances the clock,
 * so the number of steps in a pass is exact. A pass either handles an event or runs the steps that
 * are due and then may draw. The remaining tests are tables for three plain functions that need no
 * loop: the escape decision, the aspect ratio class and the choice of display size.
 */
#include "app/DisplaySize.h"
#include "app/EscapeRule.h"
#include "app/MainLoop.h"
#include "app/Window.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::EventType;

// Records what the loop asks of the game, in order.
struct RecordingTarget : LoopTarget {
    std::vector<std::string> calls;
    bool minimised = false;
    bool active = true;
    bool quit = false;
    // A countdown in steps; the default of -1 leaves it off.
    int quitAfterSteps = -1;

    bool handleEvent(const platform::Event& e) override
    {
        // Only Quit returns true, which is what ends the loop. The other types log "event" and
        // return false, after setting the flag that the loop reads back through isMinimised() or
        // isActive().
        switch (e.type) {
        case EventType::Quit: calls.push_back("quit"); return true;
        case EventType::Minimized: minimised = true; break;
        case EventType::Restored: minimised = false; break;
        case EventType::FocusLost: active = false; break;
        case EventType::FocusGained: active = true; break;
        default: break;
        }
        calls.push_back("event");
        return false;
    }
    bool isMinimised() const override { return minimised; }
    bool isActive() const override { return active; }
    bool isQuitRequested() const override { return quit; }
    void update(float dt) override
    {
        // The step length is fixed at a sixtieth of a second and does not depend on the time
        // elapsed, so an exact float comparison holds.
        EXPECT_EQ(dt, 0.016666668f);
        calls.push_back("step");
        // The first test keeps -1 from being decremented. With 2, the first step leaves 1 and the
        // second reaches 0 and sets quit.
        if (quitAfterSteps > 0 && --quitAfterSteps == 0)
            quit = true;
    }
    void render() override { calls.push_back("frame"); }

    int count(const std::string& what) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == what;
        return n;
    }
};

class MainLoopTest : public ::testing::Test {
protected:
    platform::FakeClock clock{1000000};
    platform::ScopedClock scope{clock};
    platform::ScriptedEventSource events;
    RecordingTarget game;
    // Declared last because it is built from references to events and game, which must outlive it.
    MainLoop loop{events, game};
};

TEST_F(MainLoopTest, StepsPerPassFollowTheSixteenMillisecondMark)
{
    // A step needs more than 16 ms outstanding and uses up 16. So 32 ms gives one step and leaves
    // 16, which is not enough, while 33 leaves 17 and gives a second. 1600 ms gives 99 steps, not
    // 100.
    struct Case {
        uint32_t elapsedMs;
        int steps;
    } cases[] = {{0, 0}, {16, 0}, {17, 1}, {32, 1}, {33, 2}, {48, 2}, {49, 3}, {1600, 99}};
    for (const Case& c : cases) {
        // Restarting drops the time left by the previous row. Otherwise the 16 ms left by the
        // second row would turn the third row's 17 into 33 and give two steps.
        loop.start();
        game.calls.clear();
        clock.advance(c.elapsedMs);
        ASSERT_TRUE(loop.pass());
        EXPECT_EQ(game.count("step"), c.steps) << c.elapsedMs << " ms";
        EXPECT_EQ(game.calls.back(), "frame") << c.elapsedMs << " ms";
    }
}

TEST_F(MainLoopTest, AnEventTakesTheWholePass)
{
    loop.start();
    clock.advance(100);
    events.push(EventType::Exposed);
    ASSERT_TRUE(loop.pass());
    EXPECT_EQ(game.calls, std::vector<std::string>{"event"});
    // The event pass used up none of the 100 ms: six steps take 96 and leave 4.
    ASSERT_TRUE(loop.pass());
    EXPECT_EQ(game.count("step"), 6);
}

TEST_F(MainLoopTest, MinimisedRunsNothingAndRestoringCatchesUpBeforeTheFrame)
{
    loop.start();
    events.push(EventType::Minimized);
    ASSERT_TRUE(loop.pass());
    for (int i = 0; i < 10; ++i) {
        clock.advance(16);
        ASSERT_TRUE(loop.pass());
    }
    EXPECT_EQ(game.count("step"), 0);
    EXPECT_EQ(game.count("frame"), 0);
    // Ten passes left 160 ms outstanding, which alone would give nine steps. The extra millisecond
    // leaves 17 before the tenth.
    clock.advance(1);
    events.push(EventType::Restored);
    ASSERT_TRUE(loop.pass());
    game.calls.clear();
    ASSERT_TRUE(loop.pass());
    std::vector<std::string> expected(10, "step");
    expected.push_back("frame");
    EXPECT_EQ(game.calls, expected);
}

TEST_F(MainLoopTest, InactiveWindowStepsButDrawsNoFrame)
{
    loop.start();
    events.push(EventType::FocusLost);
    loop.pass();
    // 40 ms leaves 24 after one step and 8 after two.
    clock.advance(40);
    loop.pass();
    EXPECT_EQ(game.count("step"), 2);
    EXPECT_EQ(game.count("frame"), 0);
}

TEST_F(MainLoopTest, QuitFromInsideAStepEndsTheLoopBeforeTheNextPass)
{
    game.quitAfterSteps = 2;
    loop.start();
    // 81 ms is just enough for five steps, so the quit raised in the second one has three more
    // steps to interrupt if the loop checked it there.
    clock.advance(16 * 5 + 1);
    ASSERT_TRUE(loop.pass()); // the current pass still finishes its steps and its frame
    EXPECT_EQ(game.count("step"), 5);
    EXPECT_EQ(game.calls.back(), "frame");
    EXPECT_FALSE(loop.pass());
    EXPECT_EQ(game.count("step"), 5);
}

TEST_F(MainLoopTest, QuitEventEndsTheLoop)
{
    events.push(EventType::Quit);
    // Queued behind the quit, so an "event" in the log would mean that the loop read on.
    events.push(EventType::Exposed);
    loop.run();
    EXPECT_EQ(game.calls, std::vector<std::string>{"quit"});
}

TEST(EscapeRule, DecisionTable)
{
    // The flags in a state are, in order: pressed, input enabled, menu mode, main menu open, plot
    // active, cinematic active. Menu mode is decided ahead of the last three.
    struct Case {
        const char* name;
        EscapeState state;
        EscapeAction expected;
    } cases[] = {
        {"not pressed", {false, true, false, false, false, false}, EscapeAction::None},
        {"input disabled", {true, false, true, true, false, false}, EscapeAction::None},
        {"menu mode pops", {true, true, true, true, false, false}, EscapeAction::PopMenu},
        {"menu mode pops even with plot", {true, true, true, true, true, true}, EscapeAction::PopMenu},
        {"no menu opens pause", {true, true, false, false, false, false}, EscapeAction::PushPauseMenu},
        {"main menu open blocks", {true, true, false, true, false, false}, EscapeAction::None},
        {"plot active blocks", {true, true, false, false, true, false}, EscapeAction::None},
        {"cinematic active blocks", {true, true, false, false, false, true}, EscapeAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeAction(c.state), c.expected) << c.name;
}

TEST(WindowRecord, AspectRatioClassesAtTheBandEdges)
{
    // Class 1 covers ratios from 1.76 to 1.78 and class 2 from 1.59 to 1.61, bounds included.
    // Anything else is 0, so 4:3 and 2560x1080 share a class.
    struct Case {
        uint32_t w, h;
        int expected;
    } cases[] = {
        {1320, 1000, 0}, {1340, 1000, 0}, {1319, 1000, 0}, {1024, 768, 0},  {1760, 1000, 1},
        {1780, 1000, 1}, {1759, 1000, 0}, {1781, 1000, 0}, {1920, 1080, 1}, {1590, 1000, 2},
        {1610, 1000, 2}, {1589, 1000, 0}, {1611, 1000, 0}, {1680, 1050, 2}, {2560, 1080, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window::aspectRatioClass(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(DisplaySizeChoice, ExactModeThenDesktopThenFallback)
{
    std::vector<std::pair<int, int>> modes{{1920, 1080}, {1280, 720}, {1024, 768}};
    // Returning false past the last index is how the list of modes ends.
    auto mode = [&](int i, int& w, int& h) {
        if (i >= static_cast<int>(modes.size()))
            return false;
        w = modes[i].first;
        h = modes[i].second;
        return true;
    };
    bool desktopWorks = true;
    // Writes a size even when it reports failure, so the fallback case shows that the return value
    // decides.
    auto desktop = [&](int& w, int& h) {
        w = 1920;
        h = 1080;
        return desktopWorks;
    };
    DisplaySize exact = chooseDisplaySize(1280, 720, mode, desktop);
    EXPECT_EQ(exact.width, 1280u);
    EXPECT_EQ(exact.height, 720u);
    // 1280 is the width of one mode and 768 the height of another, so this fails to match only if
    // both are compared within one mode.
    DisplaySize none = chooseDisplaySize(1280, 768, mode, desktop);
    EXPECT_EQ(none.width, 1920u);
    EXPECT_EQ(none.height, 1080u);
    desktopWorks = false;
    DisplaySize fallback = chooseDisplaySize(1280, 768, mode, desktop);
    EXPECT_EQ(fallback.width, 800u);
    EXPECT_EQ(fallback.height, 600u);
}

} // namespace
