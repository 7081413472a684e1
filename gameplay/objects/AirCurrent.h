#pragma once
// A column of wind that pushes the girl up along its up axis while she
// glides inside it (a sensor body in group "air_current"), with its helix
// ribbons and dust. Owned by its section, or a prototype ("player_current").
// Main thread only.
//
// Still to come: switching on and off, the push and the emitters; this
// keeps the level settings.

#include "engine/util/MathHelpers.h"
#include "gameplay/objects/WorldObject.h"

#include <optional>

class AirCurrent : public WorldObject {
public:
    struct Settings {
        Vector3 up; // the level matrix's up axis, its length the scale
        float force = 0.0f;
        float radius = 10.0f;
        float height = 10.0f;
        std::optional<Box> aabb; // none without the attribute
        bool enabled = true;
        bool bridge = false; // "type" is exactly "bridge"
    };

    explicit AirCurrent(const Settings& settings) : WorldObject("air_current"), settings_(settings) { }
    const Settings& getSettings() const { return settings_; }

private:
    Settings settings_;
};
