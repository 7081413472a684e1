#pragma once
// The trail of a moving owner: the girl's two gliding trails (template
// "threadParticlesparticulaEstelaPlaneo", 200 records each). Every update
// it writes ten points along the owner's last move into its ring of
// records, hung off the owner's right and front axes, and fades every point
// a little; stopped, the trail fades out in about a hundred updates and the
// emitter goes still, keeping its block. The owner creates it with its
// block, sets its offsets and moves it. Live emitters are owned by
// ParticleManager. Main thread only.

#include "particles/ParticleEmitter.h"
#include "particles/ParticleRecords.h"

#include <string>

class ThreadParticleEmitter : public ParticleEmitter<ThreadParticle> {
public:
    static constexpr int kPointsPerUpdate = 10;
    static constexpr float kWidth = 0.1f;
    static constexpr float kWidthFade = 0.005f; // per update, not per second
    static constexpr float kAlphaFade = 0.01f;  // per update, not per second

    ThreadParticleEmitter(unsigned numParticles, const std::string& typeName) : ParticleEmitter(numParticles, typeName)
    {
    }
    explicit ThreadParticleEmitter(unsigned numParticles = 0, InterfaceParticleType* type = nullptr)
        : ParticleEmitter(numParticles, type)
    {
    }

    void update(float dt) override;
    std::unique_ptr<InterfaceParticleEmitter> clone() const override;
    // A new block starts its ring at its first record, with no trail in it.
    unsigned allocateParticles(unsigned n) override;
    void computeNumParticles() override { }
    // With a block: running.
    void start() override;
    // The trail fades out.
    void stop() override { stopped_ = true; }
    void setPosition(const Vector3& p) override
    {
        previousPosition_ = position_;
        position_ = p;
    }
    Vector3 getPosition() const override { return position_; }
    void setDirection(const Vector3&) override { }

    // Where the trail hangs: along the owner's right and front axes, in the
    // horizontal plane.
    void setOffsets(float side, float front)
    {
        sideOffset_ = side;
        frontOffset_ = front;
    }

    bool isStopped() const { return stopped_; }
    unsigned getNextSlot() const { return nextSlot_; }

private:
    Vector3 position_;
    Vector3 previousPosition_;
    float sideOffset_ = 0.0f;
    float frontOffset_ = 0.0f;
    unsigned nextSlot_ = 0;
    bool stopped_ = false;
};
