#pragma once
// Ribbons meant to run along free level splines whose names begin with
// "Breeze", recycled when they end. As the game has them they never run:
// the emitter waits for a free slot of records that nothing ever frees, so
// it looks for a free "Breeze" spline each update and shows nothing. Live
// emitters are owned by ParticleManager. Main thread only.

#include "particles/ParticleEmitter.h"
#include "particles/ParticleRecords.h"

#include <string>
#include <vector>

class BreezeParticleEmitter : public ParticleEmitter<BreezeParticle> {
public:
    static constexpr const char* kSplinePrefix = "Breeze";

    BreezeParticleEmitter(unsigned numParticles, const std::string& typeName);
    explicit BreezeParticleEmitter(unsigned numParticles = 0, InterfaceParticleType* type = nullptr);

    void update(float dt) override;
    std::unique_ptr<InterfaceParticleEmitter> clone() const override;
    void computeNumParticles() override { }
    // Running once it holds a block.
    void start() override;
    // With a block: still, every record cleared, every slot free.
    void stop() override;
    void setPosition(const Vector3&) override { }
    Vector3 getPosition() const override { return Vector3(); }
    void setDirection(const Vector3&) override { }

    int getBreezeNumber() const { return breezeNumber_; }

private:
    int breezeNumber_ = 1;    // ribbons meant to run at once
    int pointsPerRibbon_ = 0; // records of a slot
    float speedCentre_;
    float speedSpread_;
    float fadeRate_ = 0.3f;
    int ribbons_ = 0;             // ribbons running: never more than none
    std::vector<bool> freeSlots_; // one per slot of pointsPerRibbon records; none at all
};
