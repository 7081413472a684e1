#pragma once
// The ray above an altar, whose glow rises when the altar is activated.
// Owned by its section. Main thread only.
//
// Still to come: the glow.

#include "gameplay/objects/WorldObject.h"

class AltarRay : public WorldObject {
public:
    AltarRay() : WorldObject("altarRay") { }
};
