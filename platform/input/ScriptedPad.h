#pragma once

#include "platform/input/PadState.h"

#include <vector>

namespace platform {

// Null pad backend: a pad whose presence and reading the test scripts, and
// which records every vibration request. Owned by the InputSystem it is
// installed in; main thread only.
class ScriptedPad : public PadBackend {
public:
    struct Vibration {
        uint16_t left;
        uint16_t right;
    };

    bool getState(uint32_t userIndex, PadState& out) override;
    void setVibration(uint32_t userIndex, uint16_t left, uint16_t right) override;

    void setConnected(bool connected) { connected_ = connected; }
    bool connected() const { return connected_; }
    // The reading returned while connected (packet number bumped on every set).
    void setState(const PadState& state);
    PadState& state() { return state_; }

    const std::vector<Vibration>& vibrations() const { return vibrations_; }
    void clearVibrations() { vibrations_.clear(); }

private:
    bool connected_ = false;
    PadState state_;
    std::vector<Vibration> vibrations_;
};

} // namespace platform
