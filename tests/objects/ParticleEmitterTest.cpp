/*
 * Attaches emitters to bare world objects and checks their ids, their owners and how often they
 * are destroyed. The fixture registers a FakeEmitter as "smoke" in the shared ParticleManager; the
 * objects get clones of it, and all of them count into one log. The destruction counts then show
 * that a removal, an object's death or a cleared registry deletes each emitter just once. A
 * separate table checks namePrefix.
 */
#include "FakeEmitter.h"

#include "gameplay/objects/InterfaceWorldObject.h"
#include "particles/ParticleManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Thing : InterfaceWorldObject { };

class EmitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ParticleManager::getInstance()->clear();
        ParticleManager::getInstance()->addEmitterTemplate(new FakeEmitter(&templateLog), "smoke");
    }
    // Clearing here destroys the remaining emitters while templateLog still exists, since their
    // destructors write to it.
    void TearDown() override { ParticleManager::getInstance()->clear(); }

    FakeEmitterLog templateLog; // the template and all its clones record here
};

TEST_F(EmitterTest, IdsComeFromOneSharedCounterAndAreNeverReused)
{
    Thing a, b;
    uint32_t a1 = a.newParticleEmitter("smoke", 50, false);
    uint32_t b1 = b.newParticleEmitter("smoke", 10, true);
    a.removeParticleEmitter(a1);
    uint32_t a2 = a.newParticleEmitter("smoke", 5, false);
    EXPECT_GT(a1, 0u);
    // If a1 were 1, b1 would be 2 and a2 would be 3, although 1 was free again by then.
    EXPECT_EQ(b1, a1 + 1);
    EXPECT_EQ(a2, b1 + 1) << "a removed id is not given out again";
    EXPECT_EQ(templateLog.lastCount, 5u);
    EXPECT_EQ(a.getParticleEmitter(a2)->owner, &a);
    EXPECT_EQ(b.getParticleEmitter(b1)->owner, &b);
    EXPECT_EQ(b.getParticleEmitter(a2), nullptr) << "ids are per object maps";
}

TEST_F(EmitterTest, MissingTemplateAttachesNothingAndReturnsZero)
{
    Thing a;
    EXPECT_EQ(a.newParticleEmitter("no such template", 10, true), 0u);
    EXPECT_TRUE(a.emitters.empty());
    EXPECT_EQ(ParticleManager::getInstance()->liveCount(), 0u);
    // Ids that are not attached are ignored.
    a.stopParticleEmitter(0);
    a.removeParticleEmitter(12345);
    EXPECT_EQ(a.getParticleEmitter(0), nullptr);
}

TEST_F(EmitterTest, StopKeepsTheEmitterRemoveDeletesIt)
{
    Thing a;
    uint32_t id = a.newParticleEmitter("smoke", 1, false);
    a.stopParticleEmitter(id);
    EXPECT_EQ(templateLog.stops, 1);
    ASSERT_NE(a.getParticleEmitter(id), nullptr);
    a.removeParticleEmitter(id);
    // The second removal finds no such id and must not delete again, so destroyed stays at 1.
    a.removeParticleEmitter(id);
    EXPECT_EQ(templateLog.destroyed, 1);
    EXPECT_EQ(a.getParticleEmitter(id), nullptr);
    EXPECT_EQ(ParticleManager::getInstance()->liveCount(), 0u);
}

TEST_F(EmitterTest, DestroyedObjectRemovesEachEmitterOnce)
{
    {
        Thing a;
        a.newParticleEmitter("smoke", 1, false);
        a.newParticleEmitter("smoke", 1, false);
        a.newParticleEmitter("smoke", 1, false);
    }
    // Only the three clones have died; the template is still registered.
    EXPECT_EQ(templateLog.destroyed, 3);
    EXPECT_EQ(ParticleManager::getInstance()->liveCount(), 0u);

    // After the registry was cleared, a dying object's ids find nothing.
    auto b = std::make_unique<Thing>();
    b->newParticleEmitter("smoke", 1, false);
    ParticleManager::getInstance()->clear(); // deletes the template and the live clone
    // Three clones from before, plus this clone and the template, make five. The object still
    // holds its id, and its death must not add a sixth.
    EXPECT_EQ(templateLog.destroyed, 5);
    b.reset();
    EXPECT_EQ(templateLog.destroyed, 5);
}

TEST(NamePrefix, UpToAndIncludingTheLastUnderscore)
{
    struct Case {
        const char* name;
        const char* prefix;
    } cases[] = {
        {"isla1_puente_3", "isla1_puente_"}, {"isla1_barril", "isla1_"}, {"nounderscore", ""}, {"", ""},
        {"trailing_", "trailing_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namePrefix(c.name), c.prefix) << c.name;
}

} // namespace
