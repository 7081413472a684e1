/*
 * Stands in for a real emitter and writes starts, stops, deaths and the last particle count into a
 * log owned by the test, so the numbers can still be read after the emitter is gone.
 */
#pragma once
// A recording particle emitter for the world-object tests: counts what the
// registry and the objects do to it, and how many instances die.

#include "particles/InterfaceParticleEmitter.h"

struct FakeEmitterLog {
    int starts = 0;
    int stops = 0;
    int destroyed = 0;
    unsigned lastCount = 0;
};

class FakeEmitter : public InterfaceParticleEmitter {
public:
    explicit FakeEmitter(FakeEmitterLog* log) : log_(log) { }
    ~FakeEmitter() override { ++log_->destroyed; }

    void update(float) override { }
    // The clone shares the log, so template and clones add up in one place and the log must
    // outlive them all. The position is not copied.
    std::unique_ptr<InterfaceParticleEmitter> clone() const override { return std::make_unique<FakeEmitter>(log_); }
    void setNumParticles(unsigned n) override { log_->lastCount = n; }
    unsigned allocateParticles(unsigned n) override { return n; }
    void computeNumParticles() override { }
    void releaseParticles() override { }
    void start() override
    {
        ++log_->starts;
        active = true;
    }
    void stop() override { ++log_->stops; }
    void setPosition(const Vector3& p) override { position_ = p; }
    Vector3 getPosition() const override { return position_; }
    void setDirection(const Vector3&) override { }
    void setParticleType(InterfaceParticleType*, bool) override { }

private:
    FakeEmitterLog* log_;
    Vector3 position_;
};
