#pragma once
// A floating light the girl collects for a speed boost; it hides, fades in
// again at its level place and carries a light of its own. A state machine
// and a world object in one; the factory hands out its world-object part.
// Owned by its section; its light by the section's light list. Main thread
// only.
//
// Still to come: the states, the boost and the fade; this keeps the level
// settings, the light and the place it reappears at.

#include "gameplay/ai/FiniteStateMachine.h"
#include "gameplay/objects/WorldObject.h"

class Controller;
class LightEmitter;

class Wisp : public FiniteStateMachine<Wisp>, public WorldObject {
public:
    struct Settings {
        float accelerationBoost = 7.8f;
        int respawnTime = 1000; // milliseconds
        float maxAccelerationBoost = 100000.0f;
    };

    Wisp(const Settings& settings, LightEmitter* light, const Matrix& spawnMatrix)
        : WorldObject("wisp"), settings_(settings), light_(light), spawnMatrix_(spawnMatrix)
    {
        enabled = false; // the factory applies the level's flag
    }

    void init() override { WorldObject::init(); }
    void update(float dt) override { WorldObject::update(dt); }

    const Settings& getSettings() const { return settings_; }
    LightEmitter* getLight() const { return light_; }
    // The controller it flies to (the girl's, when she touches it).
    void setTarget(Controller* target) { target_ = target; }
    Controller* getTargetController() const { return target_; }
    const Matrix& getSpawnMatrix() const { return spawnMatrix_; }

private:
    Settings settings_;
    LightEmitter* light_;          // not owned
    Controller* target_ = nullptr; // not owned
    Matrix spawnMatrix_;
};
