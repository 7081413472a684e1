#pragma once
// The cannon the player aims by hand: once the barrel is in position the
// look input turns it within its yaw and pitch limits (a step that would
// leave them is dropped whole), seen through the cannon camera behind the
// muzzle, with an aim sound now and then; the fire key shoots. Owned by its
// section. Main thread only.

#include "gameplay/objects/Cannon.h"

class CannonManual : public Cannon {
public:
    static constexpr float kEntryPitch = 0.9f;  // radians, whatever the limits
    static constexpr float kLookDivisor = 3.0f; // look delta over this, per second
    static constexpr int kAimSounds = 3;
    static constexpr const char* kAimSoundPrefix = ".\\data\\sounds\\canonAim";
    static constexpr const char* kAimSoundSuffix = ".wav";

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
        : Cannon("cannonManual", prefixedName, settings.initialYaw, settings.initialPitch, settings.force),
          settings_(settings)
    {
    }
    const Settings& getSettings() const { return settings_; }

    const char* getCannonType() const override { return "MANUAL"; }
    void update(float dt) override;
    // The ready sound, then ready.
    void setReady(bool on) override;
    // The cannon camera hands over to the gliding orbit camera, then the
    // shot, then the barrel view ends.
    Vector3 shoot() override;

protected:
    // The cannon camera on; the barrel at the entry pitch.
    void onEnter() override;

private:
    Settings settings_;
    int lastAimSound_ = kAimSounds; // the number of the aim sound played last
};
