// The pool's block allocator and the emitter's hold on its block.

#include "ParticleTestSupport.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using namespace particletest;

namespace {

// Marks every record of an emitter's block with its tag and its place.
void tag(HoldingEmitter& e, float id)
{
    // Runs over the records actually held, which can be fewer than requested, and does nothing
    // without a block.
    for (unsigned k = 0; k < e.blockSize(); ++k) {
        e.records()[k].position.x = id;
        e.records()[k].lifeTotal = float(k);
    }
}

::testing::AssertionResult keepsTag(const HoldingEmitter& e, float id)
{
    // Exact float comparison works because tags and places are small whole numbers. An emitter
    // without a block passes, since it has nothing to lose.
    for (unsigned k = 0; k < e.blockSize(); ++k)
        if (e.records()[k].position.x != id || e.records()[k].lifeTotal != float(k))
            return ::testing::AssertionFailure() << "record " << k << " of emitter " << id << " was lost";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ParticlePool, ThreeEmittersOnAPoolOfOneHundred)
{
    auto type = basicType(100);
    // The three requests add up to 130 for 100 records, so the second emitter is cut short and the
    // third finds nothing.
    HoldingEmitter a(60, type.get()), b(60, type.get()), c(10, type.get());
    platform::LogCapture trace;

    EXPECT_EQ(a.allocateParticles(0), 60u);
    EXPECT_EQ(a.getBlockIndex(), 0u);
    EXPECT_EQ(a.records(), type->getRecords());
    // 100 - 60 leaves 40, and a partial block is granted rather than refused.
    EXPECT_EQ(b.allocateParticles(0), 40u);
    EXPECT_EQ(b.getBlockIndex(), 1u);
    EXPECT_EQ(b.records(), type->getRecords() + 60);
    EXPECT_TRUE(trace.contains("Warning less particles free 60 -> 40"));
    EXPECT_EQ(b.getNumParticles(), 60u) << "the request is kept";
    // A full pool grants 0, and the emitter then holds no slot either.
    EXPECT_EQ(c.allocateParticles(0), 0u);
    EXPECT_FALSE(c.holdsBlock());
    EXPECT_EQ(c.blockSize(), 0u);
    EXPECT_TRUE(poolIsConsistent<BasicParticle>(*type, {&a, &b, &c}));

    // Marked before the release, so the check afterwards shows that the contents moved and not
    // just the pointer.
    tag(b, 2);
    // Closing the gap moves the 40 records from offset 60 to offset 0 and updates their emitter. A
    // pointer taken from records() is therefore stale once any emitter of the same type releases
    // its block.
    a.releaseParticles();
    EXPECT_EQ(b.records(), type->getRecords()) << "B's block moved down over A's";
    EXPECT_TRUE(keepsTag(b, 2));
    EXPECT_EQ(type->getUsedParticles(), 40);
    // Records are packed together, slots are not: slot 0 becomes free while the moved block keeps
    // its index 1. Slot order and record order can differ from then on.
    EXPECT_EQ(type->getBlockSlots()[0], nullptr);

    EXPECT_EQ(c.allocateParticles(0), 10u);
    EXPECT_EQ(c.getBlockIndex(), 0u) << "the free slot is reused";
    EXPECT_EQ(c.records(), type->getRecords() + 40) << "a block always starts at the end of the used part";
    EXPECT_TRUE(poolIsConsistent<BasicParticle>(*type, {&a, &b, &c}));
}

TEST(ParticlePool, RequestsAndReallocation)
{
    auto type = basicType(50);
    HoldingEmitter e(30, type.get()), other(20, type.get());

    EXPECT_EQ(e.allocateParticles(0), 30u);
    EXPECT_EQ(e.getNumParticles(), 30u) << "a request of 0 keeps the old one";

    // Changes the request from 30 to 50 without touching the pool.
    e.setNumParticles(50);
    EXPECT_EQ(e.blockSize(), 30u) << "a held block keeps its size until the next allocation";

    // On a full pool, asking again gives the block back first: the emitter
    // gets the same count again, now behind the other emitter's block.
    EXPECT_EQ(other.allocateParticles(0), 20u);
    // The release leaves 20 records in use and moves them to offset 0, then 30 free ones start at
    // offset 20. Without giving back first, the full pool would have 0 to offer.
    EXPECT_EQ(e.allocateParticles(30), 30u);
    EXPECT_EQ(other.records(), type->getRecords());
    EXPECT_EQ(e.records(), type->getRecords() + 20);
    EXPECT_TRUE(poolIsConsistent<BasicParticle>(*type, {&e, &other}));

    // The destructor gives the block back.
    {
        HoldingEmitter temporary(0, type.get());
    }
    // This emitter asks for 0 records and never allocates, so its end must not disturb the count.
    // Once the other one has released its 20, the 30 of the first remain.
    auto gone = std::make_unique<HoldingEmitter>(0u, type.get());
    other.releaseParticles();
    gone.reset();
    EXPECT_EQ(type->getUsedParticles(), 30);
    EXPECT_TRUE(poolIsConsistent<BasicParticle>(*type, {&e}));
}

TEST(ParticlePool, EmittersWithoutATypeOrWithAnotherRecordTakeNothing)
{
    auto clouds = std::make_unique<CloudsParticleType>(settingsWithCapacity(10));
    // The cast picks the constructor that takes a type; a bare nullptr could also mean the one
    // that takes a type's name.
    HoldingEmitter none(5, static_cast<InterfaceParticleType*>(nullptr));
    HoldingEmitter wrongRecord(5, clouds.get());
    // A type with another record layout is turned into no type at all at construction, so the
    // emitter can never read its records with the wrong size.
    EXPECT_EQ(wrongRecord.getParticleType(), nullptr);
    EXPECT_EQ(none.allocateParticles(5), 0u);
    EXPECT_EQ(wrongRecord.allocateParticles(5), 0u);
    EXPECT_EQ(clouds->getUsedParticles(), 0);

    // setParticleType moves the block to the new type, keeping the request.
    auto first = basicType(10), second = basicType(10);
    HoldingEmitter moving(4, first.get());
    moving.allocateParticles(0);
    // With true the emitter takes a block from the new type straight away; with false, as below,
    // it just gives the old one back.
    moving.setParticleType(second.get(), true);
    EXPECT_EQ(first->getUsedParticles(), 0);
    EXPECT_EQ(second->getUsedParticles(), 4);
    moving.setParticleType(first.get(), false);
    EXPECT_EQ(second->getUsedParticles(), 0);
    EXPECT_FALSE(moving.holdsBlock());
    EXPECT_EQ(moving.getNumParticles(), 4u);
}

TEST(ParticlePool, EmptyAndHugeRequests)
{
    auto empty = basicType(0);
    HoldingEmitter e(10, empty.get());
    EXPECT_EQ(e.allocateParticles(0), 0u);
    auto negative = basicType(-5);
    EXPECT_EQ(negative->getNumParticles(), 0) << "a negative capacity is an empty pool";

    auto type = basicType(100);
    HoldingEmitter small(10, type.get()), huge(0xFFFFFFFFu, type.get());
    small.allocateParticles(0);
    // In 32 bits 10 + 0xFFFFFFFF wraps to 9, which would seem to fit into 100. The request is cut
    // to the 90 free records instead.
    EXPECT_EQ(huge.allocateParticles(0), 90u) << "the capacity test does not wrap";
    EXPECT_TRUE(poolIsConsistent<BasicParticle>(*type, {&small, &huge}));
}

// Looks at the last record of each pool, so a fill that stopped early would be noticed. New
// records are in this state until an emitter writes them.
TEST(ParticlePool, FillsThePoolWithTheRecordDefaults)
{
    BasicParticleType basic(settingsWithCapacity(3));
    VegetationParticleType plants(settingsWithCapacity(2));
    HelixParticleType helix(settingsWithCapacity(2));
    EXPECT_EQ(basic.getRecords()[2].position, Vector3(0, 1, 0));
    EXPECT_EQ(basic.getRecords()[2].velocity, Vector3(0, 1, 0));
    EXPECT_EQ(basic.getRecords()[2].lifeLeft, 0.5f);
    EXPECT_EQ(basic.getRecords()[2].lifeTotal, 0.0f);
    EXPECT_EQ(plants.getRecords()[1].size, 1.0f);
    EXPECT_EQ(plants.getRecords()[1].image, -1.0f);
    EXPECT_EQ(plants.getRecords()[1].light, 1.0f);
    EXPECT_EQ(helix.getRecords()[1].width, 4.0f);
    EXPECT_EQ(helix.getRecords()[1].profile, 1.0f);

    void* data = nullptr;
    int stride = 0;
    // Hands out the pool's own memory and the step between records, not a copy; 84 is also the
    // stride of the instance stream.
    basic.getParticleArray(data, stride);
    EXPECT_EQ(data, basic.getRecords());
    EXPECT_EQ(stride, 84);
}

// A long seeded run of takes, gives and deaths over a few emitters on one
// small pool: after every step the pool is consistent and every emitter's
// records still hold what it wrote.
TEST(ParticlePool, RandomScenarioKeepsEveryInvariant)
{
    auto type = basicType(200);
    std::vector<std::unique_ptr<HoldingEmitter>> emitters;
    // Runs parallel to the emitters: entry i is the tag of emitter i, so both lists have to grow
    // and shrink together.
    std::vector<float> ids;
    // The seed is fixed and the standard defines this generator's sequence, so a failure at some
    // step comes back at the same step.
    std::mt19937 random(12345);
    float nextId = 1;
    // Collected anew for each check, because emitters come and go between the steps.
    auto all = [&] {
        std::vector<const ParticleEmitter<BasicParticle>*> out;
        for (const auto& e : emitters)
            out.push_back(e.get());
        return out;
    };
    for (int step = 0; step < 5000; ++step) {
        const unsigned op = random() % 10;
        // Keeps at least three emitters alive, so there are blocks to move around. Otherwise op 0
        // creates, 1 to 4 allocate, 5 and 6 release, 7 changes the request, and 8 and 9 destroy.
        if (emitters.size() < 3 || op == 0) {
            emitters.push_back(std::make_unique<HoldingEmitter>(random() % 80, type.get()));
            ids.push_back(nextId++);
        } else {
            const size_t i = random() % emitters.size();
            HoldingEmitter& e = *emitters[i];
            if (op < 5) {
                // About one call in three passes 0 and repeats the emitter's last request; the
                // others ask for up to 119 of the 200 records, so the pool often runs full.
                e.allocateParticles(random() % 3 == 0 ? 0 : random() % 120);
                // A new block still holds what its last owner wrote, so it has to be marked again
                // before the check.
                tag(e, ids[i]);
            } else if (op < 7) {
                e.releaseParticles();
            } else if (op < 8) {
                // Leaves the held block alone, so the old marks must still be there afterwards.
                e.setNumParticles(random() % 80);
            } else {
                // Destroys the emitter while it may hold a block, so this also tests that its
                // destructor closes the gap in the pool.
                emitters.erase(emitters.begin() + long(i));
                ids.erase(ids.begin() + long(i));
            }
        }
        ASSERT_TRUE(poolIsConsistent<BasicParticle>(*type, all())) << "after step " << step;
        // Checks all emitters and not just the one that changed, since a release moves the blocks
        // of others.
        for (size_t i = 0; i < emitters.size(); ++i)
            ASSERT_TRUE(keepsTag(*emitters[i], ids[i])) << "after step " << step;
    }
}
