#pragma once
// Particles that circle on a helix round an axis moving along the
// emitter's direction: the air currents' spiralling lines and dust. Each
// particle keeps its own radius, angle and angular speed; the axis speeds up
// under the particle's force, or brakes along the direction. At the end of
// its life the emitter goes still: its particles stay where they are, and
// keep their records, until it is removed. Templates come from the emitter
// template files, live emitters are clones owned by ParticleManager. Main
// thread only.

#include "particles/ParticleRecords.h"
#include "particles/PointParticleEmitter.h"

class HelicalParticleEmitter : public PointParticleEmitter<HelicalParticle> {
public:
    explicit HelicalParticleEmitter(unsigned numParticles = 0, InterfaceParticleType* type = nullptr)
        : PointParticleEmitter(numParticles, type)
    {
    }
    HelicalParticleEmitter(unsigned numParticles, const std::string& typeName)
        : PointParticleEmitter(numParticles, typeName)
    {
    }

    void update(float dt) override;
    std::unique_ptr<InterfaceParticleEmitter> clone() const override { return cloneKind<HelicalParticleEmitter>(); }
    void start() override;
    // With followEmitter the particles move with the emitter.
    void setPosition(const Vector3& p) override;

    // What an air current fits its helical emitters with: the emitter life
    // (-1 endless), the particle life, the particle speed and the helix
    // radius.
    void setLive(float seconds) { settings_.live = seconds; }
    void setLiveParticle(float seconds) { settings_.liveParticle.value = seconds; }
    float getSpeed() const { return settings_.speed.value; }
    void setRadiusValue(float r) { settings_.radiusCircleEmitter.value = r; }

    float getAge() const { return age_; }

protected:
    void emitParticle(HelicalParticle& p) override;
    // The turn from the circle's plane to the axis along the direction,
    // worked out again only when the direction changes.
    const Matrix& axisTurn();

    float age_ = 0.0f;

private:
    Vector3 turnDirection_; // the direction axisTurn_ was worked out for
    Matrix axisTurn_;
    bool turnKnown_ = false;
};
