#pragma once
// Bird flocks (templates whose names contain "pajaros"); the level sections place
// them, give them a radius and a direction. Moving the emitter moves the flock.
// Live emitters are owned by ParticleManager. Main thread only.
//
// Still to come: this holds only what the sections call; the kind's records,
// emission and update grow here.

#include "particles/InterfaceParticleEmitter.h"

class BirdsParticleEmitter : public InterfaceParticleEmitter {
public:
    // The spawn radius (radiusCircleEmitter) becomes r; its random spread is
    // scaled by r / the old radius (0 when the old radius was 0).
    virtual void setRadius(float r) = 0;
};
