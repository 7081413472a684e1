#pragma once
// The cannon that fires on its own at its fixed aim, once "duration"
// seconds of occupancy have passed and the barrel is in position; every
// entry restarts the count. Owned by its section. Main thread only.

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
        : Cannon("cannonAuto", prefixedName, settings.initialYaw, settings.initialPitch, settings.force),
          settings_(settings)
    {
    }
    const Settings& getSettings() const { return settings_; }

    const char* getCannonType() const override { return "AUTO"; }
    bool canShoot() const override { return Cannon::canShoot() && timeUp_; }
    void update(float dt) override;
    // The level's zone camera hands over to the gliding camera, the shot,
    // then the orbit camera is forced.
    Vector3 shoot() override;

    float getTimer() const { return timer_; }
    bool isTimeUp() const { return timeUp_; }

protected:
    void onEnter() override;

private:
    Settings settings_;
    float timer_ = 0.0f; // seconds of occupancy
    bool timeUp_ = false;
};
