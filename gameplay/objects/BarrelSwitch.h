#pragma once
// A barrel the girl runs on to turn a mill (its father, found by the
// barrel's own name prefix and "father"): her speed drives its spin, by her
// run or sprint limits and her facing along world Z (square to Z she is
// pushed back instead), the spin brakes a while after she stops driving,
// and the barrel turns about its up axis while the mill's rotor rolls with
// it. Activated, it hands the turning to the mill; a new game stops both
// and tells the level script ("deActivate_<mill>()"). Owned by its section.
// Main thread only.

#include "engine/util/ScriptHandle.h"
#include "gameplay/objects/WorldObject.h"

#include <cstdint>
#include <string>

class Mill;
class PlayerController;

class BarrelSwitch : public WorldObject {
public:
    struct Settings {
        std::string father = "ERROR";
        float maxRotationRun = -1.0f;    // degrees per update
        float maxRotationSprint = -1.0f; // degrees per update
        float brakeVelocity = -1.0f;     // degrees per update
        float maxVel = -1.0f;            // drive factor
        int brakeCooldownTime = -1;      // milliseconds (-1: never)
    };

    BarrelSwitch(const std::string& type, const Settings& settings);

    void init() override;
    void update(float dt) override;
    void activate() override;
    bool canActivate() const override { return true; }
    void reset() override;

    // The girl steps on: she drives it from now on, by her configured run
    // and sprint speeds.
    void onPlayerContact(PlayerController* rider);

    const Settings& getSettings() const { return settings_; }
    float getSpin() const { return spin_; }
    bool isSettled() const { return settled_; }
    Mill* getFather() const;
    WorldObject* getRotor() const;

private:
    Settings settings_;
    PlayerController* rider_ = nullptr; // the world's; not owned
    ScriptHandle rotor_;
    ScriptHandle father_;
    float sprintSpeed_ = 0.0f;
    float runSpeed_ = 0.0f;
    float spin_ = 0.0f; // degrees per update
    uint32_t brakeDelay_;
    uint32_t restStart_ = 0; // 0: none
    float speedRatio_ = 0.0f;
    bool settled_ = true;
};
