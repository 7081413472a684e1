/*
 * Chooses between keyboard and pad and turns polled device state into held and pressed flags for
 * the keys that have been asked about. Devices are made on first need; window, screen size,
 * sensitivity and inversion set before that wait in members and are handed over at creation. Each
 * update() first settles the current device, then drives the vibration, refreshes the device and
 * polls the keys, so queries between two updates read the same flags.
 */
#include "engine/input/InputManager.h"

#include "engine/util/ProcessService.h"

#include "engine/config/ConfigValues.h"
#include "engine/input/Keyboard.h"
#include "engine/input/XboxController.h"
#include "platform/core/Clock.h"
#include "platform/input/InputSystem.h"
#include "platform/window/Cursor.h"
#include "platform/window/Events.h"

#include <algorithm>

namespace {
constexpr const char* kInputSection = "input";
constexpr int kMotorMax = 65535;
} // namespace

InputManager& InputManager::getInstance() { return ProcessService<InputManager>::get(); }

InputManager::InputManager(platform::InputSystem* system) : system_(system ? system : &platform::inputSystem()) { }

InputManager::~InputManager() { release(); }

void InputManager::initDevices()
{
    if (devicesMade_)
        return;
    // Must come before the devices are made. If update(), vibrate() or setUseGamePad() made them
    // earlier, the return above skips this step.
    system_->useSystemPad();
    ensureDevices();
}

void InputManager::ensureDevices()
{
    if (devicesMade_)
        return;
    // Stays set after release(), so devices are not made a second time. That is why callers still
    // test their pointers after calling this.
    devicesMade_ = true;
    platform::showCursor(false);
    pad_ = std::make_unique<XboxController>(*system_, 0);
    keyboard_ = std::make_unique<Keyboard>(*system_);
    keyboard_->setWindow(window_);
    keyboard_->setScreenSize(screenWidth_, screenHeight_);
    keyboard_->setSensitivity(keyboardSensitivity_);
    keyboard_->setInvertY(invertY_);
    pad_->setSensitivity(padSensitivity_);
    pad_->setInvertY(invertY_);
    // This first choice does not touch the configuration; only setUseGamePad() records one.
    current_ = pad_->isConnected() ? static_cast<Controls*>(pad_.get()) : keyboard_.get();
    vibration_ = std::make_unique<Vibration>();
}

bool InputManager::isKeyDown(uint32_t keyCode)
{
    // The first query registers the key; it is polled from the next update.
    const TKey& key = keys_[keyCode];
    return enabled_ && key.held;
}

bool InputManager::isKeyPressed(uint32_t keyCode)
{
    // As in isKeyDown(), looking the key up adds it to keys_, and update() polls only the keys
    // found there.
    const TKey& key = keys_[keyCode];
    return enabled_ && key.pressed;
}

void InputManager::update()
{
    ensureDevices();
    if (!current_)
        return;
    // A connected pad always becomes the current device.
    if (current_ != pad_.get() && pad_->isConnected())
        setUseGamePad(true);
    else if (current_ == pad_.get() && !pad_->isConnected())
        setUseGamePad(false);

    if (vibration_->active) {
        // While the time runs, the speeds are sent again on each update to whichever device is
        // current, so after a switch the rest of the vibration goes to the new device.
        if (platform::timeGetTime() - vibration_->start > vibration_->duration) {
            *vibration_ = Vibration{};
            current_->setVibration(0, 0);
        } else {
            current_->setVibration(vibration_->left, vibration_->right);
        }
    }

    current_->update(*this);

    for (auto& [code, key] : keys_) {
        // Keys the pad does not answer (Enter, the arrows, F4) stay on the
        // keyboard so the menus work with a pad plugged in.
        Controls& device = current_->mapsKey(code) ? *current_ : static_cast<Controls&>(*keyboard_);
        // A key that was already held loses its pressed flag here, so holding it down does not
        // count as repeated presses.
        if (device.isKeyDown(code)) {
            if (key.held)
                key.pressed = false;
            else
                key.set(true);
        } else {
            key.set(false);
        }
    }
}

bool InputManager::isPadActive() const { return current_ && current_ == pad_.get(); }

float InputManager::getPadStick(bool x) const
{
    if (!isPadActive())
        return 0.0f;
    return x ? pad_->getLeftX() : pad_->getLeftY();
}

float InputManager::getPadStickScale() const { return isPadActive() ? pad_->getLeftAmount() : 0.0f; }

void InputManager::vibrate(int left, int right)
{
    ensureDevices();
    if (!vibration_)
        return;
    // Out-of-range speeds are clamped: -5 becomes 0 and 70000 becomes 65535. A new call replaces a
    // running vibration and restarts its time; the motors get the speeds at the next update().
    vibration_->left = static_cast<uint32_t>(std::clamp(left, 0, kMotorMax));
    vibration_->right = static_cast<uint32_t>(std::clamp(right, 0, kMotorMax));
    vibration_->duration = kVibrationMs;
    vibration_->start = platform::timeGetTime();
    vibration_->active = true;
}

// Asking for a pad that is not connected changes neither the device nor the configuration.
// Choosing the keyboard while a pad is connected lasts only until the next update(), which
// switches back.
void InputManager::setUseGamePad(bool use)
{
    ensureDevices();
    if (!pad_)
        return;
    if (use) {
        if (!pad_->isConnected())
            return;
        current_ = pad_.get();
    } else {
        current_ = keyboard_.get();
    }
    storeUseGamePad(use);
}

void InputManager::storeUseGamePad(bool use)
{
    // The value is created when the configuration lacks it.
    ConfigValues& config = ConfigValues::getInstance();
    // An existing value is changed in place, so pointers held to its payload stay good.
    if (Value* value = config.getValue(kInputSection, "useGamePad"))
        value->setBool(use); // also mends a value of another type
    else
        config.setValue(kInputSection, "useGamePad", std::make_unique<Value>(use));
}

void InputManager::setInvertY(bool invert)
{
    invertY_ = invert;
    if (keyboard_)
        keyboard_->setInvertY(invert);
    if (pad_)
        pad_->setInvertY(invert);
}

void InputManager::loadConfig()
{
    // Start-up has checked the keys; a store without one leaves that
    // setting as it is.
    const ConfigValues& config = ConfigValues::getInstance();
    const Value* invert = config.getValue(kInputSection, "mouseYAxisInvert");
    if (invert && invert->getType() == Value::kBool)
        setInvertY(invert->getBool());
    const Value* mouse = config.getValue(kInputSection, "mouseSensitivity");
    // The type test matters because getFloat() does not check: a value set as int 2 would give its
    // untouched float field, 0, as the sensitivity.
    if (mouse && mouse->getType() == Value::kFloat)
        keyboardSensitivity_ = mouse->getFloat();
    const Value* stick = config.getValue(kInputSection, "mouseSensitivityXbox");
    if (stick && stick->getType() == Value::kFloat)
        padSensitivity_ = stick->getFloat();
    if (keyboard_)
        keyboard_->setSensitivity(keyboardSensitivity_);
    if (pad_)
        pad_->setSensitivity(padSensitivity_);
}

void InputManager::setWindow(platform::Window* window)
{
    // Stored first so that a keyboard made by initDevices() receives it; the call further down
    // serves a keyboard that already existed.
    window_ = window;
    initDevices();
    if (keyboard_)
        keyboard_->setWindow(window);
}

void InputManager::setScreenSize(int width, int height)
{
    screenWidth_ = width;
    screenHeight_ = height;
    if (keyboard_)
        keyboard_->setScreenSize(width, height);
}

// Keeps only the direction, reversed: a delta of 120 gives -1, -120 gives 1 and 0 gives 0.
void InputManager::setMouseWheel(int delta) { wheel_ = static_cast<int16_t>(delta > 0 ? -1 : (delta < 0 ? 1 : 0)); }

void InputManager::toggleCursor()
{
    // The flag is read before it flips: a captured cursor is shown and then counts as free.
    platform::showCursor(cursorCaptured_);
    cursorCaptured_ = !cursorCaptured_;
}

void InputManager::handleEvent(const platform::Event& event)
{
    if (event.type == platform::EventType::MouseWheel)
        setMouseWheel(event.wheel);
    else
        system_->handleEvent(event);
}

void InputManager::release()
{
    // Runs twice at shutdown (the application, then the static object).
    current_ = nullptr;
    pad_.reset();
    keyboard_.reset();
    vibration_.reset();
    keys_.clear();
}
