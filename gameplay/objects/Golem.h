#pragma once
// The stone golem's world object; the level's one is the prototype of the
// golem bot, which is its clone. Main thread only.
//
// Still to come: its body parts and chains.

#include "gameplay/objects/WorldObject.h"

class Golem : public WorldObject {
public:
    Golem() : WorldObject("enemySpawn") { }
};
