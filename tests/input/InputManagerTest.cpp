/*
 * These tests feed key events, pad states, cursor moves and time into an InputManager and read
 * back what it answers after an update. Most of them go through a fixture that gives the manager
 * its own input system, a scripted pad, known config values and a clock that moves only when told.
 * The usual order is to query a key once so that it is registered, raise the event, call update
 * and then check. Key answers also need enable, while look and vibration work without it. Two
 * tests without the fixture check the arithmetic for stick and trigger values.
 */
#include "engine/config/ConfigValues.h"
#include "engine/input/InputManager.h"
#include "engine/input/Keyboard.h"
#include "engine/input/XboxController.h"
#include "platform/core/Clock.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedPad.h"
#include "platform/input/VirtualKeys.h"
#include "platform/window/Cursor.h"

#include <gtest/gtest.h>

namespace {

namespace vk = platform::vk;
constexpr uint32_t kW = vk::letter('W');
constexpr uint32_t kA = vk::letter('A');
constexpr uint32_t kS = vk::letter('S');
constexpr uint32_t kD = vk::letter('D');

// Takes the message and does nothing, so a config error raised during a test gets no reaction from
// the handler.
void keepGoingOnConfigErrors(const std::string&) { }

// A manager over its own input system with a scripted pad, the "input"
// section in the configuration store and a fake clock.
class InputManagerTest : public ::testing::Test {
protected:
    // The order matters: the config values have to be stored before loadConfig reads them, and the
    // pad backend has to be in place before the manager is built on the system. The cursor is
    // reset first, so that its count starts from the same value in each test.
    void SetUp() override
    {
        ConfigValues::setErrorHandler(&keepGoingOnConfigErrors);
        ConfigValues& config = ConfigValues::getInstance();
        config.clear();
        config.setValue("input", "mouseYAxisInvert", std::make_unique<Value>(false));
        config.setValue("input", "mouseSensitivity", std::make_unique<Value>(2.0f));
        config.setValue("input", "mouseSensitivityXbox", std::make_unique<Value>(3.0f));
        config.setValue("input", "useGamePad", std::make_unique<Value>(false));
        platform::resetCursor();
        auto scripted = std::make_unique<platform::ScriptedPad>();
        // The raw pointer is taken before the move. The system owns the pad from then on, and the
        // tests steer it through this pointer.
        pad = scripted.get();
        system.setPadBackend(std::move(scripted));
        manager = std::make_unique<InputManager>(&system);
        // Halving in integers gives the centre (320, 240), not (320.5, 240.5); the captured mouse
        // test relies on it.
        manager->setScreenSize(641, 481); // odd on purpose
        manager->initDevices();
        manager->loadConfig();
    }

    void TearDown() override
    {
        // The manager goes first, while the config store, the cursor and the system it points to
        // are still there.
        manager.reset();
        ConfigValues::getInstance().clear();
        ConfigValues::setErrorHandler(nullptr);
        platform::resetCursor();
    }

    // Reads the stored value without a null check, so the value has to exist; the test that starts
    // from an empty store looks it up by itself.
    bool useGamePadStored() { return ConfigValues::getInstance().getValue("input", "useGamePad")->getBool(); }

    // Replaces the whole pad state, so whatever is left out goes back to rest: connectPad(0,
    // -20000) also lets go of all buttons. Note that the buttons come before the right stick.
    void connectPad(int16_t lx = 0, int16_t ly = 0, uint16_t buttons = 0, int16_t rx = 0, int16_t ry = 0)
    {
        platform::PadState state;
        state.thumbLX = lx;
        state.thumbLY = ly;
        state.thumbRX = rx;
        state.thumbRY = ry;
        state.buttons = buttons;
        pad->setState(state);
        pad->setConnected(true);
    }

    // Declaration order matters: the scoped clock refers to the clock above it, and the manager,
    // declared last, is destroyed before the system. Time starts at 10000, which the vibration
    // test adds its offsets to.
    platform::FakeClock clock{10000};
    platform::ScopedClock scopedClock{clock};
    platform::InputSystem system;
    platform::ScriptedPad* pad = nullptr;
    std::unique_ptr<InputManager> manager;
};

// A press is the change from up to down between two updates: the first update with the key down
// reports it, the second only reports it as held. The key has to be seen up by an update before it
// can count as pressed again.
TEST_F(InputManagerTest, PressedHoldsForExactlyOneUpdateAndHeldWhileDown)
{
    manager->enable();
    system.keyEvent(kW, true);
    // The first query registers the key and answers false, even though it is down.
    EXPECT_FALSE(manager->isKeyPressed(kW));
    EXPECT_FALSE(manager->isKeyDown(kW));
    manager->update();
    EXPECT_TRUE(manager->isKeyPressed(kW));
    EXPECT_TRUE(manager->isKeyDown(kW));
    manager->update();
    EXPECT_FALSE(manager->isKeyPressed(kW));
    EXPECT_TRUE(manager->isKeyDown(kW));
    system.keyEvent(kW, false);
    manager->update();
    EXPECT_FALSE(manager->isKeyPressed(kW));
    EXPECT_FALSE(manager->isKeyDown(kW));
    system.keyEvent(kW, true);
    manager->update();
    EXPECT_TRUE(manager->isKeyPressed(kW)); // a new press
}

TEST_F(InputManagerTest, DisabledInputAnswersFalseButKeepsTracking)
{
    // The answer is thrown away; the call registers the key. Without it the query after enable
    // would be the first one and would answer false.
    manager->isKeyDown(vk::kSpace);
    system.keyEvent(vk::kSpace, true);
    manager->update();
    EXPECT_FALSE(manager->isKeyDown(vk::kSpace));
    EXPECT_FALSE(manager->isKeyPressed(vk::kSpace));
    // No update comes between this and the checks, so the true answers were already tracked while
    // input was disabled.
    manager->enable();
    EXPECT_TRUE(manager->isKeyDown(vk::kSpace));
    EXPECT_TRUE(manager->isKeyPressed(vk::kSpace));
}

// The direction has length 1 and the amount is (length - dead zone) / (32767 - dead zone), held to
// at most 1. For 7851 with the left stick that is 2 / 24918. A length equal to the dead zone still
// counts as centred. Limiting by length matters on the diagonal, where (30000, 30000) is about
// 42426 long.
TEST(XboxControllerSticks, DeadZonesDirectionAndAmount)
{
    struct Case {
        const char* name;
        float x, y, deadZone;
        float dirX, dirY, amount;
    };
    const float l = XboxController::kLeftDeadZone;
    const float r = XboxController::kRightDeadZone;
    const Case cases[] = {
        {"left at its dead zone is centred", 7849, 0, l, 0, 0, 0},
        {"left just past its dead zone", 7851, 0, l, 1, 0, 2.0f / (32767 - 7849)},
        {"left full right", 32767, 0, l, 1, 0, 1},
        {"left full up", 0, 32767, l, 0, 1, 1},
        {"left full down clamps the amount", 0, -32768, l, 0, -1, 1},
        {"left diagonal beyond full", 30000, 30000, l, 0.70710678f, 0.70710678f, 1},
        {"right at its dead zone is centred", 8689, 0, r, 0, 0, 0},
        {"right inside it is centred", 0, 8000, r, 0, 0, 0},
        {"right past it", 0, -8690, r, 0, -1, 1.0f / (32767 - 8689)},
    };
    for (const Case& c : cases) {
        // No correct result is -9, so an output that readStick failed to write would show up.
        float dx = -9, dy = -9, amount = -9;
        XboxController::readStick(c.x, c.y, c.deadZone, dx, dy, amount);
        EXPECT_NEAR(dx, c.dirX, 1e-5f) << c.name;
        EXPECT_NEAR(dy, c.dirY, 1e-5f) << c.name;
        EXPECT_NEAR(amount, c.amount, 1e-5f) << c.name;
    }
}

// Plain negation of -32768 gives 32768, one more than int16_t can hold, so that end is limited to
// 32767. The other end, 32767, negates exactly.
TEST(PadLayout, SdlAxisIsNegatedToPointUpAndTriggersBecomeBytes)
{
    EXPECT_EQ(platform::pad::flipAxis(-32768), 32767); // stick pushed away (SDL -Y) reads up
    EXPECT_EQ(platform::pad::flipAxis(32767), -32767);
    EXPECT_EQ(platform::pad::flipAxis(1000), -1000);
    EXPECT_EQ(platform::pad::flipAxis(0), 0);
    EXPECT_EQ(platform::pad::triggerByte(0), 0);
    EXPECT_EQ(platform::pad::triggerByte(32767), 255);
}

TEST_F(InputManagerTest, PadSticksAndButtonsAnswerTheMappedKeys)
{
    manager->enable();
    const uint32_t keys[] = {kW, kA, kS, kD, vk::kSpace, vk::letter('C'), vk::kLeftButton, vk::kReturn};
    // Registers the keys before the update; a first query made after it would answer false
    // whatever the pad does.
    for (uint32_t key : keys)
        manager->isKeyDown(key);
    // Stick pushed up (pad layout, +Y up) and a little right; A and left shoulder held.
    connectPad(6000, 30000, platform::pad::kA | platform::pad::kLeftShoulder);
    system.keyEvent(vk::kReturn, true);     // unmapped on the pad: from the keyboard
    system.keyEvent(vk::kLeftButton, true); // mapped to B on the pad: the mouse does not count
    // This update notices the connected pad and switches to it, and from then on mapped keys are
    // answered by the pad.
    manager->update();
    ASSERT_TRUE(manager->isPadActive());
    EXPECT_TRUE(manager->isKeyDown(kW));
    EXPECT_FALSE(manager->isKeyDown(kS));
    EXPECT_TRUE(manager->isKeyDown(kD)); // x = 6000 / |(6000, 30000)| > 0.1
    EXPECT_FALSE(manager->isKeyDown(kA));
    EXPECT_TRUE(manager->isKeyDown(vk::kSpace));
    EXPECT_TRUE(manager->isKeyDown(vk::letter('C')));
    EXPECT_FALSE(manager->isKeyDown(vk::kLeftButton));
    EXPECT_TRUE(manager->isKeyDown(vk::kReturn));
    // With false the stick's up component is returned: 30000 / 30594.1 is about 0.98, while the
    // sideways one is about 0.2.
    EXPECT_GT(manager->getPadStick(false), 0.9f);
    // The same formula as for the sticks above: 22745.1 / 24918, about 0.91.
    EXPECT_NEAR(manager->getPadStickScale(), (30594.1f - 7849) / (32767 - 7849), 1e-3f);

    connectPad(0, -20000); // pulled back
    manager->update();
    EXPECT_TRUE(manager->isKeyDown(kS));
    EXPECT_FALSE(manager->isKeyDown(kW));
    EXPECT_FALSE(manager->isKeyDown(vk::kSpace));
}

// Nothing here calls enable, so looking around does not depend on it.
TEST_F(InputManagerTest, RightStickLooksWithSensitivityAndInversion)
{
    connectPad(0, 0, 0, 32767, 0);
    manager->update();
    // Full deflection: f = sensitivity (3) x 1 + 0; x is negated.
    EXPECT_NEAR(manager->getLookX(), -3.0f, 1e-5f);
    EXPECT_NEAR(manager->getLookY(), 0.0f, 1e-5f);
    connectPad(0, 0, 0, 0, 32767);
    // Inversion turns the sign of y only; a full push up then reads -3.
    manager->setInvertY(true);
    manager->update();
    EXPECT_NEAR(manager->getLookY(), -3.0f, 1e-5f);
}

TEST_F(InputManagerTest, HotPlugSwitchesTheDeviceAndStoresTheChoice)
{
    EXPECT_FALSE(manager->isPadActive());
    connectPad();
    manager->update();
    EXPECT_TRUE(manager->isPadActive());
    EXPECT_TRUE(useGamePadStored());

    // Unticking the option holds only until the next update.
    manager->setUseGamePad(false);
    EXPECT_FALSE(manager->isPadActive());
    EXPECT_FALSE(useGamePadStored());
    // The pad is still connected, so the update picks it again and overrules the option.
    manager->update();
    EXPECT_TRUE(manager->isPadActive());

    pad->setConnected(false);
    manager->update();
    EXPECT_FALSE(manager->isPadActive());
    EXPECT_FALSE(useGamePadStored());
    manager->setUseGamePad(true); // no pad: nothing changes
    EXPECT_FALSE(manager->isPadActive());
    EXPECT_FALSE(useGamePadStored());
}

// The store is emptied after SetUp has loaded it, so the update finds no useGamePad to change and
// has to create one, of type bool.
TEST_F(InputManagerTest, StoringTheChoiceCreatesAMissingValue)
{
    ConfigValues::getInstance().clear();
    connectPad();
    manager->update();
    const Value* value = ConfigValues::getInstance().getValue("input", "useGamePad");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getType(), Value::kBool);
    EXPECT_TRUE(value->getBool());
}

// Updates at 0, 16, 500 and 1000 ms each send the speeds again, since exactly 1000 still counts.
// The one at 1001 sends zeros and the one at 1017 sends nothing, which makes five. It also shows
// that vibrate itself sends nothing and leaves that to update.
TEST_F(InputManagerTest, VibrationIsResentForOneSecondThenStoppedOnce)
{
    connectPad();
    manager->update();
    // Drops whatever was sent while the pad was being connected, so that the count starts at zero.
    pad->clearVibrations();
    manager->vibrate(40000, 70000); // the right speed is limited to 65535
    const uint32_t after[] = {0, 16, 500, 1000};
    for (uint32_t ms : after) {
        clock.set(10000 + ms);
        manager->update();
    }
    clock.set(11001);
    manager->update();
    clock.set(11017);
    manager->update();
    const auto& sent = pad->vibrations();
    ASSERT_EQ(sent.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].left, 40000);
        EXPECT_EQ(sent[i].right, 65535);
    }
    EXPECT_EQ(sent[4].left, 0);
    EXPECT_EQ(sent[4].right, 0);
}

// No pad is connected, so the keyboard is the active device and the request must not reach the
// pad.
TEST_F(InputManagerTest, KeyboardIgnoresVibration)
{
    manager->vibrate(1000, 1000);
    manager->update();
    EXPECT_TRUE(pad->vibrations().empty());
}

TEST_F(InputManagerTest, CapturedMouseLooksFromTheIntegerCentre)
{
    // 641 x 481: the cursor rests at (320, 240) and a still mouse reads no look.
    platform::setCursorPos(320, 240);
    manager->update();
    EXPECT_FLOAT_EQ(manager->getLookX(), 0.0f);
    EXPECT_FLOAT_EQ(manager->getLookY(), 0.0f);

    platform::moveVirtualCursor(330, 235);
    manager->update();
    EXPECT_FLOAT_EQ(manager->getLookX(), -20.0f); // (320 - 330) x sensitivity 2
    // (240 - 235) x sensitivity 2: moving the mouse up gives a positive look.
    EXPECT_FLOAT_EQ(manager->getLookY(), 10.0f);
    int x = 0, y = 0;
    platform::getCursorPos(x, y);
    // Each update puts the cursor back in the centre; otherwise the same offset would be counted
    // again in the next one.
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);

    manager->setInvertY(true);
    platform::moveVirtualCursor(320, 235);
    manager->update();
    EXPECT_FLOAT_EQ(manager->getLookY(), -10.0f);
}

// With the cursor free, the look is the previous position minus the current one, without the
// sensitivity of 2: 100 - 90 = 10 and 100 - 105 = -5.
TEST_F(InputManagerTest, FreeCursorLooksByItsOwnMotion)
{
    EXPECT_EQ(platform::cursorCount(), -1); // hidden while captured
    manager->toggleCursor();
    EXPECT_FALSE(manager->isCursorCaptured());
    EXPECT_EQ(platform::cursorCount(), 0);
    platform::moveVirtualCursor(100, 100);
    // Sets the position that the next move is measured from.
    manager->update();
    platform::moveVirtualCursor(90, 105);
    manager->update();
    EXPECT_FLOAT_EQ(manager->getLookX(), 10.0f);
    EXPECT_FLOAT_EQ(manager->getLookY(), -5.0f);
    manager->update();
    EXPECT_FLOAT_EQ(manager->getLookX(), 0.0f);
    EXPECT_FLOAT_EQ(manager->getLookY(), 0.0f);
    manager->toggleCursor();
    EXPECT_TRUE(manager->isCursorCaptured());
    EXPECT_EQ(platform::cursorCount(), -1);
}

// Only the sign of the delta counts, so 1 and 120 both store -1, and 0 clears the value.
TEST_F(InputManagerTest, WheelStoresTheOppositeDirection)
{
    const int deltas[] = {120, 1, -1, -240, 0};
    const int16_t stored[] = {-1, -1, 1, 1, 0};
    for (size_t i = 0; i < std::size(deltas); ++i) {
        manager->setMouseWheel(deltas[i]);
        EXPECT_EQ(manager->getMouseWheel(), stored[i]) << deltas[i];
    }
}

// After release the manager can still be called: it reports no pad, and update, vibrate and
// setUseGamePad must get by without a device. The last two calls have no expectation beyond
// returning.
TEST_F(InputManagerTest, ReleaseTwiceIsHarmless)
{
    manager->isKeyDown(kW);
    manager->release();
    manager->release();
    manager->update();
    EXPECT_FALSE(manager->isPadActive());
    manager->vibrate(1, 1);
    manager->setUseGamePad(true);
}

} // namespace
