#pragma once
// The cannon that fires at its fixed aim when the player asks.

#include "gameplay/objects/Cannon.h"

class CannonSemiAuto : public Cannon {
public:
    struct Settings {
        float initialYaw = 0.0f;
        float initialPitch = 0.0f;
        float force = 40.0f;
    };

    CannonSemiAuto(const std::string& prefixedName, const Settings& settings)
        : Cannon("cannonSemiAuto", prefixedName), settings_(settings)
    {
    }
    const Settings& getSettings() const { return settings_; }

private:
    Settings settings_;
};
