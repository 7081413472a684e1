#pragma once
// Bird flocks (templates whose names contain "pajaros"): birds born into a
// cone round the emitter's direction that fly on at their speed, flapping
// through their atlas images. Moving the emitter moves the flock. The level
// sections place them, give them a radius and a direction. Live emitters
// are owned by ParticleManager. Main thread only.

#include "particles/ParticleRecords.h"
#include "particles/PointParticleEmitter.h"

class BirdsParticleEmitter : public PointParticleEmitter<BirdsParticle> {
public:
    explicit BirdsParticleEmitter(unsigned numParticles = 0, InterfaceParticleType* type = nullptr)
        : PointParticleEmitter(numParticles, type)
    {
    }
    BirdsParticleEmitter(unsigned numParticles, const std::string& typeName)
        : PointParticleEmitter(numParticles, typeName)
    {
    }

    void update(float dt) override;
    std::unique_ptr<InterfaceParticleEmitter> clone() const override { return cloneKind<BirdsParticleEmitter>(); }
    void start() override { startBursts(); }
    // The birds move with the emitter.
    void setPosition(const Vector3& p) override;

    // The spawn radius (radiusCircleEmitter) becomes r; its random spread is
    // scaled by r / the old radius (0 when the old radius was 0).
    virtual void setRadius(float r) { setRadiusOf(r); }

protected:
    GradientKind atZeroSource() const override { return GradientKind::InitColor; }
    void emitParticle(BirdsParticle& p) override;
};
