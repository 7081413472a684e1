#pragma once
// A barrel the girl runs on to turn a mill (its father). Owned by its
// section. Main thread only.
//
// Still to come: the rolling and the hand-over to the mill; this keeps the
// level settings.

#include "gameplay/objects/WorldObject.h"

#include <string>

class BarrelSwitch : public WorldObject {
public:
    struct Settings {
        std::string father = "ERROR";
        float maxRotationRun = -1.0f;
        float maxRotationSprint = -1.0f;
        float brakeVelocity = -1.0f;
        float maxVel = -1.0f;
        int brakeCooldownTime = -1; // milliseconds
    };

    BarrelSwitch(const std::string& type, const Settings& settings) : WorldObject(type), settings_(settings) { }
    const Settings& getSettings() const { return settings_; }

private:
    Settings settings_;
};
