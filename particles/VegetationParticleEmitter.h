#pragma once
// Static plants on the islands, scattered round the points the level
// sections list as "vegetation" ambient emitters: one emitter per template
// and section, sized for all its records, into which each record scatters
// its own plants. Each plant is put on the ground by a ray down to an island
// and darkened by the rays towards the sun ("meshes_sol") that something
// blocks, once, at load; start copies the prepared plants into the pool at
// once, stop gives the block back, and the update does nothing. A plant that
// finds no island, and a prepared record never scattered, has size 0 and
// draws as nothing. Live emitters are owned by ParticleManager. Main thread.

#include "particles/ParticleEmitter.h"
#include "particles/ParticleRecords.h"

#include <string>
#include <vector>

class VegetationParticleEmitter : public ParticleEmitter<VegetationParticle> {
public:
    static constexpr int kAttempts = 5;           // downward rays a plant tries
    static constexpr float kRayDepth = 500.0f;    // how far below a plant the ground may lie
    static constexpr float kBlockedLight = 0.06f; // light taken by each blocked sun probe
    static constexpr int kDefaultImages = 8;      // images drawn from when a record names none
    static constexpr const char* kSunObject = "meshes_sol";

    VegetationParticleEmitter(unsigned numParticles, const std::string& typeName);
    explicit VegetationParticleEmitter(unsigned numParticles = 0, InterfaceParticleType* type = nullptr);

    // Prepares the plant instances for the emitter's particle count, none
    // of them placed yet.
    virtual void createInstances();
    // Places `count` plants on the ground within `radius` of `centre`, with
    // atlas images from `imageId` to `lastImageId` (-1: the type's default);
    // as many as the prepared array still holds.
    virtual void scatter(int count, const Vector3& centre, float radius, float scale, int imageId, int lastImageId);

    void update(float) override { }
    std::unique_ptr<InterfaceParticleEmitter> clone() const override;
    void computeNumParticles() override { }
    // Once: the block, the prepared plants copied into it, running.
    void start() override;
    // The plants go and the block is given back; the prepared ones stay.
    void stop() override;
    void setPosition(const Vector3&) override { }
    Vector3 getPosition() const override { return Vector3(); }
    void setDirection(const Vector3&) override { }

    const std::vector<VegetationParticle>& getInstances() const { return instances_; }
    int getPlaced() const { return placed_; }
    size_t getBytes() const { return bytes_; }
    bool hasSun() const { return hasSun_; }
    const Vector3& getSunPosition() const { return sunPosition_; }

private:
    void findSun();

    std::vector<VegetationParticle> instances_;
    int placed_ = 0;
    size_t bytes_ = 0;
    Vector3 sunPosition_;
    bool hasSun_ = false; // without a sun the probes look straight up
};
