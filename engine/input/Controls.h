#pragma once

#include <cstdint>

class InputManager;

// One input device the input manager reads through: the keyboard with the
// mouse, or the pad. Owned by the InputManager; main thread only.
class Controls {
public:
    virtual ~Controls() = default;
    virtual bool isConnected() = 0;
    // Motor speeds 0..65535 (left = low frequency); ignored by the keyboard.
    virtual void setVibration(uint32_t left, uint32_t right) = 0;
    virtual bool isGamePad() const = 0;
    virtual bool isKeyDown(uint32_t keyCode) = 0;
    // Once per step: refreshes the device and writes the look deltas.
    virtual void update(InputManager& manager) = 0;
    virtual void setScreenSize(int width, int height) = 0;
    // Whether the device answers this key code at all (the pad knows only
    // its mapped keys; the manager asks the keyboard for the others).
    virtual bool mapsKey(uint32_t keyCode) const = 0;
};
