#pragma once
// Storm clouds: three cloud emitters around the object. Owned by its
// section. Main thread only.
//
// Still to come: the emitters.

#include "gameplay/objects/WorldObject.h"

class BlackClouds : public WorldObject {
public:
    BlackClouds() : WorldObject("INVALID") { }
};
