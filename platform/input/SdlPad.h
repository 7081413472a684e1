#pragma once

#include "platform/input/PadState.h"

#include <SDL.h>

namespace platform {

// Pad backend over SDL's game-controller layer: the first controller that is
// attached fills slot 0, presented in the original pad layout (button bits,
// +Y up sticks, 0..255 triggers). Hot-plug arrives as SDL events. Owned by
// the InputSystem; main thread only.
class SdlPad : public PadBackend {
public:
    SdlPad();
    ~SdlPad() override;

    bool getState(uint32_t userIndex, PadState& out) override;
    void setVibration(uint32_t userIndex, uint16_t left, uint16_t right) override;

    void handleEvent(const SDL_Event& event);

private:
    void openFirst();
    void close();

    SDL_GameController* controller_ = nullptr;
    SDL_JoystickID instance_ = -1;
    bool subsystemStarted_ = false;
    uint32_t packet_ = 0;
    PadState last_;
};

} // namespace platform
