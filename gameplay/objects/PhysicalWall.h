#pragma once
// An invisible wall whose body the scripts switch on and off (through the
// physics calls; its section's physics switch leaves it alone). A new game
// puts the body back as the level says. Owned by its section. Main thread
// only.

#include "gameplay/objects/WorldObject.h"

class PhysicalWall : public WorldObject {
public:
    // `enabled`: the body's state after a reset.
    PhysicalWall(bool enabled, bool physicsEnable)
        : WorldObject("physicalWall"), initialEnabled_(enabled), initialPhysics_(physicsEnable)
    {
    }

    void reset() override;
    void setPhysicsEnable(bool /*on*/) override { }

    bool getInitialEnabled() const { return initialEnabled_; }
    bool getInitialPhysics() const { return initialPhysics_; }

private:
    bool initialEnabled_;
    bool initialPhysics_;
};
