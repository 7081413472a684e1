#pragma once
// A rock that spins slowly about a random axis. Updated by its section
// (the level must say staticObject="0"). Owned by its section. Main thread
// only.
//
// Still to come: the axis, the speed and the spin.

#include "gameplay/objects/WorldObject.h"

class Asteroid : public WorldObject {
public:
    Asteroid() : WorldObject("asteroid") { }
};
