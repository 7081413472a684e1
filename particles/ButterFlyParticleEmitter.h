#pragma once
// Butterflies that wander on sine and cosine paths (template "butterFly"):
// each flies along a heading the emitter's two clocks keep turning, with a
// drift of its own. The clocks advance once for every live butterfly in an
// update, so a bigger swarm wanders faster. The level sections place them
// and give them a radius. Live emitters are owned by ParticleManager. Main
// thread only.

#include "particles/ParticleRecords.h"
#include "particles/PointParticleEmitter.h"

class ButterFlyParticleEmitter : public PointParticleEmitter<ButterFlyParticle> {
public:
    static constexpr float kWanderSpeed = 2.7f;
    static constexpr float kWanderAmplitude = 0.05f;
    static constexpr float kWanderTurn = 0.2f;

    explicit ButterFlyParticleEmitter(unsigned numParticles = 0, InterfaceParticleType* type = nullptr)
        : PointParticleEmitter(numParticles, type)
    {
    }
    ButterFlyParticleEmitter(unsigned numParticles, const std::string& typeName)
        : PointParticleEmitter(numParticles, typeName)
    {
    }

    void update(float dt) override;
    std::unique_ptr<InterfaceParticleEmitter> clone() const override { return cloneKind<ButterFlyParticleEmitter>(); }
    void start() override { startBursts(); }

    // The spawn radius (radiusCircleEmitter) becomes r; its random spread is
    // scaled by r / the old radius (0 when the old radius was 0).
    virtual void setRadius(float r) { setRadiusOf(r); }

    float getClock1() const { return clock1_; }
    float getClock2() const { return clock2_; }

protected:
    GradientKind atZeroSource() const override { return GradientKind::InitColor; }
    void emitParticle(ButterFlyParticle& p) override;

    float clock1_ = 0.0f;
    float clock2_ = 0.0f;
};
