#pragma once
// A floating light the girl collects for a speed boost. It bobs where the
// level put it until she touches it; then it flies to her, faster every
// step and fading, and on reaching her it vanishes, adds its boost to hers
// and plays its chime. After its respawn time it reappears at its level
// place and brightens back in. Its light follows it. A state machine and a
// world object in one; the factory hands out its world-object part. Owned
// by its section; its light by the section's light list. Main thread only.
//
// The pursuit speed grows every pursuit step and is never reset, so with a
// large growth a wisp caught often can end up overshooting the girl each
// step and never reaching her again.

#include "gameplay/ai/FiniteStateMachine.h"
#include "gameplay/objects/WorldObject.h"

class CarriedLight;
class Controller;

class Wisp : public FiniteStateMachine<Wisp>, public WorldObject {
public:
    struct Settings {
        float accelerationBoost = 7.8f;
        int respawnTime = 1000; // milliseconds
        float maxAccelerationBoost = 100000.0f;
    };

    static constexpr float kBobAmplitude = 0.05f; // units per step, times cos(phase * frequency)
    static constexpr float kPursuitFade = 0.05f;  // fade lost per pursuit step
    static constexpr float kFadeInStep = 0.005f;  // fade gained per step back (200 steps)
    static constexpr float kMaxPhase = 8.0f;      // the start phase is drawn in [0, kMaxPhase]
    static constexpr float kMinFrequency = 1.0f;  // the bobbing frequency is drawn in this range
    static constexpr float kMaxFrequency = 4.0f;
    static constexpr const char* kCatchSound = ".\\data\\sounds\\wisp.wav";

    // Reads "inertiaFactor", "inertiaFactorDelta" and "distanceToDisappear"
    // of the configuration's "wisp" section, then draws its phase and its
    // frequency (in that order) from the shared generator. `light` may be
    // null; `spawnMatrix` is where it reappears (world space).
    Wisp(const Settings& settings, CarriedLight* light, const Matrix& spawnMatrix);

    // The object's init, then the render record takes the fade.
    void init() override;
    // The current state's step, then the light follows. It steps whether or
    // not it is enabled.
    void update(float dt) override;

    const Settings& getSettings() const { return settings_; }
    CarriedLight* getLight() const { return light_; }
    // The controller it flies to (the girl's, when she touches it).
    void setTarget(Controller* target) { target_ = target; }
    Controller* getTargetController() const { return target_; }
    const Matrix& getSpawnMatrix() const { return spawnMatrix_; }

    float getInertiaFactor() const { return inertiaFactor_; } // units per pursuit step
    float getInertiaFactorDelta() const { return inertiaFactorDelta_; }
    float getDistanceToDisappear() const { return distanceToDisappear_; }
    float getRespawnTime() const { return respawnTime_; } // seconds
    float getHideTimer() const { return hideTimer_; }     // seconds
    float getFade() const { return fade_; }
    float getPhase() const { return phase_; }
    float getFrequency() const { return frequency_; }

private:
    void idle(float dt);
    void hide(float dt);
    void fadeIn(float dt);
    // Writes the fade into the render record, when there is one.
    void showFade();

    Settings settings_;
    Controller* target_ = nullptr; // the girl's controller; not owned
    float inertiaFactor_;
    float inertiaFactorDelta_;
    float distanceToDisappear_;
    float respawnTime_; // seconds
    float hideTimer_ = 0.0f;
    float fade_ = 1.0f;
    float phase_;
    float frequency_;
    Matrix spawnMatrix_;
    CarriedLight* light_; // the section's; not owned
};
