#pragma once

#include "platform/input/PadState.h"

#include <array>
#include <cstdint>
#include <memory>

namespace platform {

struct Event;

// The platform's view of keyboard, mouse buttons and pad: a key table by the
// game's virtual-key codes fed by events (the window layer's Input events,
// or codes injected by tests), and the pad backend (SDL game controller, or a
// scripted pad). The cursor itself is platform/window/Cursor; motion events
// move its virtual position. The input manager reads all of it through the
// calls the game was written against (asynchronous key state, pad state).
// Owned by whoever creates it (`inputSystem()` is the process-wide one);
// main thread only.
class InputSystem {
public:
    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // An event of the window layer: Input events (keys, mouse buttons,
    // motion, controller hot-plug) are read; FocusLost releases every key;
    // the rest is ignored.
    void handleEvent(const Event& event);

    // A key went down or up (repeats are not sent). Several physical keys may
    // share a code (both Shift keys): the code is down while any is.
    // Mouse buttons use their own codes (vk::kLeftButton ...).
    void keyEvent(uint32_t virtualKey, bool down);
    void releaseAllKeys();

    // The high bit of the original's asynchronous key state.
    bool keyDownAsync(uint32_t virtualKey) const;

    // Installs the SDL game-controller backend (needs the video services
    // started); stays with the current backend otherwise. Answers whether the
    // SDL backend is in place.
    bool useSystemPad();
    // Replaces the pad backend; null restores a disconnected scripted pad.
    void setPadBackend(std::unique_ptr<PadBackend> backend);
    PadBackend& pad() { return *pad_; }

private:
    std::array<uint8_t, 256> keyCounts_{};
    std::unique_ptr<PadBackend> pad_;
};

// The process-wide input system that the window layer's events feed.
InputSystem& inputSystem();

// The game's virtual-key codes of an SDL scancode (the USB usage number):
// up to two codes (the generic and the sided one for Shift, Control and Alt).
// Returns how many were written.
int virtualKeysForScancode(int scancode, uint32_t out[2]);

} // namespace platform
