#pragma once
// Slow cloud puffs near the islands (template "nubesCercanas"); the level
// sections place and size them to their ambient-emitter records. Live
// emitters are owned by ParticleManager. Main thread only.
//
// Still to come: this holds only what the sections call; the kind's records,
// emission and update grow here.

#include "particles/InterfaceParticleEmitter.h"

class CloudsParticleEmitter : public InterfaceParticleEmitter {
public:
    // The spawn radius (radiusCircleEmitter) becomes r; its random spread is
    // scaled by r / the old radius (0 when the old radius was 0).
    virtual void setRadius(float r) = 0;
    // The factor on every particle's size.
    virtual void setSizeScale(float scale) = 0;
    // The particle speed (world units per second) and its random variation.
    virtual float getSpeed() const = 0;
    virtual float getSpeedError() const = 0;
    virtual void setSpeed(float speed) = 0;
};
