#pragma once
// Slow cloud puffs near the islands (template "nubesCercanas"): born along
// the emitter's direction, without a cone, each with a start colour of its
// own, drifting and turning slowly. The level sections place them and size
// them to their ambient-emitter records. Live emitters are owned by
// ParticleManager. Main thread only.

#include "particles/ParticleRecords.h"
#include "particles/PointParticleEmitter.h"

class CloudsParticleEmitter : public PointParticleEmitter<CloudsParticle> {
public:
    explicit CloudsParticleEmitter(unsigned numParticles = 0, InterfaceParticleType* type = nullptr)
        : PointParticleEmitter(numParticles, type)
    {
    }
    CloudsParticleEmitter(unsigned numParticles, const std::string& typeName)
        : PointParticleEmitter(numParticles, typeName)
    {
    }

    void update(float dt) override;
    std::unique_ptr<InterfaceParticleEmitter> clone() const override { return cloneKind<CloudsParticleEmitter>(); }
    void start() override { startBursts(); }

    // The spawn radius (radiusCircleEmitter) becomes r; its random spread is
    // scaled by r / the old radius (0 when the old radius was 0).
    virtual void setRadius(float r) { setRadiusOf(r); }
    // The factor on every particle's size.
    virtual void setSizeScale(float scale) { sizeScale_ = scale; }
    // The particle speed (world units per second) and its random variation.
    virtual float getSpeed() const { return settings_.speed.value; }
    virtual float getSpeedError() const { return settings_.speed.error; }
    virtual void setSpeed(float speed) { settings_.speed.value = speed; }

    float getSizeScale() const { return sizeScale_; }

protected:
    void emitParticle(CloudsParticle& p) override;

    float sizeScale_ = 1.0f;
};
