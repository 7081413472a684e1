/*
 * Checks how a world made of several sections shares out objects, lights, look-ups, removals and
 * render nodes, with fake objects and a recording renderer standing in for real ones. The fixture
 * lays three sections along x, and its tests act either through the world or straight on a
 * section, then check that both agree. Deletions show up in a shared event log, and render calls
 * in the renderer's own lists and counters. The order in which sections are added matters
 * throughout: it sets their index and decides which one wins when ranges or names collide.
 */
#include "WorldFakes.h"

#include "scene/world/MultiSceneNimbrel.h"
#include "scene/world/SceneNimbrel.h"

#include <gtest/gtest.h>

using namespace worldtest;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A world of three sections along x: A over [0, 10], B over [5, 15] (it
// overlaps A) and C over [20, 30]; bounds already computed.
class WorldTest : public ::testing::Test {
protected:
    // The order of these calls is the map order the tests rely on: A gets index 0 and C index 2,
    // and A comes before B where the two overlap.
    void SetUp() override
    {
        a = addSection("A", 0, 10);
        b = addSection("B", 5, 15);
        c = addSection("C", 20, 30);
    }

    // The ground's box is what gives the section its extent, so it must be added before the bounds
    // are computed. The section takes over the ground and the world takes over the section; the
    // plain pointer returned stays valid as long as the world lives.
    Scene* addSection(const std::string& name, float from, float to)
    {
        auto section = std::make_unique<SceneNimbrel>(name, false);
        auto* ground = new FakeObject(log, name + "_ground", true);
        ground->box = Box{{from, -1, -1}, {to, 1, 1}};
        section->addObject(name + "_ground", ground, false);
        section->computeBounds();
        // Taken before the move, which leaves the unique_ptr empty.
        Scene* raw = section.get();
        world.addScene(std::move(section));
        return raw;
    }

    // The object belongs to nobody yet: the caller must hand it to a section or the world, or hold
    // it in a unique_ptr if it expects a refusal.
    FakeObject* objectAt(const std::string& label, float x)
    {
        auto* o = new FakeObject(log, label);
        o->setPosition({x, 0, 0});
        return o;
    }

    // Declared before the world so that it is destroyed after it: the objects the world deletes on
    // its way out still write to this log.
    EventLog log;
    RecordingRender renderer;
    MultiSceneNimbrel world{&renderer};
    Scene* a = nullptr;
    Scene* b = nullptr;
    Scene* c = nullptr;
};

TEST_F(WorldTest, SectionsAreIndexedAndFoundByPositionInMapOrder)
{
    EXPECT_EQ(a->getIndex(), 0);
    EXPECT_EQ(c->getIndex(), 2);
    // Bounds are exclusive. At x = 7 both A (0 to 10) and B (5 to 15) match and A wins; at x = 10
    // A no longer matches, so B is found; 15 and 17 belong to no section.
    struct Case {
        float x;
        Scene* expected;
    } cases[] = {{2, a},
                 {7, a} /* overlap: the earlier section */,
                 {12, b},
                 {10, b} /* on A's bound: only B */,
                 {15, nullptr} /* on B's bound */,
                 {17, nullptr},
                 {25, c}};
    for (const Case& cs : cases)
        EXPECT_EQ(world.getSceneByPosition({cs.x, 0, 0}), cs.expected) << "x = " << cs.x;

    EXPECT_EQ(world.getSceneByName("B"), b);
    EXPECT_EQ(world.getSceneByName("Z"), nullptr);
    EXPECT_EQ(world.getPreviousScene(a), nullptr);
    EXPECT_EQ(world.getPreviousScene(b), a);
    EXPECT_EQ(world.getNextScene(b), c);
    EXPECT_EQ(world.getNextScene(c), nullptr);
    EXPECT_EQ(world.getNextScene(nullptr), nullptr);
    EXPECT_EQ(world.getPreviousScene(nullptr), nullptr);
    // Never added to the world, so it has no neighbours, just like a null section.
    SceneNimbrel outside("outside", false);
    EXPECT_EQ(world.getNextScene(&outside), nullptr);
    EXPECT_EQ(world.getPreviousScene(&outside), nullptr);
}

TEST_F(WorldTest, ObjectsAddedThroughTheWorldGoToTheirSection)
{
    // x = 7 lies in both A and B; the object goes to the earlier section alone, not to both.
    FakeObject* crate = objectAt("crate", 7);
    EXPECT_TRUE(world.addObject("crate", crate, false));
    EXPECT_EQ(a->findObject("crate"), crate);
    EXPECT_EQ(b->findObject("crate"), nullptr);

    // Outside every section: refused, and still the caller's.
    std::unique_ptr<FakeObject> lost(objectAt("lost", 17));
    EXPECT_FALSE(world.addObject("lost", lost.get(), false));
    EXPECT_FALSE(lost->listed);
    EXPECT_EQ(world.findObject("lost"), nullptr);

    FakeObject* bot = objectAt("bot", 25);
    EXPECT_TRUE(world.addIslandObject("bot", bot, 3));
    EXPECT_EQ(c->findObject("bot"), bot);
    std::unique_ptr<FakeObject> stray(objectAt("stray", 17));
    EXPECT_FALSE(world.addIslandObject("stray", stray.get(), 3));
    EXPECT_FALSE(world.removeIslandObject(stray.get()));

    // A bot that walked out of its section is still removed from it.
    bot->setPosition({2, 0, 0});
    // At x = 2 the bot stands in A's range while C still holds it, so a search by its position
    // would miss it. The deletion happens within this call, without waiting for an update, and the
    // pointer is dead afterwards.
    EXPECT_TRUE(world.removeIslandObject(bot));
    EXPECT_TRUE(log.has("deleted:bot"));
}

// The same name and number are put in A and C, and the same light name in B and C, directly on the
// sections, so that map order alone decides which one is returned.
TEST_F(WorldTest, LookUpsAskTheSectionsInMapOrder)
{
    FakeObject* first = objectAt("first", 2);
    first->number = 4;
    FakeObject* second = objectAt("second", 25);
    second->number = 4;
    a->addObject("same", first, false);
    c->addObject("same", second, false);
    b->addLight("lamp", std::make_unique<FakeLight>(log, "lampB"));
    c->addLight("lamp", std::make_unique<FakeLight>(log, "lampC"));

    EXPECT_EQ(world.findObject("same"), first);
    EXPECT_EQ(world.getObjectById(4), first);
    EXPECT_EQ(world.getObjectById(99), nullptr);
    EXPECT_EQ(world.findLight("lamp"), b->findLight("lamp"));
    EXPECT_EQ(world.findLight("none"), nullptr);
    EXPECT_EQ(world.findObject("none"), nullptr);
}

// Queueing deletes nothing by itself: the section's next update does. Queueing the same object
// twice is accepted and still gives one deletion.
TEST_F(WorldTest, RemovalsAreQueuedInTheSectionsThatHoldTheObject)
{
    FakeObject* first = objectAt("first", 2);
    FakeObject* second = objectAt("second", 25);
    a->addObject("first", first, false);
    c->addObject("second", second, false);

    EXPECT_FALSE(world.queueRemoval("nobody", true));
    EXPECT_TRUE(world.queueRemoval("second", true));
    EXPECT_TRUE(world.queueObjectRemoval(first, true));
    EXPECT_TRUE(world.queueObjectRemoval(first, true));
    for (const auto& section : world.getScenes())
        section->update(kDt);
    EXPECT_EQ(log.count("deleted:first"), 1u);
    EXPECT_EQ(log.count("deleted:second"), 1u);
    // The removal runs ahead of the object's own update, so a queued object gets no last step.
    EXPECT_FALSE(log.has("update:first"));
    // The next steps find nothing left to do.
    for (const auto& section : world.getScenes())
        section->update(kDt);
    EXPECT_EQ(log.count("deleted:first"), 1u);
}

// Five sections, three nodes: A, B and C have their grounds, while one extra section holds just a
// low-detail object and the other is built with the flag set to true, which rules it out despite
// its named object.
TEST_F(WorldTest, RenderNodesOnlyForSectionsWithNamedObjects)
{
    auto farOnly = std::make_unique<SceneNimbrel>("farOnly", false);
    farOnly->addLowDetailObject("far", std::make_unique<FakeObject>(log, "far"));
    Scene* lowOnly = farOnly.get();
    world.addScene(std::move(farOnly));
    auto skySection = std::make_unique<SceneNimbrel>("sky", true);
    skySection->addObject("cloud", new FakeObject(log, "cloud"), false);
    Scene* sky = skySection.get();
    world.addScene(std::move(skySection));
    // The record has to exist before the nodes are created, since the node's pending list is
    // filled from the objects' records at that point.
    RenderObject* groundRecord = static_cast<FakeObject*>(a->getObjects().at("A_ground"))->withRecord();

    world.createRenderNodes();
    EXPECT_EQ(renderer.nodes.size(), 3u);
    ASSERT_NE(a->getRenderNode(), nullptr);
    EXPECT_EQ(a->getRenderNode()->getPendingObjects(), (std::vector<RenderObject*>{groundRecord}));
    EXPECT_NE(c->getRenderNode(), nullptr);
    EXPECT_EQ(lowOnly->getRenderNode(), nullptr);
    EXPECT_EQ(sky->getRenderNode(), nullptr);

    world.render();
    EXPECT_EQ(renderer.frames, 1);
}

TEST_F(WorldTest, DynamicObjectsQueueTheirRecordsWithTheRenderer)
{
    // Both objects live on the test's stack, so the world must never delete them; removing one by
    // name just takes its record out of the renderer.
    FakeObject shot(log, "shot");
    RenderObject* shotRecord = shot.withRecord();
    FakeObject other(log, "other");
    RenderObject* otherRecord = other.withRecord();
    world.addDynamicObject(&shot, "bullet");
    world.addDynamicObject(&other, "bullet"); // the name keeps its first object
    EXPECT_EQ(world.findDynamicObject("bullet"), &shot);
    // The second object loses the name but its record is still queued, so the renderer receives
    // both.
    EXPECT_EQ(renderer.added, (std::vector<RenderObject*>{shotRecord, otherRecord}));

    world.removeDynamicObject("never");
    EXPECT_TRUE(renderer.removed.empty());
    world.removeDynamicObject("bullet");
    EXPECT_EQ(renderer.removed, (std::vector<RenderObject*>{shotRecord}));
    EXPECT_EQ(world.findDynamicObject("bullet"), nullptr);
    EXPECT_FALSE(log.has("deleted:shot"));
}

// Repeated names follow opposite rules here: a spawn point keeps its first matrix (x stays 1, not
// 9), while an interest point is replaced and the earlier one deleted.
TEST_F(WorldTest, TheGameWorldKeepsItsGirlSpawnPointsAndInterestPoints)
{
    EXPECT_EQ(world.getPlayer(), nullptr);
    EXPECT_EQ(world.getPlayerController(), nullptr) << "not before the girl is set up";
    // Destroyed at the end of the test body, before the fixture's world, so the world must neither
    // own her nor touch her while it is torn down.
    FakeObject girl(log, "chica");
    world.setPlayer(&girl);
    EXPECT_EQ(world.getPlayer(), &girl);

    world.addSpawnPoint(matrixTranslation(1, 2, 3), "spawn_D01");
    world.addSpawnPoint(matrixTranslation(9, 9, 9), "spawn_D01");
    EXPECT_FLOAT_EQ(world.getSpawnPoints().at("spawn_D01").m[3][0], 1.0f);

    world.addInterestPoint("punto01", std::make_unique<FakeLight>(log, "first"));
    world.addInterestPoint("punto01", std::make_unique<FakeLight>(log, "second"));
    EXPECT_TRUE(log.has("deleted:first"));
    EXPECT_EQ(world.getInterestPoints().size(), 1u);
}

TEST(WorldLifetime, SectionsAreDeletedInMapOrderWithTheWorld)
{
    // Outlives the inner block, whose end destroys the world; the log can then be read with the
    // deletions in it.
    EventLog log;
    {
        MultiSceneNimbrel world(nullptr);
        for (const char* name : {"first", "second"}) {
            auto section = std::make_unique<SceneNimbrel>(name, false);
            section->addObject(name, new FakeObject(log, name), false);
            world.addScene(std::move(section));
        }
        world.createRenderNodes(); // no renderer: nothing
        world.render();
        EXPECT_EQ(world.getScenes()[0]->getRenderNode(), nullptr);
    }
    // Compares the whole log, so it also proves that nothing else was logged before the deletions
    // and that no object was deleted twice.
    EXPECT_EQ(log.events, (std::vector<std::string>{"deleted:first", "deleted:second"}));
}

} // namespace
