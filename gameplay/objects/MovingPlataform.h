#pragma once
// A platform that a cinematic or a script moves, carrying what stands on it
// (body in group "movingPlatform"). Owned by its section. Main thread only.
//
// Still to come: carrying.

#include "gameplay/objects/WorldObject.h"

class MovingPlataform : public WorldObject {
public:
    MovingPlataform() : WorldObject("movingPlatform") { }
};
