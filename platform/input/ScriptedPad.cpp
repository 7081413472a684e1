/*
 * Plays back a test-set pad reading for slot 0 and logs its vibration requests.
 */
#include "platform/input/ScriptedPad.h"

namespace platform {

bool ScriptedPad::getState(uint32_t userIndex, PadState& out)
{
    if (!connected_ || userIndex != 0) {
        out = PadState{};
        return false;
    }
    out = state_;
    return true;
}

void ScriptedPad::setVibration(uint32_t userIndex, uint16_t left, uint16_t right)
{
    if (userIndex == 0)
        vibrations_.push_back({left, right});
}

void ScriptedPad::setState(const PadState& state)
{
    // The caller's packetNumber is replaced by the next count, so even an identical reading
    // appears new.
    const uint32_t packet = state_.packetNumber + 1;
    state_ = state;
    state_.packetNumber = packet;
}

} // namespace platform
