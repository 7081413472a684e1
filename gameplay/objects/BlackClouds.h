#pragma once
// Storm clouds: three cloud emitters ("nubarrones", "nubarrones2",
// "nubarrones3") 30 units below, at and 30 units above the object, started
// at once; switching the object starts or stops them. The particle
// registry keeps them (they are not the object's). Owned by its section.
// Main thread only.

#include "gameplay/objects/WorldObject.h"

#include <vector>

class InterfaceParticleEmitter;

class BlackClouds : public WorldObject {
public:
    BlackClouds() : WorldObject("INVALID") { }

    void init() override;
    void setEnable(bool on) override;

    // The emitters still live.
    std::vector<InterfaceParticleEmitter*> getEmitters() const;

private:
    std::vector<InterfaceParticleEmitter*> emitters_; // the particle registry's
};
