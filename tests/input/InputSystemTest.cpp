/*
 * Checks how raw input becomes the state the game polls, without a window or real devices. One
 * test feeds scancodes to a free translation function; the others each build their own
 * InputSystem, push key events, a window event or a scripted pad into it, and read the result back
 * through keyDownAsync or pad(). No state passes between tests, but within a test the order of
 * calls matters, since each expectation depends on the events before it.
 */
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedPad.h"
#include "platform/input/VirtualKeys.h"
#include "platform/window/Events.h"

#include <gtest/gtest.h>

namespace {

namespace vk = platform::vk;

TEST(InputSystem, ScancodesBecomeTheGamesVirtualKeys)
{
    // Scancodes are USB usage numbers.
    struct Case {
        const char* name;
        int scancode;
        // Expected return value, which also says how many of the two codes below are compared; the
        // 0 entries past it are only filler.
        int count;
        uint32_t first;
        uint32_t second;
    };
    const Case cases[] = {
        {"A", 4, 1, vk::letter('A'), 0},
        {"W", 26, 1, vk::letter('W'), 0},
        {"1", 30, 1, vk::digit(1), 0},
        {"6", 35, 1, vk::digit(6), 0},
        {"0", 39, 1, vk::digit(0), 0},
        {"Return", 40, 1, vk::kReturn, 0},
        {"Escape", 41, 1, vk::kEscape, 0},
        {"Space", 44, 1, vk::kSpace, 0},
        {"F1", 58, 1, vk::kF1, 0},
        {"F4", 61, 1, vk::kF4, 0},
        {"Right", 79, 1, vk::kRight, 0},
        {"Up", 82, 1, vk::kUp, 0},
        {"Left Shift", 225, 2, vk::kShift, vk::kLeftShift},
        {"Right Shift", 229, 2, vk::kShift, vk::kRightShift},
        {"Left Control", 224, 2, vk::kControl, vk::kLeftControl},
        {"unknown", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t codes[2] = {0, 0};
        // A wrong count ends the whole test here, so the codes are compared only when the count is
        // right.
        ASSERT_EQ(platform::virtualKeysForScancode(c.scancode, codes), c.count) << c.name;
        if (c.count > 0) {
            EXPECT_EQ(codes[0], c.first) << c.name;
        }
        if (c.count > 1) {
            EXPECT_EQ(codes[1], c.second) << c.name;
        }
    }
}

TEST(InputSystem, SharedCodeStaysDownWhileAnyKeyHoldsIt)
{
    platform::InputSystem input;
    EXPECT_FALSE(input.keyDownAsync(vk::kShift));
    input.keyEvent(vk::kShift, true); // left Shift
    // Both Shift keys send the same code, so presses are counted: two presses and one release
    // leave one holder, and the second release frees it.
    input.keyEvent(vk::kShift, true); // right Shift
    input.keyEvent(vk::kShift, false);
    EXPECT_TRUE(input.keyDownAsync(vk::kShift));
    input.keyEvent(vk::kShift, false);
    EXPECT_FALSE(input.keyDownAsync(vk::kShift));
    input.keyEvent(vk::kShift, false); // a stray release does not underflow
    // One press must be enough after the stray release; a count that had dropped to -1 would only
    // climb back to 0 and read as up.
    input.keyEvent(vk::kShift, true);
    EXPECT_TRUE(input.keyDownAsync(vk::kShift));
    EXPECT_FALSE(input.keyDownAsync(1000)); // outside the table
}

TEST(InputSystem, FocusLossReleasesEveryKey)
{
    platform::InputSystem input;
    input.keyEvent(vk::letter('W'), true);
    input.keyEvent(vk::kLeftButton, true);
    platform::Event focusLost;
    focusLost.type = platform::EventType::FocusLost;
    input.handleEvent(focusLost);
    EXPECT_FALSE(input.keyDownAsync(vk::letter('W')));
    EXPECT_FALSE(input.keyDownAsync(vk::kLeftButton));
}

TEST(InputSystem, ScriptedPadReportsItsReadingOnlyWhileConnected)
{
    platform::InputSystem input;
    auto scripted = std::make_unique<platform::ScriptedPad>();
    // Taken before the move, because scripted is null afterwards; the pad itself stays at the same
    // address, now owned by input.
    platform::ScriptedPad& pad = *scripted;
    input.setPadBackend(std::move(scripted));
    platform::PadState reading;
    reading.buttons = platform::pad::kA;
    reading.thumbLX = 1234;
    pad.setState(reading);

    platform::PadState out;
    EXPECT_FALSE(input.pad().getState(0, out));
    EXPECT_EQ(out.buttons, 0);
    pad.setConnected(true);
    EXPECT_TRUE(input.pad().getState(0, out));
    EXPECT_EQ(out.buttons, platform::pad::kA);
    EXPECT_EQ(out.thumbLX, 1234);
    EXPECT_FALSE(input.pad().getState(1, out)); // only slot 0 exists

    input.pad().setVibration(0, 100, 200);
    ASSERT_EQ(pad.vibrations().size(), 1u);
    EXPECT_EQ(pad.vibrations()[0].left, 100);
    EXPECT_EQ(pad.vibrations()[0].right, 200);

    input.setPadBackend(nullptr); // back to a pad that is not there
    EXPECT_FALSE(input.pad().getState(0, out));
}

} // namespace
