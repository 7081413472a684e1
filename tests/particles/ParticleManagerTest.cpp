// The registry: types, templates, live emitters and the order of clearing.

#include "ParticleTestSupport.h"

#include "particles/ParticleRenderManager.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

using namespace particletest;

namespace {

// A type that says whether its pool was empty when it went.
class WatchedType : public BasicParticleType {
public:
    // The counter belongs to the test and has to outlive the type, because it is written in the
    // destructor.
    WatchedType(int capacity, int* usedAtDeath)
        : BasicParticleType(settingsWithCapacity(capacity)), usedAtDeath_(usedAtDeath)
    {
    }
    // A derived destructor runs before its base, so the pool can still be asked for its count
    // here.
    ~WatchedType() override { *usedAtDeath_ = getUsedParticles(); }

private:
    int* usedAtDeath_;
};

// Only the type and its template are set up here; each test creates its own live emitters, so the
// counts it checks are its own.
class ParticleRegistry : public CleanRegistry {
protected:
    // A type "smoke" with 80 free records and a template "puff" of it asking 200.
    void addSmoke()
    {
        auto type = basicType(80);
        // Kept for comparisons and for emitters made by hand. It no longer points at anything
        // valid once the registry is cleared.
        smoke = type.get();
        particles.addType(std::move(type), "smoke");
        particles.addEmitterTemplate(new HoldingEmitter(200, "smoke"), "puff");
    }
    BasicParticleType* smoke = nullptr;
};

} // namespace

TEST_F(ParticleRegistry, CreateEmitterClonesAllocatesAndCounts)
{
    addSmoke();
    // The count of 50 replaces the template's 200, and false means that no records are taken yet.
    // The cast is valid because a clone has the class of its template.
    auto* plain = static_cast<HoldingEmitter*>(particles.createEmitter("puff", 50, false));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->holdsBlock());
    EXPECT_EQ(plain->getNumParticles(), 50u);
    EXPECT_EQ(plain->getParticleType(), smoke) << "the template found its type by name";

    // Takes 50 of the 80 records directly from the type. It is not made by the registry, so it
    // doesn't appear in the live count.
    HoldingEmitter filler(50, smoke);
    filler.allocateParticles(0);
    auto* taking = static_cast<HoldingEmitter*>(particles.createEmitter("puff", 50, true));
    EXPECT_EQ(taking->blockSize(), 30u) << "30 records were free";
    EXPECT_EQ(taking->getNumParticles(), 50u);
    filler.releaseParticles();

    EXPECT_EQ(particles.createEmitter("no such template", 5, true), nullptr);
    // The two clones; the failed request added nothing.
    EXPECT_EQ(particles.liveCount(), 2u);
}

TEST_F(ParticleRegistry, UpdatesOnlyActiveEmittersAndRemovesByPointer)
{
    addSmoke();
    auto* a = static_cast<HoldingEmitter*>(particles.createEmitter("puff", 5, false));
    auto* b = static_cast<HoldingEmitter*>(particles.createEmitter("puff", 5, false));
    particles.update(0.1f);
    // The sum of both counters is 0 only if neither emitter was touched.
    EXPECT_EQ(a->updates + b->updates, 0) << "inactive emitters are not updated";
    b->start();
    particles.update(0.1f);
    EXPECT_EQ(b->updates, 1);
    EXPECT_EQ(a->updates, 0);

    particles.stopEmitter(a);
    EXPECT_EQ(a->stops, 1);
    particles.removeEmitter(a);
    particles.removeEmitter(a); // already gone: nothing
    // Has the right type but was never made by the registry, so stopping or removing it there must
    // leave it alone.
    HoldingEmitter stranger(1, smoke);
    particles.stopEmitter(&stranger);
    particles.removeEmitter(&stranger);
    particles.removeEmitter(nullptr);
    EXPECT_EQ(stranger.stops, 0);
    EXPECT_EQ(particles.liveCount(), 1u);
    EXPECT_TRUE(particles.isLive(b));

    // Deletes b and the type, so from here on b may be passed as an address but not used.
    particles.clear();
    particles.removeEmitter(b); // dangling after clear: only compared
    particles.stopEmitter(b);
    EXPECT_EQ(particles.liveCount(), 0u);
    EXPECT_EQ(particles.findType("smoke"), nullptr);
}

TEST_F(ParticleRegistry, TheFirstTypeOfANameStays)
{
    platform::LogCapture trace;
    auto first = basicType(10);
    InterfaceParticleType* kept = first.get();
    particles.addType(std::move(first), "twice");
    // The pool sizes differ, 10 against 20, but it is the pointer that proves which type was kept.
    particles.addType(basicType(20), "twice");
    EXPECT_EQ(particles.findType("twice"), kept);
    EXPECT_EQ(particles.typeCount(), 1u);
    EXPECT_EQ(ParticleRenderManager::getInstance()->pendingCount(), 1u) << "the refused type is not queued";
    EXPECT_TRUE(trace.contains("twice"));
    EXPECT_EQ(particles.findType("Twice"), nullptr) << "names are case-sensitive";
}

TEST_F(ParticleRegistry, ClearDeletesEmittersBeforeTheirTypes)
{
    // Starts at -1 so that a destructor that never ran can't be mistaken for an empty pool.
    int usedAtDeath = -1;
    particles.addType(std::make_unique<WatchedType>(100, &usedAtDeath), "watched");
    particles.addEmitterTemplate(new HoldingEmitter(40, "watched"), "t");
    particles.createEmitter("t", 40, true);
    particles.createEmitter("t", 30, true);
    // Blocks of 40 and 30 out of 100. If the type were deleted first, its destructor would record
    // 70.
    EXPECT_EQ(particles.findType("watched")->getUsedParticles(), 70);
    particles.clear();
    EXPECT_EQ(usedAtDeath, 0) << "every block was given back before the type went";
}
