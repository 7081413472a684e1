#pragma once
// The girl's world object (the level object named "chica"). Her controller
// drives it; the world answers to her name. Main thread only.
//
// Still to come: the glove bones and the glide trails.

#include "gameplay/objects/Player.h"

class Dorvik : public Player {
public:
    Dorvik() : Player("playerSpawn") { }
};
