#pragma once
// A point light of a map section, scriptable like any level object. Owned
// by its section, which updates it every step, initialises it after loading
// and starts or stops its emitters as the current section moves (a plain
// light has none). Main thread only.
//
// Still to come: this holds only what the sections call; the light's
// colour, radii and intensity keys, and the light emitter with its halo
// emitters, grow here with the renderer's lights.

#include "gameplay/objects/InterfaceWorldObject.h"

class Light : public InterfaceWorldObject {
public:
    // dt in seconds.
    virtual void update(float dt) { (void)dt; }
    virtual void startEmitters() {}
    virtual void stopEmitters() {}
};
