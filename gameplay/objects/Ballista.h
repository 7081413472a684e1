#pragma once
// A turret that aims at the girl within its range and fires projectiles
// cloned from a prototype. A state machine and a world object in one; the
// factory hands out its world-object part. Owned by its section. Main
// thread only.
//
// Still to come: aiming and firing; this keeps the level settings.

#include "gameplay/ai/FiniteStateMachine.h"
#include "gameplay/objects/WorldObject.h"

#include <string>

class Ballista : public FiniteStateMachine<Ballista>, public WorldObject {
public:
    struct Settings {
        float range = 100.0f;
        float rate = 1.0f;
        float speed = 1.0f;
        float fovMin = 40.0f;
        float fovMax = 60.0f;
        float minYaw = -3.5f;
        float maxYaw = 3.5f;
        float minPitch = 0.9f;
        float maxPitch = 1.9f;
        std::string projectile = "default";
    };

    explicit Ballista(const Settings& settings) : WorldObject("ballista"), settings_(settings) { }

    const char* getWorldObjectType() const override { return "Ballista"; }
    void init() override { WorldObject::init(); }
    void update(float dt) override { WorldObject::update(dt); }
    const Settings& getSettings() const { return settings_; }

private:
    Settings settings_;
};
