#pragma once

#include "engine/input/Controls.h"

namespace platform {
class InputSystem;
class Window;
} // namespace platform

// The keyboard and mouse device: keys from the platform's key table, mouse
// look from the cursor, either held at the window centre (captured) or free.
// Owned by the InputManager; main thread only.
class Keyboard : public Controls {
public:
    explicit Keyboard(platform::InputSystem& system) : system_(system) { }

    bool isConnected() override { return true; }
    void setVibration(uint32_t, uint32_t) override { }
    bool isGamePad() const override { return false; }
    bool isKeyDown(uint32_t keyCode) override;
    void update(InputManager& manager) override;
    void setScreenSize(int width, int height) override;
    bool mapsKey(uint32_t) const override { return true; }

    void setWindow(platform::Window* window) { window_ = window; }
    void setSensitivity(float sensitivity) { sensitivity_ = sensitivity; }
    float getSensitivity() const { return sensitivity_; }
    void setInvertY(bool invert) { invertY_ = invert; }
    bool getInvertY() const { return invertY_; }

private:
    platform::InputSystem& system_;
    float sensitivity_ = 1.0f;
    bool invertY_ = false;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    platform::Window* window_ = nullptr;
};
