#pragma once
// Butterflies that wander on sine and cosine paths (template "butterFly");
// the level sections place them and give them a radius.
// Live emitters are owned by ParticleManager. Main thread only.
//
// Still to come: this holds only what the sections call; the kind's records,
// emission and update grow here.

#include "particles/InterfaceParticleEmitter.h"

class ButterFlyParticleEmitter : public InterfaceParticleEmitter {
public:
    // The spawn radius (radiusCircleEmitter) becomes r; its random spread is
    // scaled by r / the old radius (0 when the old radius was 0).
    virtual void setRadius(float r) = 0;
};
