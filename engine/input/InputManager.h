#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/input/Controls.h"

namespace platform {
class InputSystem;
class Window;
struct Event;
} // namespace platform

class Keyboard;
class XboxController;

// The one source of player input: keys held and just pressed by the game's
// virtual-key codes, mouse or right-stick look, the left stick, the wheel and
// pad vibration, through one current device (the pad whenever one is
// connected, else the keyboard). Input reads as nothing until `enable`.
// `getInstance` is the game's manager; tests make their own over their own
// InputSystem. Main thread only.
class InputManager {
public:
    struct TKey {
        bool held = false;
        bool pressed = false; // true in the one update in which the key went down
        virtual ~TKey() = default;
        virtual void set(bool value) { held = pressed = value; }
    };

    static constexpr uint32_t kVibrationMs = 1000;

    static InputManager& getInstance();

    // `system` null: the process-wide platform::inputSystem().
    explicit InputManager(platform::InputSystem* system = nullptr);
    ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Creates the devices, hides the cursor and picks the first device. The
    // game calls it once the video services run (through setWindow); the
    // other calls create the devices on first use.
    void initDevices();

    bool isKeyDown(uint32_t keyCode);
    bool isKeyPressed(uint32_t keyCode);
    void update();
    void enable() { enabled_ = true; }
    bool isEnabled() const { return enabled_; }

    bool isPadActive() const;
    float getPadStick(bool x) const;
    float getPadStickScale() const;

    float getLookX() const { return lookX_; }
    float getLookY() const { return lookY_; }
    void setLookX(float value) { lookX_ = value; }
    void setLookY(float value) { lookY_ = value; }
    float getLastCursorX() const { return lastCursorX_; }
    float getLastCursorY() const { return lastCursorY_; }
    void setLastCursor(float x, float y)
    {
        lastCursorX_ = x;
        lastCursorY_ = y;
    }

    // Motor speeds 0..65535 for kVibrationMs, replacing a running vibration.
    void vibrate(int left, int right);
    void setUseGamePad(bool use);
    void setInvertY(bool invert);
    // Reads "input": "mouseYAxisInvert", "mouseSensitivity", "mouseSensitivityXbox".
    void loadConfig();
    void setWindow(platform::Window* window);
    void setScreenSize(int width, int height);
    // A positive wheel delta (away from the user) stores -1, negative +1.
    void setMouseWheel(int delta);
    int16_t getMouseWheel() const { return wheel_; }
    void toggleCursor();
    bool isCursorCaptured() const { return cursorCaptured_; }

    // A window-layer event: input events go to the platform's key table, the
    // wheel to setMouseWheel.
    void handleEvent(const platform::Event& event);

    void release();

    Keyboard* getKeyboard() { return keyboard_.get(); }
    XboxController* getPad() { return pad_.get(); }
    platform::InputSystem& system() { return *system_; }

private:
    struct Vibration {
        uint32_t left = 0;
        uint32_t right = 0;
        bool active = false;
        uint32_t duration = 0; // ms
        uint32_t start = 0;    // ms, millisecond clock
    };

    void ensureDevices();
    void storeUseGamePad(bool use);

    platform::InputSystem* system_;
    std::unique_ptr<Vibration> vibration_;
    Controls* current_ = nullptr;
    std::unique_ptr<XboxController> pad_;
    std::unique_ptr<Keyboard> keyboard_;
    std::map<uint32_t, TKey> keys_;
    float lookX_ = 0.0f;
    float lookY_ = 0.0f;
    float lastCursorX_ = 0.0f;
    float lastCursorY_ = 0.0f;
    int16_t wheel_ = 0;
    platform::Window* window_ = nullptr;
    bool cursorCaptured_ = true;
    bool enabled_ = false;
    bool devicesMade_ = false;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    bool invertY_ = false;
    float keyboardSensitivity_ = 1.0f;
    float padSensitivity_ = 1.0f;
};
