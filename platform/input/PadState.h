#pragma once

#include <cstdint>

namespace platform {

// One reading of a game pad in the layout the game was written for:
// button bits as below, sticks as signed 16-bit with +Y pointing up,
// triggers 0..255.
struct PadState {
    uint32_t packetNumber = 0; // changes whenever the reading changes
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0;
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;
};

namespace pad {
constexpr uint16_t kDpadUp = 0x0001;
constexpr uint16_t kDpadDown = 0x0002;
constexpr uint16_t kDpadLeft = 0x0004;
constexpr uint16_t kDpadRight = 0x0008;
constexpr uint16_t kStart = 0x0010;
constexpr uint16_t kBack = 0x0020;
constexpr uint16_t kLeftThumb = 0x0040;
constexpr uint16_t kRightThumb = 0x0080;
constexpr uint16_t kLeftShoulder = 0x0100;
constexpr uint16_t kRightShoulder = 0x0200;
constexpr uint16_t kA = 0x1000;
constexpr uint16_t kB = 0x2000;
constexpr uint16_t kX = 0x4000;
constexpr uint16_t kY = 0x8000;

// An SDL stick axis (+Y down) in the pad layout (+Y up): negated, with
// -32768 clamped so it does not overflow.
constexpr int16_t flipAxis(int16_t sdlValue)
{
    return sdlValue == -32768 ? int16_t(32767) : static_cast<int16_t>(-sdlValue);
}

// An SDL trigger (0..32767) as a byte (0..255).
constexpr uint8_t triggerByte(int16_t sdlValue)
{
    return sdlValue <= 0 ? uint8_t(0) : static_cast<uint8_t>((static_cast<int>(sdlValue) * 255) / 32767);
}
} // namespace pad

// Source of pad readings and sink of vibration for pad slots (only slot 0 is
// used). Implemented over SDL game controllers and by a scripted pad for
// tests. Main thread only.
class PadBackend {
public:
    virtual ~PadBackend() = default;
    // Fills `out` and answers true when a pad sits in the slot; otherwise
    // zeroes `out` and answers false.
    virtual bool getState(uint32_t userIndex, PadState& out) = 0;
    // Motor speeds 0..65535: left is the low-frequency motor, right the
    // high-frequency one. (0, 0) stops the motors.
    virtual void setVibration(uint32_t userIndex, uint16_t left, uint16_t right) = 0;
};

} // namespace platform
