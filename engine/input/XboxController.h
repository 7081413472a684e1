#pragma once

#include "engine/input/Controls.h"
#include "platform/input/PadState.h"

#include <map>

namespace platform {
class InputSystem;
}

// The pad in slot 0: its buttons stand in for the keys of the button map,
// its left stick for W, A, S and D, its right stick for mouse look, and it
// vibrates. Owned by the InputManager; main thread only.
class XboxController : public Controls {
public:
    static constexpr float kLeftDeadZone = 7849.0f;  // stick units
    static constexpr float kRightDeadZone = 8689.0f; // stick units
    static constexpr float kStickMax = 32767.0f;
    static constexpr float kStickKeyThreshold = 0.1f; // direction component that presses W/A/S/D

    XboxController(platform::InputSystem& system, uint32_t userIndex = 0);

    bool isConnected() override;
    void setVibration(uint32_t left, uint32_t right) override;
    bool isGamePad() const override { return true; }
    bool isKeyDown(uint32_t keyCode) override;
    void update(InputManager& manager) override;
    void setScreenSize(int, int) override { }
    bool mapsKey(uint32_t keyCode) const override;

    // Copies the pad's reading out (a zero reading when it is not there).
    bool getState(platform::PadState& out);

    // A stick reading to its direction (unit, or zero inside the dead zone)
    // and amount 0..1 beyond the dead zone.
    static void readStick(float x, float y, float deadZone, float& dirX, float& dirY, float& amount);

    void setSensitivity(float sensitivity) { sensitivity_ = sensitivity; }
    float getSensitivity() const { return sensitivity_; }
    void setInvertY(bool invert) { invertY_ = invert; }
    bool getInvertY() const { return invertY_; }

    float getLeftX() const { return leftX_; }
    float getLeftY() const { return leftY_; }
    float getLeftAmount() const { return leftAmount_; }
    float getRightX() const { return rightX_; }
    float getRightY() const { return rightY_; }
    float getRightAmount() const { return rightAmount_; }

private:
    platform::InputSystem& system_;
    float sensitivity_ = 1.0f;
    bool invertY_ = false;
    platform::PadState state_; // the last reading
    bool connected_ = false;   // whether the last reading found the pad
    uint32_t userIndex_;
    std::map<uint32_t, uint32_t> buttonMap_; // key code -> pad button bit
    float leftX_ = 0.0f;
    float leftY_ = 0.0f;
    float rightX_ = 0.0f;
    float rightY_ = 0.0f;
    float leftAmount_ = 0.0f;
    float rightAmount_ = 0.0f;
};
