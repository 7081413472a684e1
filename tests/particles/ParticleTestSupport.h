#pragma once
// Helpers for the particle tests: an emitter kind that does nothing but hold
// its block, types built from plain settings, and the pool invariant checker.

#include "particles/ParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace particletest {

// A kind of the Basic record with no behaviour of its own.
class HoldingEmitter : public ParticleEmitter<BasicParticle> {
public:
    using ParticleEmitter::ParticleEmitter;

    void update(float) override { ++updates; }
    std::unique_ptr<InterfaceParticleEmitter> clone() const override
    {
        return std::make_unique<HoldingEmitter>(numParticles_, particleType_);
    }
    void computeNumParticles() override { }
    void start() override
    {
        if (!holdsBlock())
            allocateParticles(numParticles_);
        setActive(true);
    }
    void stop() override { ++stops; }
    void setPosition(const Vector3& p) override { position_ = p; }
    Vector3 getPosition() const override { return position_; }
    void setDirection(const Vector3&) override { }

    int updates = 0;
    int stops = 0;

private:
    Vector3 position_;
};

inline ParticleTypeSettings settingsWithCapacity(int capacity)
{
    ParticleTypeSettings s;
    s.numParticles = capacity;
    return s;
}

inline std::unique_ptr<BasicParticleType> basicType(int capacity)
{
    return std::make_unique<BasicParticleType>(settingsWithCapacity(capacity));
}

// Checks every invariant of a pool against the emitters that use it: the
// used part is the sum of the block sizes, the held blocks tile records 0 to
// used - 1 without a gap, free slots have size 0, and each emitter's cell,
// slot and size agree with the pool (no slot held twice).
template <class T>
::testing::AssertionResult poolIsConsistent(const ParticleType<T>& type,
                                            const std::vector<const ParticleEmitter<T>*>& emitters)
{
    const auto& slots = type.getBlockSlots();
    const auto& sizes = type.getBlockSizes();
    if (slots.size() != sizes.size())
        return ::testing::AssertionFailure() << "slots and sizes differ in count";
    uint64_t sum = 0;
    std::vector<std::pair<const T*, uint32_t>> held;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i] && sizes[i] != 0)
            return ::testing::AssertionFailure() << "free slot " << i << " has size " << sizes[i];
        if (slots[i]) {
            if (sizes[i] == 0)
                return ::testing::AssertionFailure() << "slot " << i << " holds an empty block";
            held.emplace_back(slots[i], sizes[i]);
        }
        sum += sizes[i];
    }
    if (sum != uint64_t(type.getUsedParticles()))
        return ::testing::AssertionFailure() << "used " << type.getUsedParticles() << " but blocks sum to " << sum;
    if (type.getUsedParticles() > type.getNumParticles())
        return ::testing::AssertionFailure() << "used beyond the capacity";
    std::sort(held.begin(), held.end());
    const T* next = type.getRecords();
    for (const auto& [start, size] : held) {
        if (start != next)
            return ::testing::AssertionFailure()
                   << "blocks leave a gap or overlap at record " << (start - type.getRecords());
        next = start + size;
    }
    std::set<unsigned> taken;
    for (const ParticleEmitter<T>* e : emitters) {
        if (!e->holdsBlock())
            continue;
        const unsigned index = e->getBlockIndex();
        if (index >= slots.size() || e->getBlockCell() != &slots[index])
            return ::testing::AssertionFailure() << "an emitter's cell is not its slot's";
        if (!taken.insert(index).second)
            return ::testing::AssertionFailure() << "slot " << index << " is held by two emitters";
        if (e->blockSize() != sizes[index])
            return ::testing::AssertionFailure() << "an emitter's block size differs from its slot's";
    }
    if (taken.size() != held.size())
        return ::testing::AssertionFailure() << "a block is held by no emitter";
    return ::testing::AssertionSuccess();
}

// Clears the process-wide registry around a test.
class CleanRegistry : public ::testing::Test {
protected:
    void SetUp() override { ParticleManager::getInstance()->clear(); }
    void TearDown() override { ParticleManager::getInstance()->clear(); }
    ParticleManager& particles = *ParticleManager::getInstance();
};

} // namespace particletest
