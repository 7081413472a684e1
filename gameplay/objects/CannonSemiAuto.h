#pragma once
// The cannon that fires at its fixed aim when the player asks: the cannon
// camera is placed once behind the muzzle when she enters. It never hides
// or disables itself. Owned by its section. Main thread only.

#include "gameplay/objects/Cannon.h"

class CannonSemiAuto : public Cannon {
public:
    struct Settings {
        float initialYaw = 0.0f;
        float initialPitch = 0.0f;
        float force = 40.0f;
    };

    CannonSemiAuto(const std::string& prefixedName, const Settings& settings)
        : Cannon("cannonSemiAuto", prefixedName, settings.initialYaw, settings.initialPitch, settings.force),
          settings_(settings)
    {
    }
    const Settings& getSettings() const { return settings_; }

    const char* getCannonType() const override { return "SEMIAUTO"; }
    // The object's update (nothing while disabled), then the barrel turn.
    void update(float dt) override;
    // The cannon camera off, the shot, the barrel view ends.
    Vector3 shoot() override;

protected:
    void onEnter() override;

private:
    Settings settings_;
};
