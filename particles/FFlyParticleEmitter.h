#pragma once
// Fireflies (template "fFly"): each born with a size it keeps and a start
// colour of its own, drifting under a force of its own. Born in a cube, a
// firefly lies between the emitter's position and the cube's far corner.
// The level sections place them and give them a radius. Live emitters are
// owned by ParticleManager. Main thread only.

#include "particles/ParticleRecords.h"
#include "particles/PointParticleEmitter.h"

class FFlyParticleEmitter : public PointParticleEmitter<FFlyParticle> {
public:
    explicit FFlyParticleEmitter(unsigned numParticles = 0, InterfaceParticleType* type = nullptr)
        : PointParticleEmitter(numParticles, type)
    {
    }
    FFlyParticleEmitter(unsigned numParticles, const std::string& typeName)
        : PointParticleEmitter(numParticles, typeName)
    {
    }

    void update(float dt) override;
    std::unique_ptr<InterfaceParticleEmitter> clone() const override { return cloneKind<FFlyParticleEmitter>(); }
    void start() override { startBursts(); }
    // Fireflies keep their birth size: a size gradient is dropped.
    void setGradient(GradientKind kind, std::vector<ControlPoint> points) override
    {
        if (kind != GradientKind::Size)
            PointParticleEmitter::setGradient(kind, std::move(points));
    }

    // The spawn radius (radiusCircleEmitter) becomes r; its random spread is
    // scaled by r / the old radius (0 when the old radius was 0).
    virtual void setRadius(float r) { setRadiusOf(r); }

protected:
    GradientKind atZeroSource() const override { return GradientKind::InitColor; }
    void emitParticle(FFlyParticle& p) override;
};
