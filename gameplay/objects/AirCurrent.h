#pragma once
// A column of wind that pushes the girl up along its up axis while she
// glides inside it (a sensor body in group "air_current"), with its helix
// ribbons and dust. Owned by its section, or a prototype ("player_current",
// whose clone the girl's strike places). Off after loading until something
// activates it: its body is out of the physics world while it is off.
// Main thread only.
// A new game switches off and forgets the currents the level does not keep
// on. Its physics follows only its own switch.

#include "engine/util/MathHelpers.h"
#include "gameplay/objects/WorldObject.h"

#include <cstdint>
#include <optional>

class AirCurrent : public WorldObject {
public:
    struct Settings {
        Vector3 up; // the level matrix's up axis, its length the scale
        float force = 0.0f;
        float radius = 10.0f;
        float height = 10.0f;
        std::optional<Box> aabb; // none without the attribute
        bool enabled = true;     // kept on through a reset
        bool bridge = false;     // "type" is exactly "bridge"
    };

    // Emitter templates of init.
    static constexpr const char* kHelixEmitter = "helixparticulaBrisa";
    static constexpr const char* kRingsEmitter = "aros";
    static constexpr const char* kBridgeEmitter = "corrientePuente";
    static constexpr const char* kLinesEmitter = "liniasCorriente";
    static constexpr const char* kDustEmitter = "polvo";

    // Off: enabled is false until switchOn.
    explicit AirCurrent(const Settings& settings);

    const char* getWorldObjectType() const override { return "AirCurrent"; }
    int getEntityType() override { return 3; }
    void activate() override { switchOn(); }
    // The four emitters, then the body leaves the world; on at once only
    // when enabled.
    void init() override;
    // Ignored when it changes nothing or the current was never started.
    void setEnable(bool on) override;
    std::unique_ptr<WorldObject> clone() override;
    void setSoundName(const std::string& s) override;
    // Unless kept on: its sound stopped, off and never started.
    void reset() override;
    // The level's "aabb", or none.
    const Box* getBoundingBox() override { return settings_.aabb ? &*settings_.aabb : nullptr; }
    void setPhysicsEnable(bool /*on*/) override { }

    // On: its sound (once), its body queued into the world, its emitters
    // placed at its foot pointing up and started.
    void switchOn();
    // Off: emitters stopped, body out of the world; the sound plays on.
    void switchOff();

    // The push: the up axis (scaled as placed) times the level's force.
    const Vector3& getForce() const { return force_; }
    const Settings& getSettings() const { return settings_; }
    bool isStarted() const { return started_; }

private:
    Settings settings_;
    Vector3 force_;
    bool started_ = false;
};
