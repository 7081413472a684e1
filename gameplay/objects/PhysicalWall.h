#pragma once
// A wall whose body scripts switch on and off. Owned by its section. Main
// thread only.
//
// Still to come: its reset; this keeps the level settings.

#include "gameplay/objects/WorldObject.h"

class PhysicalWall : public WorldObject {
public:
    // `enabled`: the body's state after a reset.
    PhysicalWall(bool enabled, bool physicsEnable)
        : WorldObject("physicalWall"), initialEnabled_(enabled), initialPhysics_(physicsEnable)
    {
    }
    bool getInitialEnabled() const { return initialEnabled_; }
    bool getInitialPhysics() const { return initialPhysics_; }

private:
    bool initialEnabled_;
    bool initialPhysics_;
};
