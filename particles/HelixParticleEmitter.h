#pragma once
// Ribbons that run along copies of the level splines "Helix1", "Helix2", ...
// fitted to an owner object: the air currents' spiralling wind (template
// "helixparticulaBrisa", 32 ribbons over 1,280 records). Each ribbon owns 40
// records of the block, one per sample of its line; it grows along its
// spline, fades by sliding its taper towards its tail, and starts again with
// a new width and speed for as long as the emitter runs. The type's effect
// turns each record and its neighbours into a segment. The owner sets it
// up (setOwner, setHeight, setHelixCount) and takes its block. Live
// emitters are owned by ParticleManager. Main thread only.

#include "particles/ParticleEmitter.h"
#include "particles/ParticleRecords.h"

#include <memory>
#include <string>
#include <vector>

class Spline;

// The taper of a run of n records: record k of n - 1 gets p(k / n), p rising
// as 2x to 1 at the middle and falling back; the last record 0.
void layRibbonProfile(HelixParticle* records, unsigned n);

class HelixParticleEmitter : public ParticleEmitter<HelixParticle> {
public:
    static constexpr unsigned kRecordsPerRibbon = 40;
    static constexpr float kSamplingStep = 0.04f;
    static constexpr const char* kSplinePrefix = "Helix";

    // A template (by type name) draws ribbon speeds from 1.2 +- 0.4, a clone
    // (by type) from 1.1 +- 0.3.
    HelixParticleEmitter(unsigned numParticles, const std::string& typeName);
    explicit HelixParticleEmitter(unsigned numParticles = 0, InterfaceParticleType* type = nullptr);
    ~HelixParticleEmitter() override;

    void update(float dt) override;
    std::unique_ptr<InterfaceParticleEmitter> clone() const override;
    void computeNumParticles() override { }
    // With a block: running, and a ribbon for every Helix spline the block
    // has room for.
    void start() override;
    // With a block: still, every record cleared, the ribbons gone.
    void stop() override;
    void setPosition(const Vector3&) override { }
    // The owner's position; none without an owner.
    Vector3 getPosition() const override;
    void setDirection(const Vector3&) override { }

    void setOwner(InterfaceWorldObject* object) { owner = object; }
    void setHeight(float h) { height_ = h; }
    // The ribbons start builds; the owner then takes 40 records a ribbon.
    void setHelixCount(int n) { helixCount_ = n; }

    struct Ribbon {
        std::unique_ptr<Spline> spline; // the emitter's own fitted copy
        unsigned first = 0;             // its first record in the block
        unsigned count = 0;             // points written
        float head = 0.0f;              // in samples
        float speed = 0.0f;             // samples added to the head per update
        bool growing = true;
    };
    const std::vector<Ribbon>& getRibbons() const { return ribbons_; }
    float getHeight() const { return height_; }
    int getHelixCount() const { return helixCount_; }

private:
    float drawSpeed() const;
    // Starts the ribbon again: new width and speed, the taper laid again.
    void respawn(Ribbon& ribbon);

    float height_ = 0.0f;
    float speedCentre_;
    float speedSpread_;
    std::vector<Ribbon> ribbons_;
    int helixCount_ = 1;
};
