/*
 * Tests the bot registry: how queued spawns become bots, how deletions are delayed and how ids,
 * groups and flags behave. The manager is process-wide, so the fixture empties it before and after
 * each test and lends it a fake world. FakeBot writes what happens to it into the fixture's log
 * through the global journal pointer, and the tests compare that log and the bot list with the
 * expected order.
 */
#include "BotFakes.h"

#include "gameplay/ai/AIManager.h"
#include "gameplay/ai/BotWorld.h"
#include "gameplay/ai/Controller.h"
#include "gameplay/objects/WorldObject.h"
#include "render/frame/RenderObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test starts with one prototype and one queued spawn, golemA. Requests are served from the
// back of the queue, so spawns a test adds before the first serving come out ahead of golemA.
class AIManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal = &log;
        ai->clear();
        ai->setWorld(&world);
        // The prototype's object is also the first spawn point, as the level
        // reader registers it.
        auto marker = makeMarker({10, 0, 0});
        // Taken before the marker is moved into the spawn request, as the local pointer is empty
        // afterwards.
        prototypeObject = marker.get();
        ai->addBotPrototype("aiDefender", prototypeObject, std::make_unique<FakeBot>("golem"));
        ai->addBotSpawn("golemA", std::move(marker), "aiDefender");
    }
    void TearDown() override
    {
        // The bots go before the world's objects, because a FakeBot's destructor reads its
        // object's name. The journal is detached last, before the log it points to is destroyed
        // with the fixture.
        ai->clear();
        ai->setWorld(nullptr);
        world.island.clear();
        journal = nullptr;
    }
    static std::unique_ptr<WorldObject> makeMarker(const Vector3& at)
    {
        auto o = std::make_unique<WorldObject>("enemySpawn");
        o->physicsEnabled = false;
        o->setPosition(at);
        o->setRenderInstance(std::make_unique<RenderObject>());
        return o;
    }
    // Lists the names in id order, so a comparison checks the order as well as who is there.
    std::vector<std::string> names() const
    {
        std::vector<std::string> n;
        for (size_t i = 0; i < ai->botCount(); ++i)
            n.push_back(ai->getBot(static_cast<int>(i))->worldObject->name);
        return n;
    }

    AIManager* ai = AIManager::getInstance();
    FakeWorld world;
    WorldObject* prototypeObject = nullptr;
    std::vector<std::string> log;
};

TEST_F(AIManagerTest, LastQueuedIsSpawnedFirstAndInitWaitsForAll)
{
    // The queue is now golemA, golemB; taken from the back, golemB gets id 0 and golemA id 1.
    ai->addBotSpawn("golemB", makeMarker({0, 0, 20}), "aiDefender");
    ai->spawnPendingBots(true);
    EXPECT_TRUE(log.empty()) << "no init while loading";
    ASSERT_EQ(ai->botCount(), 2u);
    Controller* b = ai->getBot(0);
    EXPECT_EQ(b->worldObject->name, "golemB");
    EXPECT_EQ(b->worldObject->number, 0);
    EXPECT_EQ(ai->getBot(1)->worldObject->name, "golemA");
    EXPECT_EQ(ai->getBot(1)->worldObject->number, 1);
    EXPECT_EQ(b->entity, b->worldObject->getEntity());
    EXPECT_EQ(b->targetEntity, world.player.getEntity());
    EXPECT_EQ(b->worldObject->controller, b);
    EXPECT_EQ(b->group, 0);
    EXPECT_FLOAT_EQ(b->worldObject->getPosition().z, 20.0f) << "placed at the spawn point";
    // The world is given the prototype's name and the group, not the bot's own name, so both keys
    // are equal.
    EXPECT_EQ(world.keys, (std::vector<std::string>{"aiDefender/0", "aiDefender/0"}));

    ai->initBots();
    EXPECT_EQ(log, (std::vector<std::string>{"init golemB", "init golemA"}));
}

TEST_F(AIManagerTest, PrototypeObjectOutlivesItsOwnSpawnPoint)
{
    // The first request served is the prototype object's own; later spawns
    // still clone it (the sanitizers catch any use of freed memory).
    ai->addBotSpawn("golemB", makeMarker({0, 0, 20}), "aiDefender");
    // golemB is served first, then golemA, whose marker is the prototype object itself.
    ai->spawnPendingBots(true);
    ai->addBotSpawn("golemC", makeMarker({0, 0, 30}), "aiDefender");
    // A request for an unknown prototype produces no bot and does not stop golemC, which waits
    // behind it in the queue.
    ai->addBotSpawn("nobody", makeMarker({0, 0, 40}), "no such prototype");
    ai->update(0.016f);
    EXPECT_EQ(names(), (std::vector<std::string>{"golemB", "golemA", "golemC"}));
    // Read through the borrowed pointer after golemA's request has been served, so the object must
    // still exist.
    EXPECT_EQ(prototypeObject->type, "enemySpawn");
    ASSERT_FALSE(log.empty());
    // rfind with position 0 matches only at the start of the string, so this checks that the entry
    // begins with "init".
    EXPECT_EQ(log.front().rfind("init", 0), 0u) << "a late spawn is initialised at once";
}

TEST_F(AIManagerTest, DeletionRenumbersAndHappensOnceBeforeSpawns)
{
    ai->addBotSpawn("golemB", makeMarker({0, 0, 20}), "aiDefender");
    ai->addBotSpawn("golemC", makeMarker({0, 0, 30}), "aiDefender");
    ai->spawnPendingBots(true); // C, B, A
    ASSERT_EQ(names(), (std::vector<std::string>{"golemC", "golemB", "golemA"}));

    // Bot 1 is named twice, then all of 0, 1 and 2, then 7, which does not exist. Each bot is
    // queued once, so three deletions are pending.
    ai->deleteBot(1);
    ai->deleteBot(1);
    ai->deleteAllBots(); // queues B a third time and the others too
    ai->deleteBot(7);    // no such bot: nothing
    EXPECT_EQ(ai->pendingDeletionCount(), 3u);
    EXPECT_EQ(ai->botCount(), 3u) << "nothing happens before the next update";

    ai->addBotSpawn("golemD", makeMarker({0, 0, 50}), "aiDefender");
    ai->update(0.016f);
    EXPECT_EQ(world.removed, 3);
    EXPECT_EQ(names(), std::vector<std::string>{"golemD"}) << "deletions first, then the spawn";
    // The number is the bot's place when it was spawned; with the three old bots gone first,
    // golemD starts again at 0.
    EXPECT_EQ(ai->getBot(0)->worldObject->number, 0);
}

TEST_F(AIManagerTest, IdsShiftAfterADeletionNumbersStay)
{
    ai->addBotSpawn("golemB", makeMarker({0, 0, 20}), "aiDefender");
    ai->addBotSpawn("golemC", makeMarker({0, 0, 30}), "aiDefender");
    ai->spawnPendingBots(true);
    // The ids are golemC 0, golemB 1 and golemA 2. Removing 1 moves golemA to id 1, while its
    // object's number stays 2, so after a deletion the two can no longer be used for each other.
    ai->deleteBot(1);
    ai->update(0.016f);
    ASSERT_EQ(ai->botCount(), 2u);
    Controller* formerTwo = ai->getBot(1);
    EXPECT_EQ(formerTwo->worldObject->name, "golemA");
    EXPECT_EQ(formerTwo->botId, 1);
    EXPECT_EQ(formerTwo->worldObject->number, 2);
    EXPECT_EQ(ai->getBotByName("golemB"), nullptr);
    EXPECT_EQ(ai->getBotByName("golemA"), formerTwo);
}

TEST_F(AIManagerTest, GroupsActiveAndVisible)
{
    // The last argument is the group; golemA was queued without one and is in group 0.
    ai->addBotSpawn("scout", makeMarker({0, 0, 20}), "aiDefender", 2);
    ai->spawnPendingBots(true); // scout (group 2), golemA (group 0)
    Controller* scout = ai->getBotByName("scout");
    Controller* golem = ai->getBotByName("golemA");
    ASSERT_NE(scout, nullptr);
    EXPECT_EQ(scout->group, 2);

    ai->setActiveBotsGroup(2, false);
    // Drops the entries written so far, so the comparison sees only what this update does.
    log.clear();
    ai->update(0.016f);
    EXPECT_EQ(log, std::vector<std::string>{"update golemA"}) << "an inactive bot is not updated";
    EXPECT_EQ(ai->getBot(scout->botId), scout) << "but still found";

    ai->setVisibleBotsGroup(2, false);
    EXPECT_FALSE(scout->worldObject->isVisible());
    // Checked before all bots are hidden, to show that the group call left group 0 alone.
    EXPECT_TRUE(golem->worldObject->isVisible());
    ai->setVisibleAllBots(false);
    EXPECT_FALSE(golem->worldObject->isVisible());
    ai->setVisibleBot(golem->botId, true);
    EXPECT_TRUE(golem->worldObject->isVisible());

    // Wakes scout again as well, so the next call can show that switching off by id touches one
    // bot only.
    ai->setActiveAllBots(true);
    ai->setActiveBot(golem->botId, false);
    EXPECT_TRUE(scout->active);
    EXPECT_FALSE(golem->active);

    ai->deleteBotsGroup(2);
    ai->update(0.016f);
    EXPECT_EQ(names(), std::vector<std::string>{"golemA"});
}

TEST_F(AIManagerTest, LateSpawnsSetUpTheirObjectBeforeTheController)
{
    // Its clones are JournalObjects too, so a spawned bot's object writes "object init" to the
    // log.
    JournalObject prototype;
    ai->addBotPrototype("journal", &prototype, std::make_unique<FakeBot>("walker"));
    // Serves golemA's request now, so the update below has only "late" to spawn.
    ai->spawnPendingBots(true); // the loading spawn: nothing is set up
    ai->addBotSpawn("late", makeMarker({0, 0, 5}), "journal");
    log.clear();
    ai->update(0.016f);
    // At least two, not exactly two, because only the first two entries and their order matter
    // here.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "object init");
    EXPECT_EQ(log[1].rfind("init", 0), 0u);
}

TEST_F(AIManagerTest, DuplicatePrototypeKeepsTheFirst)
{
    auto other = std::make_unique<WorldObject>("other");
    ai->addBotPrototype("aiDefender", other.get(), std::make_unique<FakeBot>("second"));
    // The refused controller is destroyed at once. It never had a world object, so its entry
    // carries its kind, "second".
    EXPECT_EQ(log, std::vector<std::string>{"delete second"});
    ai->spawnPendingBots(true);
    EXPECT_EQ(ai->getBot(0)->worldObject->type, "enemySpawn");
}

TEST_F(AIManagerTest, WithoutAWorldTheRegistryKeepsItsBots)
{
    // With no world there is no player to aim at, so the bot is still made but its target stays
    // null.
    ai->setWorld(nullptr);
    ai->spawnPendingBots(false);
    ASSERT_EQ(ai->botCount(), 1u);
    EXPECT_EQ(ai->getBot(0)->targetEntity, nullptr);
    ai->deleteAllBots();
    // The deletion also works without a world to remove the object from.
    ai->update(0.016f);
    EXPECT_EQ(ai->botCount(), 0u);
}

} // namespace
