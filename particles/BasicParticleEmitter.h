#pragma once
// The general-purpose emitter: smoke, sparks, dust, halos, the cannon and
// projectile effects, the trails of level objects. Every emissionRate
// seconds it fires a burst of particles from a point, a horizontal ring or a
// cube into a cone round its direction; each update moves them under their
// force, turns them, steps their atlas image and takes their colour,
// opacity and size from the gradients over their lives. The Infinity kind
// emits all its particles at start and lets them live for ever, their life
// clocks wrapping. Templates come from the emitter template files, live
// emitters are clones owned by ParticleManager. Main thread only.

#include "particles/ParticleRecords.h"
#include "particles/PointParticleEmitter.h"

class BasicParticleEmitter : public PointParticleEmitter<BasicParticle> {
public:
    explicit BasicParticleEmitter(unsigned numParticles = 0, InterfaceParticleType* type = nullptr)
        : PointParticleEmitter(numParticles, type)
    {
    }
    BasicParticleEmitter(unsigned numParticles, const std::string& typeName)
        : PointParticleEmitter(numParticles, typeName)
    {
    }

    void update(float dt) override;
    std::unique_ptr<InterfaceParticleEmitter> clone() const override { return cloneKind<BasicParticleEmitter>(); }
    void start() override;
    // With followEmitter the particles move with the emitter.
    void setPosition(const Vector3& p) override;

    // Seconds of life of the emitter (-1 endless), of its particles, and
    // the particle speed: what an air current fits its emitters with.
    void setLive(float seconds) { settings_.live = seconds; }
    void setLiveParticle(float seconds) { settings_.liveParticle.value = seconds; }
    float getSpeed() const { return settings_.speed.value; }
    // What a light fits its halo emitters with.
    void setSizeFactor(float factor) { sizeFactor_ = factor; }
    void setColorTint(float r, float g, float b) { colorTint_ = {r, g, b}; }

    float getAge() const { return age_; }

protected:
    void emitParticle(BasicParticle& p) override;
    // Every live particle of the block, one step (a wrapping emitter's
    // particles never die); how many were live at the start of the step.
    unsigned updateRecords(float dt, bool wrapLife);

    float age_ = 0.0f;
    float sizeScale_ = 1.0f;
    float sizeFactor_ = 1.0f;
    Vector3 colorTint_{1, 1, 1};
};

class BasicParticleEmitterInfinity : public BasicParticleEmitter {
public:
    using BasicParticleEmitter::BasicParticleEmitter;

    void update(float dt) override;
    std::unique_ptr<InterfaceParticleEmitter> clone() const override
    {
        return cloneKind<BasicParticleEmitterInfinity>();
    }
    // Every particle at once.
    void start() override;
    // At once: inactive, the block given back, the particles gone.
    void stop() override;
};
