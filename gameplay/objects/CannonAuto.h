#pragma once
// The cannon that fires on its own after a while, at its fixed aim.

#include "gameplay/objects/Cannon.h"

class CannonAuto : public Cannon {
public:
    struct Settings {
        float initialYaw = 0.0f;
        float initialPitch = 0.0f;
        float duration = 0.5f; // seconds
        float force = 40.0f;
    };

    CannonAuto(const std::string& prefixedName, const Settings& settings)
        : Cannon("cannonAuto", prefixedName), settings_(settings)
    {
    }
    const Settings& getSettings() const { return settings_; }

private:
    Settings settings_;
};
