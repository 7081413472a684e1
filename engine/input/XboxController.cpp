/*
 * Takes one reading of the pad per `update`, splits both sticks into direction and amount, and
 * hands the scaled right stick to the manager as look. `isKeyDown` then answers from that stored
 * reading and the left stick's direction, so keys are only as fresh as the last update. `getState`
 * and `isConnected` also replace the stored reading, but leave the stick directions alone.
 */
#include "engine/input/XboxController.h"

#include "engine/input/InputManager.h"
#include "platform/input/InputSystem.h"
#include "platform/input/VirtualKeys.h"

#include <algorithm>
#include <cmath>

namespace {

struct ButtonEntry {
    uint32_t keyCode;
    uint32_t button;
};

constexpr ButtonEntry kButtonMap[] = {
    {platform::vk::letter('C'), platform::pad::kLeftShoulder},
    {platform::vk::letter('T'), platform::pad::kRightShoulder},
    {platform::vk::kShift, platform::pad::kX},
    {platform::vk::kSpace, platform::pad::kA},
    {platform::vk::kLeftButton, platform::pad::kB},
    {platform::vk::kRightButton, platform::pad::kY},
    {platform::vk::kEscape, platform::pad::kStart},
    {platform::vk::digit(6), platform::pad::kBack},
};

constexpr uint32_t kKeyW = platform::vk::letter('W');
constexpr uint32_t kKeyA = platform::vk::letter('A');
constexpr uint32_t kKeyS = platform::vk::letter('S');
constexpr uint32_t kKeyD = platform::vk::letter('D');

} // namespace

XboxController::XboxController(platform::InputSystem& system, uint32_t userIndex)
    : system_(system), userIndex_(userIndex)
{
    for (const ButtonEntry& entry : kButtonMap)
        buttonMap_[entry.keyCode] = entry.button;
}

bool XboxController::getState(platform::PadState& out)
{
    // Start from zeros so that buttons held in an earlier reading do not linger when the pad does
    // not answer.
    state_ = platform::PadState{};
    connected_ = system_.pad().getState(userIndex_, state_);
    out = state_;
    return connected_;
}

bool XboxController::isConnected()
{
    platform::PadState state;
    return getState(state);
}

void XboxController::setVibration(uint32_t left, uint32_t right)
{
    // Clamp before narrowing: 65536 cast straight to 16 bits would wrap to 0 and stop the motor.
    system_.pad().setVibration(userIndex_, static_cast<uint16_t>(std::min<uint32_t>(left, 65535)),
                               static_cast<uint16_t>(std::min<uint32_t>(right, 65535)));
}

void XboxController::readStick(float x, float y, float deadZone, float& dirX, float& dirY, float& amount)
{
    const float magnitude = std::sqrt(x * x + y * y);
    if (magnitude > deadZone) {
        dirX = x / magnitude;
        dirY = y / magnitude;
        // Measured from the dead zone's edge so the amount starts at 0 there without a jump. With
        // the left stick's limits a magnitude of 20308 gives 12459 / 24918 = 0.5; a diagonal
        // longer than `kStickMax` is cut to 1.
        amount = (std::min(magnitude, kStickMax) - deadZone) / (kStickMax - deadZone);
    } else {
        dirX = 0.0f;
        dirY = 0.0f;
        amount = 0.0f;
    }
}

void XboxController::update(InputManager& manager)
{
    platform::PadState state;
    getState(state);
    readStick(state.thumbRX, state.thumbRY, kRightDeadZone, rightX_, rightY_, rightAmount_);
    readStick(state.thumbLX, state.thumbLY, kLeftDeadZone, leftX_, leftY_, leftAmount_);
    // Blends from 1 at the dead zone's edge to the full sensitivity at full tilt: sensitivity 3 at
    // amount 0.5 gives 2.
    const float f = sensitivity_ * rightAmount_ + (1.0f - rightAmount_);
    // X is negated to match `Keyboard`, where a cursor right of the centre gives a negative look.
    rightX_ = -f * rightX_;
    rightY_ = f * rightY_;
    if (invertY_)
        rightY_ = -rightY_;
    manager.setLookX(rightX_);
    manager.setLookY(rightY_);
}

// Asks only whether a control exists for the key, so the answer is the same with no pad connected.
bool XboxController::mapsKey(uint32_t keyCode) const
{
    return keyCode == kKeyW || keyCode == kKeyA || keyCode == kKeyS || keyCode == kKeyD ||
           buttonMap_.count(keyCode) != 0;
}

bool XboxController::isKeyDown(uint32_t keyCode)
{
    // The reading of this step's update: SDL's pad state only changes when
    // events are pumped, so a fresh read per key would read the same.
    if (!connected_)
        return false;
    const platform::PadState& state = state_;
    // The stick keys use the direction of the last update.
    if (keyCode == kKeyD)
        return leftX_ > kStickKeyThreshold;
    // The threshold applies to a unit direction, not to the tilt: (0.6, 0.8) holds D and W
    // together however slight the push.
    if (keyCode == kKeyA)
        return leftX_ < -kStickKeyThreshold;
    if (keyCode == kKeyW)
        return leftY_ > kStickKeyThreshold;
    if (keyCode == kKeyS)
        return leftY_ < -kStickKeyThreshold;
    const auto it = buttonMap_.find(keyCode);
    return it != buttonMap_.end() && (state.buttons & it->second) != 0;
}
