// The start island's triggers as the shipped scripts define them, walked
// through on a small world: the guides shown in turn, the checkpoint, the
// wall that rises, and one-shot triggers that delete themselves.
#include "SmallWorld.h"

#include "platform/core/Log.h"

namespace {

// Walks a point through triggers on a small world and compares the log of what the shipped scripts
// did to it. SetUp builds the world first and then replaces the fixture's empty script state with
// the shipped scripts. The tests add triggers by name, init them, and call update with one
// position after another; entering a volume runs the script function named after it.
class DemoTriggersTest : public SmallWorldTest {
protected:
    void SetUp() override
    {
        SmallWorldTest::SetUp();
        ScriptingManager& host = ScriptingManager::getInstance();
        host.release();
        ASSERT_TRUE(host.init(std::string(NIMBRELS_SOURCE_DIR) + "/data/scripts/"));
    }
};

TEST_F(DemoTriggersTest, EveryStartIslandTriggerHasBothFunctions)
{
    // Collects every missing name in one string, so a single failure lists them all, such as "
    // onExittAvisoD".
    run("missing = ''\n"
        "for _, t in ipairs({'tCheckpointD01', 'tPunto01', 'tPunto02', 'tVivaD', 'tAvisoD', 'tResorte01',\n"
        "                    'tBarril01', 'tGolpeMolinillo01', 'tTutoPlaneo', 'tTourAPI'}) do\n"
        "  for _, edge in ipairs({'onEnter', 'onExit'}) do\n"
        "    if type(_G[edge .. t]) ~= 'function' then missing = missing .. ' ' .. edge .. t end\n"
        "  end\n"
        "end");
    EXPECT_EQ(global("missing"), "");
}

TEST_F(DemoTriggersTest, WalkingTheStartIslandShowsTheGuidesInTurnAndTakesTheCheckpoint)
{
    ProbeObject* wall = place(d_, "muro01", "wall");
    wall->giveBody();
    addTrigger("tPunto01", "ERROR", "ERROR", Vector3(0, 0, 0));
    addTrigger("tCheckpointD01", "ERROR", "ERROR", Vector3(10, 0, 0));
    addTrigger("tPunto02", "ERROR", "ERROR", Vector3(20, 0, 0));
    TriggerManager& triggers = TriggerManager::getInstance();
    triggers.initTriggers();
    // Drops what placing the wall and starting the triggers may have logged, so only the walk is
    // compared.
    log.clear();

    platform::LogCapture trace;
    // Steps of 2.5 are exact in a float, so the 13 positions land on 0, 10 and 20, where the
    // triggers stand.
    for (float x = -5; x <= 25; x += 2.5f)
        triggers.update(Vector3(x, 0, 0));
    EXPECT_FALSE(trace.contains("SLB Exception")) << (trace.lines().empty() ? "" : trace.lines().back());

    EXPECT_EQ(
        log, (std::vector<std::string>{"showNext:1", "checkpoint:Nimbrels_D_asteroidesBalistas_spawn_D01",
                                       "enable:wall", "physicsOn:wall", "hide:Nimbrels_D_asteroidesBalistas_punto02"}));
    EXPECT_EQ(triggers.getTrigger("tPunto01"), nullptr) << "one-shot";
    EXPECT_EQ(triggers.getTrigger("tPunto02"), nullptr) << "one-shot";
    // An ASSERT, because the next line dereferences the result.
    ASSERT_NE(triggers.getTrigger("tCheckpointD01"), nullptr);
    EXPECT_FALSE(triggers.getTrigger("tCheckpointD01")->isEnable()) << "spent by handleCheckpoint";

    // Walking back does not take the checkpoint again.
    log.clear();
    for (float x = 25; x >= -5; x -= 2.5f)
        triggers.update(Vector3(x, 0, 0));
    EXPECT_TRUE(log.empty());
}

} // namespace
