/*
 * Checks that Lua code calling the published LogicManager methods reaches the bots in AIManager.
 * SetUp starts the script host anew, spawns three bots and stores the facade in the Lua global lm,
 * which the scripts use. A test runs a piece of Lua, then either reads its result back from a Lua
 * global or looks at the bots directly in C++. Deletions asked for by a script take effect only
 * when the test calls update.
 */
#include "BotFakes.h"

#include "gameplay/ai/AIManager.h"
#include "logic/facade/LogicManager.h"
#include "logic/scripting/ScriptingManager.h"
#include "platform/core/Log.h"
#include "render/frame/RenderObject.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <string>

namespace {

// Three bots, "b0" (group 0), "b1" (group 5) and "b2" (group 5), reached
// through the published "LogicManager" methods.
class BotScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptingManager& host = ScriptingManager::getInstance();
        // Released before init, so a test does not build on the host state left by the one before.
        host.release();
        std::filesystem::path empty = std::filesystem::path(NIMBRELS_BINARY_DIR) / "bot_script_fixtures" / "empty";
        std::filesystem::create_directories(empty);
        host.init(empty.string() + "/");
        LogicManager::getInstance().restart();

        ai->clear();
        ai->setWorld(&world);
        prototype.setRenderInstance(std::make_unique<RenderObject>());
        prototype.physicsEnabled = false;
        ai->addBotPrototype("aiDefender", &prototype, std::make_unique<FakeBot>("golem"));
        const struct {
            const char* name;
            int group;
        } spawns[] = {{"b2", 5}, {"b1", 5}, {"b0", 0}}; // served last queued first
        // Served from the back, b0, b1 and b2 get ids 0, 1 and 2. The scripts below rely on the id
        // matching the digit in the name.
        for (const auto& s : spawns)
            ai->addBotSpawn(s.name, std::make_unique<WorldObject>("enemySpawn"), "aiDefender", s.group);
        ai->spawnPendingBots(true);
        // Has to come after the host's init, since it runs in the Lua state the tests go on using.
        run("lm = SLB.LogicManager.getInstance()");
    }
    void TearDown() override
    {
        // The manager lets go of its bots before the world frees the objects they point to.
        ai->clear();
        ai->setWorld(nullptr);
        world.island.clear();
        LogicManager::getInstance().restart();
    }

    static void run(const std::string& code) { ScriptingManager::getInstance().doString(code); }
    // Returns a Lua global as text, so a boolean reads "true" or "false" and an unset global
    // "nil".
    static std::string global(const char* name)
    {
        lua_State* L = ScriptingManager::getInstance().luaState();
        lua_getglobal(L, name);
        // luaL_tolstring pushes the text it returns onto the Lua stack. The std::string copies it
        // before the stack is emptied below, after which the pointer could no longer be relied on.
        std::string text = lua_isnil(L, -1) ? "nil" : luaL_tolstring(L, -1, nullptr);
        lua_settop(L, 0);
        return text;
    }
    Controller* bot(const char* name) const { return ai->getBotByName(name); }

    AIManager* ai = AIManager::getInstance();
    FakeWorld world;
    WorldObject prototype{"golem"};
};

TEST_F(BotScriptTest, LookupsByIdAndName)
{
    // The ids run from 0 to 2, so -1 and 3 test just outside both ends, and 1.9 is cut to 1 rather
    // than rounded to 2.
    run("same = lm:getBot(1) == lm:getBotByName('b1')\n"
        "truncated = lm:getBot(1.9) == lm:getBot(1)\n"
        "none = lm:getBot(-1) == nil and lm:getBot(3) == nil and lm:getBotByName('zz') == nil");
    // A script that failed before its assignment would leave the global unset, which reads "nil"
    // and fails here.
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("truncated"), "true");
    EXPECT_EQ(global("none"), "true");
}

TEST_F(BotScriptTest, ActiveAndVisibleByIdGroupAndAll)
{
    run("lm:setActiveBotsGroup(5, false)\n"
        "lm:setVisibleBot(0, false)\n"
        "lm:setActiveBot(99, false)\n"); // no such bot: nothing
    EXPECT_TRUE(bot("b0")->active);
    EXPECT_FALSE(bot("b1")->active);
    EXPECT_FALSE(bot("b2")->active);
    // Hidden but still active: the two flags are set independently.
    EXPECT_FALSE(bot("b0")->worldObject->isVisible());
    EXPECT_TRUE(bot("b1")->worldObject->isVisible());

    run("lm:setActiveAllBots(true)\n"
        "lm:setVisibleBotsGroup(5, false)\n"
        "lm:setActiveBot(0, 0)"); // 0 is true in Lua
    EXPECT_TRUE(bot("b0")->active);
    EXPECT_TRUE(bot("b2")->active);
    EXPECT_FALSE(bot("b2")->worldObject->isVisible());
    run("lm:setVisibleAllBots(true)");
    EXPECT_TRUE(bot("b2")->worldObject->isVisible());
}

TEST_F(BotScriptTest, DeletionsWaitForTheNextUpdateAndHappenOnce)
{
    // 1.5 is cut to 1 and group 5 holds b1 and b2, so b1 is asked for three times and b2 once: two
    // deletions are pending.
    run("held = lm:getBot(1)\n"
        "lm:deleteBot(1)\n"
        "lm:deleteBot(1.5)\n"
        "lm:deleteBotsGroup(5)\n");
    EXPECT_EQ(ai->botCount(), 3u);
    EXPECT_EQ(ai->pendingDeletionCount(), 2u) << "b1 queued once, b2 by its group";
    ai->update(0.016f);
    EXPECT_EQ(world.removed, 2);
    ASSERT_EQ(ai->botCount(), 1u);
    // The script still holds the deleted bot; nothing finds it any more.
    run("gone = held ~= nil and lm:getBotByName('b1') == nil\n"
        "lm:deleteAllBots()");
    EXPECT_EQ(global("gone"), "true");
    ai->update(0.016f);
    EXPECT_EQ(ai->botCount(), 0u);
}

// An animation instance without a skeleton that records each look direction and counts the stops.
struct LookingInstance : InstanceSkeletalAnimation {
    LookingInstance() : InstanceSkeletalAnimation(nullptr) { }
    void lookAt(const Vector3& d) override { looks.push_back(d); }
    void stopLookAt() override { ++stops; }
    std::vector<Vector3> looks;
    int stops = 0;
};

TEST_F(BotScriptTest, LookAtChoosesTheGirlOrABot)
{
    auto girl = std::make_unique<LookingInstance>();
    // Kept before ownership moves to the player's object, so the test can read the records
    // afterwards.
    LookingInstance* girlHead = girl.get();
    world.player.setAnimationInstance(std::move(girl));
    auto golem = std::make_unique<LookingInstance>();
    LookingInstance* golemHead = golem.get();
    bot("b1")->worldObject->setAnimationInstance(std::move(golem));

    // The test for -1 is made on the number as given, before truncation. That is why -1.5 does not
    // reach the girl although it truncates to -1, and as a bot id -1 finds nobody.
    run("lm:lookAt(-1, 1, 2, 3)\n"   // exactly -1: the girl
        "lm:lookAt(1.7, 4, 5, 6)\n"  // truncated: bot 1
        "lm:lookAt(-1.5, 7, 8, 9)\n" // bot -1: nobody
        "lm:lookAt(0, 7, 8, 9)\n"    // bot 0 has no instance: nothing
        "lm:stopLookAt(-1)\n"
        "lm:stopLookAt(1)");
    // One entry here and one for the golem also prove that the calls with -1.5 and 0 reached
    // neither of them.
    ASSERT_EQ(girlHead->looks.size(), 1u);
    EXPECT_EQ(girlHead->looks[0], Vector3(1, 2, 3));
    ASSERT_EQ(golemHead->looks.size(), 1u);
    EXPECT_EQ(golemHead->looks[0], Vector3(4, 5, 6));
    EXPECT_EQ(girlHead->stops, 1);
    EXPECT_EQ(golemHead->stops, 1);
}

TEST_F(BotScriptTest, WrongCallsAreScriptErrors)
{
    // Must exist before the first wrong call, as the errors are read from the log and do not end
    // the test.
    platform::LogCapture capture;
    // The colon passes lm itself, which is not counted, so this call has 0 arguments.
    run("lm:getBot()");
    EXPECT_TRUE(capture.contains("Error number of arguments (given 0 -> expected 1)"));
    run("lm:deleteAllBots(1)");
    EXPECT_TRUE(capture.contains("Error number of arguments (given 1 -> expected 0)"));
    // Called with a dot, so 0 stands where the object is expected and the object check fails.
    run("SLB.LogicManager.getBot(0)");
    EXPECT_TRUE(capture.contains("Invalid object for this method"));
    EXPECT_EQ(ai->botCount(), 3u);
}

} // namespace
