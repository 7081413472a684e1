/*
 * Turns window events into a held-key table and owns the pad backend that the game polls. An Input
 * event carries a raw SDL event. Key presses go through virtualKeysForScancode and mouse buttons
 * through a small table, and both end in keyEvent, which counts presses per code so that
 * keyDownAsync just tests for a count above zero. Mouse motion goes on to the virtual cursor, and
 * controller hot-plug goes to the pad when it is an SdlPad. The pad starts as a ScriptedPad, so
 * useSystemPad must be called after video has started to read real hardware.
 */
#include "platform/input/InputSystem.h"

#include "platform/core/Log.h"
#include "platform/input/ScriptedPad.h"
#include "platform/input/SdlPad.h"
#include "platform/input/VirtualKeys.h"
#include "platform/window/Cursor.h"
#include "platform/window/Events.h"
#include "platform/window/Video.h"

#include <SDL.h>

#include <cstring>

namespace platform {

namespace {

struct ScancodeKey {
    SDL_Scancode scancode;
    uint32_t generic;
    uint32_t sided; // 0 when the key has no sided code
};

// Keys outside the contiguous letter, digit, F-key and numpad ranges. Both Enter keys share
// kReturn, so holding the two together gives that code a count of 2.
constexpr ScancodeKey kNamedKeys[] = {
    {SDL_SCANCODE_RETURN, vk::kReturn, 0},
    {SDL_SCANCODE_KP_ENTER, vk::kReturn, 0},
    {SDL_SCANCODE_ESCAPE, vk::kEscape, 0},
    {SDL_SCANCODE_BACKSPACE, vk::kBack, 0},
    {SDL_SCANCODE_TAB, vk::kTab, 0},
    {SDL_SCANCODE_SPACE, vk::kSpace, 0},
    {SDL_SCANCODE_LSHIFT, vk::kShift, vk::kLeftShift},
    {SDL_SCANCODE_RSHIFT, vk::kShift, vk::kRightShift},
    {SDL_SCANCODE_LCTRL, vk::kControl, vk::kLeftControl},
    {SDL_SCANCODE_RCTRL, vk::kControl, vk::kRightControl},
    {SDL_SCANCODE_LALT, vk::kAlt, vk::kLeftAlt},
    {SDL_SCANCODE_RALT, vk::kAlt, vk::kRightAlt},
    {SDL_SCANCODE_PAUSE, vk::kPause, 0},
    {SDL_SCANCODE_CAPSLOCK, vk::kCapital, 0},
    {SDL_SCANCODE_PAGEUP, vk::kPageUp, 0},
    {SDL_SCANCODE_PAGEDOWN, vk::kPageDown, 0},
    {SDL_SCANCODE_END, vk::kEnd, 0},
    {SDL_SCANCODE_HOME, vk::kHome, 0},
    {SDL_SCANCODE_LEFT, vk::kLeft, 0},
    {SDL_SCANCODE_UP, vk::kUp, 0},
    {SDL_SCANCODE_RIGHT, vk::kRight, 0},
    {SDL_SCANCODE_DOWN, vk::kDown, 0},
    {SDL_SCANCODE_INSERT, vk::kInsert, 0},
    {SDL_SCANCODE_DELETE, vk::kDelete, 0},
    {SDL_SCANCODE_KP_MULTIPLY, vk::kMultiply, 0},
    {SDL_SCANCODE_KP_PLUS, vk::kAdd, 0},
    {SDL_SCANCODE_KP_MINUS, vk::kSubtract, 0},
    {SDL_SCANCODE_KP_PERIOD, vk::kDecimal, 0},
    {SDL_SCANCODE_KP_DIVIDE, vk::kDivide, 0},
    {SDL_SCANCODE_SEMICOLON, vk::kOemSemicolon, 0},
    {SDL_SCANCODE_EQUALS, vk::kOemPlus, 0},
    {SDL_SCANCODE_COMMA, vk::kOemComma, 0},
    {SDL_SCANCODE_MINUS, vk::kOemMinus, 0},
    {SDL_SCANCODE_PERIOD, vk::kOemPeriod, 0},
    {SDL_SCANCODE_SLASH, vk::kOemSlash, 0},
    {SDL_SCANCODE_GRAVE, vk::kOemTilde, 0},
    {SDL_SCANCODE_LEFTBRACKET, vk::kOemOpenBracket, 0},
    {SDL_SCANCODE_BACKSLASH, vk::kOemBackslash, 0},
    {SDL_SCANCODE_RIGHTBRACKET, vk::kOemCloseBracket, 0},
    {SDL_SCANCODE_APOSTROPHE, vk::kOemQuote, 0},
};

struct MouseButtonKey {
    uint8_t button;
    uint32_t code;
};

constexpr MouseButtonKey kMouseButtons[] = {
    {SDL_BUTTON_LEFT, vk::kLeftButton}, {SDL_BUTTON_RIGHT, vk::kRightButton}, {SDL_BUTTON_MIDDLE, vk::kMiddleButton},
    {SDL_BUTTON_X1, vk::kXButton1},     {SDL_BUTTON_X2, vk::kXButton2},
};

} // namespace

// Contiguous ranges are computed by offset and the rest is searched in kNamedKeys. out[1] is
// written only when the result is 2, and an unmapped scancode returns 0 with out untouched.
int virtualKeysForScancode(int code, uint32_t out[2])
{
    const SDL_Scancode scancode = static_cast<SDL_Scancode>(code);
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        out[0] = vk::kLetterA + static_cast<uint32_t>(scancode - SDL_SCANCODE_A);
        return 1;
    }
    // SDL orders the digit row 1..9 and then 0, while the key codes start at 0, so zero has its
    // own case. SDL_SCANCODE_3 gives digit(1 + 2), which is 0x33. The numpad below follows the
    // same pattern.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        out[0] = vk::digit(1 + static_cast<int>(scancode - SDL_SCANCODE_1));
        return 1;
    }
    if (scancode == SDL_SCANCODE_0) {
        out[0] = vk::digit(0);
        return 1;
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        out[0] = vk::kF1 + static_cast<uint32_t>(scancode - SDL_SCANCODE_F1);
        return 1;
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
        out[0] = vk::kNumpad0 + 1 + static_cast<uint32_t>(scancode - SDL_SCANCODE_KP_1);
        return 1;
    }
    if (scancode == SDL_SCANCODE_KP_0) {
        out[0] = vk::kNumpad0;
        return 1;
    }
    for (const ScancodeKey& key : kNamedKeys) {
        if (key.scancode == scancode) {
            out[0] = key.generic;
            if (key.sided == 0)
                return 1;
            out[1] = key.sided;
            return 2;
        }
    }
    return 0;
}

InputSystem::InputSystem() : pad_(std::make_unique<ScriptedPad>()) { }

InputSystem::~InputSystem() = default;

void InputSystem::keyEvent(uint32_t virtualKey, bool down)
{
    // Codes index the 256-entry table directly, so larger ones are dropped here.
    if (virtualKey >= keyCounts_.size())
        return;
    uint8_t& count = keyCounts_[virtualKey];
    if (down) {
        // Saturates, because wrapping from 255 to 0 would make a held key read as up.
        if (count < 255)
            ++count;
    } else if (count > 0) {
        // Reached only with a count above zero, so a release that follows releaseAllKeys does not
        // wrap to 255.
        --count;
    }
}

void InputSystem::releaseAllKeys() { keyCounts_.fill(0); }

bool InputSystem::keyDownAsync(uint32_t virtualKey) const
{
    return virtualKey < keyCounts_.size() && keyCounts_[virtualKey] > 0;
}

bool InputSystem::useSystemPad()
{
    // An SdlPad already in place is kept, which preserves its open controller and packet count.
    if (dynamic_cast<SdlPad*>(pad_.get()))
        return true;
    if (!videoStarted())
        return false;
    pad_ = std::make_unique<SdlPad>();
    return true;
}

void InputSystem::setPadBackend(std::unique_ptr<PadBackend> backend)
{
    pad_ = backend ? std::move(backend) : std::make_unique<ScriptedPad>();
}

void InputSystem::handleEvent(const Event& event)
{
    // Releases that happen while another window has focus may not arrive here, which would leave
    // keys stuck down.
    if (event.type == EventType::FocusLost) {
        releaseAllKeys();
        return;
    }
    if (event.type != EventType::Input)
        return;
    SDL_Event e;
    // The copy below reads sizeof e bytes from event.native, so the buffer must be at least that
    // large.
    static_assert(sizeof e <= sizeof event.native, "native event does not fit");
    std::memcpy(&e, event.native, sizeof e);
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A repeat would raise the count with no release to match it, and the key would stay down
        // after being let go.
        if (e.key.repeat)
            return;
        uint32_t codes[2];
        const int n = virtualKeysForScancode(e.key.keysym.scancode, codes);
        // Left Shift raises both 0x10 and 0xA0, Right Shift 0x10 and 0xA1. With both held, 0x10
        // counts 2, so letting go of one leaves the generic code down.
        for (int i = 0; i < n; ++i)
            keyEvent(codes[i], e.type == SDL_KEYDOWN);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        for (const MouseButtonKey& entry : kMouseButtons) {
            if (entry.button == e.button.button)
                keyEvent(entry.code, e.type == SDL_MOUSEBUTTONDOWN);
        }
        return;
    case SDL_MOUSEMOTION: moveVirtualCursor(e.motion.x, e.motion.y); return;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto* sdlPad = dynamic_cast<SdlPad*>(pad_.get()))
            sdlPad->handleEvent(e);
        return;
    default: return;
    }
}

InputSystem& inputSystem()
{
    // Constructed on the first call and shared by later ones.
    static InputSystem system;
    return system;
}

} // namespace platform
