/*
 * Checks how a section turns its queued emitter records into running particle emitters, and how it
 * looks after bots and physics bodies given to it. The emitter tests register recording templates
 * with the shared particle manager, queue records on the section, call createEmitters, then read
 * what the resulting emitters were told from the fixture's `records` list. The bot and body tests
 * work through the event log and through physics steps, since bodies enter and leave the physics
 * world when the manager updates.
 */
#include "WorldFakes.h"
#include "tests/objects/TrackedBody.h"

#include "engine/physics/PhysicsManager.h"
#include "particles/ParticleManager.h"
#include "platform/core/Random.h"
#include "scene/world/SceneNimbrel.h"

#include <gtest/gtest.h>

using namespace worldtest;

namespace {

// The particle registry is the process's; each test fills it with recording
// templates and empties it again.
class GameSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both managers outlive a test, so they are emptied here whatever ran before in the same
        // process.
        ParticleManager::getInstance()->clear();
        PhysicsManager::getInstance().reset();
    }
    void TearDown() override
    {
        // The templates were built on `records`, which dies with the fixture, so they are dropped
        // while it still exists.
        ParticleManager::getInstance()->clear();
        // The cloud test seeds the shared generator with 77; this puts it back to one known state
        // for whichever test runs next.
        engineSeed(1);
    }

    // The records of the live emitters made from the template `kind`.
    std::vector<EmitterRecord*> made(const std::string& kind)
    {
        // A template and the emitters made from it carry the same kind, so matching on kind alone
        // would count the template too; its address tells them apart. The pointers handed out stay
        // good while `records` grows, because it holds the records through unique_ptr.
        std::vector<EmitterRecord*> out;
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i]->kind == kind && !isTemplate(records[i].get()))
                out.push_back(records[i].get());
        }
        return out;
    }
    bool isTemplate(const EmitterRecord* r) const
    {
        return std::find(templateRecords.begin(), templateRecords.end(), r) != templateRecords.end();
    }
    // Builds the template on the shared `records` list, with the remaining arguments passed on to
    // the emitter's constructor. The record's address is noted first, so that `made` can leave it
    // out; the fixture does not delete the emitter itself.
    template <class Emitter, class... Args> void addTemplate(const std::string& name, Args&&... args)
    {
        auto* e = new Emitter(records, std::forward<Args>(args)...);
        templateRecords.push_back(&e->record());
        ParticleManager::getInstance()->addEmitterTemplate(e, name);
    }
    static EmitterInfo record(const std::string& type, const std::string& emitter, int count, Vector3 position,
                              float radius, float scale = 1.0f)
    {
        EmitterInfo info;
        info.type = type;
        info.emitter = emitter;
        info.numParticles = count;
        info.position = position;
        info.radius = radius;
        info.scale = scale;
        return info;
    }

    std::vector<std::unique_ptr<EmitterRecord>> records;
    std::vector<const EmitterRecord*> templateRecords;
    EventLog log;
    // Declared last and so destroyed first: the objects and emitters it holds may still write to
    // `log` and `records` while it goes.
    SceneNimbrel section{"Nimbrels_D", false};
};

// Vegetation is merged by template name: the records add up to one emitter, while their placement
// stays separate as one scatter per record.
TEST_F(GameSectionTest, VegetationRecordsOfOneTemplateShareOneEmitter)
{
    addTemplate<FakeVegetation>("vegHierba", std::string("veg"));
    addTemplate<FakeVegetation>("vegFlor", std::string("veg")); // no particle type of that name
    ParticleManager::getInstance()->addType(std::make_unique<FakeParticleType>(), "vegHierba");

    EmitterInfo grass1 = record("vegetation", "vegHierba", 30, {1, 0, 0}, 4, 0.5f);
    grass1.imageId = 2;
    grass1.lastImageId = 5;
    section.addEmitterInfo(grass1);
    section.addEmitterInfo(record("vegetation", "vegHierba", 12, {9, 0, 0}, 2));
    section.addEmitterInfo(record("vegetation", "vegFlor", 5, {0, 0, 0}, 1));
    // The totals grow as records are added, before any emitter exists: 30 + 12 = 42.
    EXPECT_EQ(section.getTemplateTotals().at("vegHierba").count, 42);
    EXPECT_EQ(section.getTemplateTotals().at("vegHierba").type, "vegetation");

    section.createEmitters();
    std::vector<EmitterRecord*> plants = made("veg");
    // Both templates report the kind "veg", so a size of one also proves that the "vegFlor" record
    // produced nothing.
    ASSERT_EQ(plants.size(), 1u);
    EXPECT_EQ(plants[0]->count, 42u);
    EXPECT_EQ(plants[0]->instancesMade, 1);
    EXPECT_EQ(plants[0]->starts, 0); // the world starts it when the section wakes
    // The second scatter keeps its own 12 plants around (9, 0, 0); summing the counts does not
    // blend centres or radii.
    ASSERT_EQ(plants[0]->scatters.size(), 2u);
    EXPECT_EQ(plants[0]->scatters[0].count, 30);
    EXPECT_EQ(plants[0]->scatters[0].centre, Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(plants[0]->scatters[0].radius, 4);
    EXPECT_FLOAT_EQ(plants[0]->scatters[0].scale, 0.5f);
    EXPECT_EQ(plants[0]->scatters[0].imageId, 2);
    EXPECT_EQ(plants[0]->scatters[0].lastImageId, 5);
    EXPECT_EQ(plants[0]->scatters[1].count, 12);
    EXPECT_EQ(plants[0]->scatters[1].centre, Vector3(9, 0, 0));
    EXPECT_EQ(section.getEmitterGroups().at("vegetation").size(), 1u);
    // createEmitters uses up its input: the queued records and the totals are both gone
    // afterwards.
    EXPECT_TRUE(section.getEmitterRecords().empty());
    EXPECT_TRUE(section.getTemplateTotals().empty());
}

TEST_F(GameSectionTest, CloudsAreScaledToTheRecordRadius)
{
    addTemplate<FakeClouds>("nubesCercanas", 2.0f, 0.5f);
    // The factor k is the record radius over 20. Spawn radius is radius times k and size is scale
    // times k: radius 40 with scale 3 gives k = 2, spawn radius 80 and size 6; radius 10 with
    // scale 2 gives 0.5, 5 and 1.
    struct Case {
        float radius;
        float scale;
        float spawnRadius;
        float size;
        float k;
    } cases[] = {{20, 3, 20, 3, 1}, {40, 3, 80, 6, 2}, {10, 2, 5, 1, 0.5f}};
    // The same seed is used twice: first to note the numbers the generator will give, then for the
    // section to draw them itself. An extra draw in createEmitters, or another record order, would
    // shift the speeds checked below.
    engineSeed(77);
    std::vector<int> draws;
    for (size_t i = 0; i < std::size(cases); ++i)
        draws.push_back(engineRand());
    engineSeed(77);
    for (const Case& c : cases)
        section.addEmitterInfo(record("clouds", "ignored", 8, {0, 50, 0}, c.radius, c.scale));
    section.createEmitters();

    std::vector<EmitterRecord*> clouds = made("clouds");
    ASSERT_EQ(clouds.size(), std::size(cases));
    for (size_t i = 0; i < clouds.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_FLOAT_EQ(clouds[i]->radius, c.spawnRadius) << "radius " << c.radius;
        EXPECT_FLOAT_EQ(clouds[i]->sizeScale, c.size) << "radius " << c.radius;
        // One draw per record: u = 2 (r / 32767 - 0.5).
        const float u = 2.0f * (static_cast<float>(draws[i]) / 32767.0f - 0.5f);
        // The template's 2.0 is the middle speed and 0.5 the spread. A draw of 0 gives u = -1 and
        // 1.5, a draw of 32767 gives 2.5, and k then scales the result.
        EXPECT_FLOAT_EQ(clouds[i]->speed, (2.0f + 0.5f * u) * c.k) << "radius " << c.radius;
        EXPECT_EQ(clouds[i]->position, Vector3(0, 50, 0));
        EXPECT_EQ(clouds[i]->count, 8u);
        EXPECT_EQ(clouds[i]->computed, 1);
        // Clouds are started as they are created, unlike vegetation, which waits for the section
        // to wake.
        EXPECT_EQ(clouds[i]->starts, 1);
    }
    EXPECT_EQ(section.getEmitterGroups().at("clouds").size(), 3u);
}

TEST_F(GameSectionTest, EachAmbientTypeClonesItsTemplate)
{
    addTemplate<FakeFireflies>("fFly", std::string("fireflies"));
    addTemplate<FakeButterflies>("butterFly", std::string("butterflies"));
    addTemplate<FakeBirds>("pajaros", std::string("flock"));
    // This template exists under the very name that the "birds" record asks for, which shows that
    // the record type, not its emitter name, decides whether anything is made.
    addTemplate<FakeBirds>("birds", std::string("birds"));
    EmitterInfo flock = record("pajaros", "ignored", 6, {3, 20, 3}, 15);
    flock.direction = {1, 0, 0};
    section.addEmitterInfo(record("firefly", "ignored", 10, {1, 1, 1}, 3));
    section.addEmitterInfo(record("butterfly", "ignored", 4, {2, 2, 2}, 5));
    section.addEmitterInfo(flock);
    section.addEmitterInfo(record("birds", "birds", 6, {0, 0, 0}, 1));      // not a flock type: nothing
    section.addEmitterInfo(record("pajarosGrandes", "x", 6, {0, 0, 0}, 1)); // no such template: nothing
    section.addEmitterInfo(record("smoke", "x", 6, {0, 0, 0}, 1));          // unknown type: nothing
    section.createEmitters();

    ASSERT_EQ(made("fireflies").size(), 1u);
    EXPECT_FLOAT_EQ(made("fireflies")[0]->radius, 3);
    EXPECT_EQ(made("fireflies")[0]->position, Vector3(1, 1, 1));
    ASSERT_EQ(made("butterflies").size(), 1u);
    EXPECT_FLOAT_EQ(made("butterflies")[0]->radius, 5);
    ASSERT_EQ(made("flock").size(), 1u);
    EXPECT_FLOAT_EQ(made("flock")[0]->radius, 15);
    EXPECT_EQ(made("flock")[0]->direction, Vector3(1, 0, 0));
    EXPECT_EQ(made("flock")[0]->starts, 1);
    EXPECT_TRUE(made("birds").empty());

    // Groups are named by the record types.
    std::vector<std::string> groups;
    for (const auto& [name, emitters] : section.getEmitterGroups())
        groups.push_back(name);
    EXPECT_EQ(groups, (std::vector<std::string>{"butterfly", "firefly", "pajaros"}));
    // Four templates are registered as well, so three live emitters means that templates are not
    // counted.
    EXPECT_EQ(ParticleManager::getInstance()->liveCount(), 3u);
}

TEST_F(GameSectionTest, BotsAreFoundAfterSectionObjectsAndRemovedOnlyFromTheirSection)
{
    auto* named = new FakeObject(log, "golem");
    section.addObject("golem", named, false);
    auto* bot = new FakeObject(log, "golem");
    RenderObject* botRecord = bot->withRecord();
    auto* other = new FakeObject(log, "walker");
    // The bots go in under "ignored" yet are found below by their own labels, so the name passed
    // here plays no part in look-up.
    section.addIslandObject("ignored", bot, 2);
    section.addIslandObject("ignored", other, 1);
    EXPECT_EQ(section.findObject("golem"), named); // the section's own object first
    EXPECT_EQ(section.findObject("walker"), other);

    section.initAfterLoad();
    // Both golems write the same label, so the log places walker between them without saying which
    // golem came first.
    EXPECT_EQ(log.events, (std::vector<std::string>{"init:golem", "init:walker", "init:golem"}));
    log.clear();
    section.resetObjects();
    EXPECT_EQ(log.events, (std::vector<std::string>{"reset:golem", "reset:walker", "reset:golem"}));

    log.clear();
    // This object lives on the stack, so a refused removal must leave it alone: deleting it would
    // be fatal.
    FakeObject stranger(log, "stranger");
    EXPECT_FALSE(section.removeIslandObject(&stranger));
    EXPECT_FALSE(section.removeIslandObject(named)); // a section object, not a bot
    EXPECT_TRUE(log.events.empty());

    NodeSceneRenderNimbrel node(section);
    section.setRenderNode(&node);
    node.addRenderObject(botRecord, false);
    // This deletes the bot and also takes its render record off the node; afterwards the old
    // record pointer serves just as a key to look for.
    EXPECT_TRUE(section.removeIslandObject(bot));
    EXPECT_TRUE(log.has("deleted:golem"));
    EXPECT_FALSE(node.holds(botRecord));
    EXPECT_EQ(section.findObject("walker"), other);
    // The node is a local and dies before the fixture's section, so the section must let go of it
    // first.
    section.setRenderNode(nullptr);
}

TEST_F(GameSectionTest, SlipperyBodiesFollowTheSectionAndGoBackForDeletion)
{
    PhysicsManager& physics = PhysicsManager::getInstance();
    physics.enable();
    BodyLog bodies;
    auto* body = new TrackedBody(&bodies);
    physics.queueAddition(body);
    // A queued body joins the world at the next physics step, not at the call.
    physics.update(1.0f / 60.0f);
    ASSERT_TRUE(body->isInWorld());
    {
        // The inner scope ends the island before the last physics step, so that its handing back
        // of the body can be seen.
        SceneNimbrel island("island", false);
        InterfacePhysicsBodyKeeper& keeper = island;
        keeper.keepPhysicBody(std::unique_ptr<PhysicObject>(body));
        auto* bot = new FakeObject(log, "bot");
        island.addIslandObject("bot", bot, 0);
        island.addObject("rock", new FakeObject(log, "rock"), false);

        island.setActive(false);
        // Switching the section off takes the body out of the world at this step but keeps it
        // alive, ready to return.
        physics.update(1.0f / 60.0f);
        EXPECT_FALSE(body->isInWorld());
        EXPECT_EQ(bodies.destroyed, 0);
        EXPECT_TRUE(log.has("physicsOff:bot"));
        EXPECT_TRUE(log.has("physicsOff:rock"));

        log.clear();
        island.setActive(true);
        island.setActive(true); // again: the bots and bodies again, the named objects not
        physics.update(1.0f / 60.0f);
        EXPECT_TRUE(body->isInWorld());
        EXPECT_EQ(log.count("physicsOn:bot"), 2u);
        EXPECT_EQ(log.count("physicsOn:rock"), 1u);
    }
    physics.update(1.0f / 60.0f);
    // The count is read from `bodies` because the body itself is gone: the island's end passed it
    // back, and the step above deleted it.
    EXPECT_EQ(bodies.destroyed, 1);
    physics.reset();
}

} // namespace
