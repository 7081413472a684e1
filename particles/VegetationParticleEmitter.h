#pragma once
// Static plants scattered on the islands around the points the level
// sections list as "vegetation" ambient emitters: one emitter per template
// and section, sized for all its records, into which each record scatters
// its own plants. Live emitters are owned by ParticleManager. Main thread
// only.
//
// Still to come: this holds only what the sections call; the instance array,
// the ground and sun rays and the pool copy grow here.

#include "particles/InterfaceParticleEmitter.h"

class VegetationParticleEmitter : public InterfaceParticleEmitter {
public:
    // Prepares the plant instances for the emitter's particle count.
    virtual void createInstances() = 0;
    // Places `count` plants on the ground within `radius` of `centre`, with
    // atlas images from `imageId` to `lastImageId` (-1: the type's default).
    virtual void scatter(int count, const Vector3& centre, float radius, float scale, int imageId, int lastImageId) = 0;
};
