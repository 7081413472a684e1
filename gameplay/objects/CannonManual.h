#pragma once
// The cannon the player aims by hand within its yaw and pitch limits.

#include "gameplay/objects/Cannon.h"

class CannonManual : public Cannon {
public:
    struct Settings {
        float initialPitch = 1.0f;
        float initialYaw = 0.0f;
        float maxPitch = 1.0f;
        float minPitch = 0.0f;
        float maxYaw = 1.0f;
        float minYaw = 0.0f;
        float force = 40.0f;
    };

    CannonManual(const std::string& prefixedName, const Settings& settings)
        : Cannon("cannonManual", prefixedName), settings_(settings)
    {
    }
    const Settings& getSettings() const { return settings_; }

private:
    Settings settings_;
};
