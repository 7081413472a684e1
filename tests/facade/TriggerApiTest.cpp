// Triggers seen from the level scripts: the calls they raise with their
// caller, one-shot triggers that delete themselves during the walk, the
// enable switches and triggers added by scripts.
#include "SmallWorld.h"

#include "platform/core/Log.h"

namespace {

using TriggerApiTest = SmallWorldTest;

// One call stands for one frame of the walk. Enter and exit come from comparing this position with
// the one of the call before, so a crossing needs two calls.
void step(const Vector3& girl) { TriggerManager::getInstance().update(girl); }

TEST_F(TriggerApiTest, EnterAndExitRunWithTheTriggerAsCallerAndItsFather)
{
    place(d_, "resorte01", "spring");
    addTrigger("tResorte01", std::string(kD) + "_resorte01");
    TriggerManager::getInstance().initTriggers();
    // The function name is onEnter or onExit followed by the trigger's name, so tResorte01 gives
    // onEntertResorte01. The argument f is the name of the father. tostring turns a missing target
    // into the text nil, which record can then join.
    run("function onEntertResorte01(f)\n"
        "  record('enter:' .. f .. ':' .. lm:getCaller():getWorldObjectType() .. ':' ..\n"
        "         lm:getCallerFather():getWorldObjectType())\n"
        "end\n"
        "function onExittResorte01(f) record('exit:' .. tostring(lm:getCallerTarget())) end");
    // The walk is outside, inside, still inside, outside. The third position raises nothing, so
    // one enter and one exit are recorded.
    for (Vector3 p : {Vector3(9, 0, 0), Vector3(0, 0, 0), Vector3(0.5f, 0.5f, 0), Vector3(9, 0, 0)})
        step(p);
    EXPECT_EQ(global("ran"), "enter:Nimbrels_D_asteroidesBalistas_resorte01:trigger:spring exit:nil");
    EXPECT_EQ(LogicManager::getInstance().getCaller(), nullptr) << "no caller once the call is over";
}

TEST_F(TriggerApiTest, AFatherNameIsAnArgumentNeverCode)
{
    // Read as Lua source, this name would close the string and the call, run an assignment and
    // comment out the rest. It has to reach f unchanged, and hacked has to stay nil.
    addTrigger("tOdd", "x\") hacked = true --");
    run("function onEntertOdd(f) got = f end");
    platform::LogCapture trace;
    step(Vector3());
    EXPECT_EQ(global("got"), "x\") hacked = true --");
    EXPECT_EQ(global("hacked"), "nil");
    EXPECT_FALSE(trace.contains("SLB Exception"));
}

TEST_F(TriggerApiTest, AMissingLevelFunctionIsACaughtErrorAndTheEdgeStillCounts)
{
    // No onEntertBare is defined, so the call fails inside Lua. The trigger still notes that the
    // girl is inside, which keeps the failed call from being raised again on the next step.
    Trigger* bare = addTrigger("tBare");
    platform::LogCapture trace;
    step(Vector3());
    EXPECT_TRUE(trace.contains("attempt to call a nil value"));
    EXPECT_TRUE(bare->isInside());
}

TEST_F(TriggerApiTest, AOneShotTriggerDeletesItselfWhileTheOthersAreStillTested)
{
    addTrigger("tA");
    addTrigger("tB");
    // The second deleteCaller repeats the first while the function of tA is still running, and has
    // to be harmless. The lookup right after it already gives nil. tB passes the girl and nil,
    // neither of which is a trigger to delete.
    run("function onEntertA(f) record('A'); lm:deleteCaller(lm:getCaller()); lm:deleteCaller(lm:getCaller())\n"
        "  record(tostring(lm:getWorldObject('tA'))) end\n"
        "function onExittA(f) record('exitA') end\n"
        "function onEntertB(f) record('B'); lm:deleteCaller(lm:getWorldObject('chica')); lm:deleteCaller(nil) end\n"
        "function onExittB(f) record('exitB') end");
    step(Vector3());
    // Leaving raises the exit of tB alone, because tA was gone before the girl moved away.
    step(Vector3(9, 9, 9));
    EXPECT_EQ(global("ran"), "A nil B exitB");
    EXPECT_EQ(TriggerManager::getInstance().getTrigger("tA"), nullptr);
    EXPECT_EQ(TriggerManager::getInstance().size(), 1u);
    EXPECT_EQ(log, std::vector<std::string>{}) << "the girl was not touched";
}

TEST_F(TriggerApiTest, DisabledTriggersDoNotFireAndEmptyNamesAreIgnored)
{
    Trigger* zone = addTrigger("tZone");
    run("function onEntertZone(f) record('enter') end\n"
        "function onExittZone(f) record('exit') end");
    step(Vector3());
    run("lm:disableTrigger('tZone'); lm:disableTrigger(''); lm:enableTrigger(''); lm:disableTrigger('nobody')");
    EXPECT_FALSE(zone->isEnable());
    step(Vector3(9, 0, 0)); // left while disabled: no exit
    // The girl left and came back while the trigger was off, so neither move is recorded. Once it
    // is enabled again, the next step counts as a fresh entry even though no exit was ever raised,
    // hence two enters.
    step(Vector3());
    run("lm:enableTrigger('tZone')");
    step(Vector3()); // the girl is found inside again
    EXPECT_EQ(global("ran"), "enter enter");
}

TEST_F(TriggerApiTest, ScriptsAddTriggersWithARowOrderMatrixAndMaxCornerFirst)
{
    place(d_, "puerta", "doorway");
    // The translation sits in the last row of the matrix, so m puts the box at x = 20. The second
    // tNew would stand at the origin, but its name is taken. tDup shares the box of the first and
    // is added with its last argument false, so it exists and stays silent.
    run("function onEntertNew(f) record('new:' .. f .. ':' .. lm:getCallerFather():getWorldObjectType()) end\n"
        "function onEntertDup(f) record('dup') end\n"
        "local m = {1,0,0,0, 0,1,0,0, 0,0,1,0, 20,0,0,1}\n"
        "lm:addTrigger('tNew', m, 2,2,2, -2,-2,-2, 'Nimbrels_D_asteroidesBalistas_puerta', 'ERROR', true)\n"
        "lm:addTrigger('tNew', {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}, 2,2,2, -2,-2,-2, 'x', 'ERROR', true)\n"
        "lm:addTrigger('', m, 2,2,2, -2,-2,-2, 'x', 'ERROR', true)\n"
        "lm:addTrigger('tDup', m, 2,2,2, -2,-2,-2, 'ERROR', 'ERROR', false)");
    Trigger* added = TriggerManager::getInstance().getTrigger("tNew");
    ASSERT_NE(added, nullptr);
    EXPECT_FLOAT_EQ(added->getPosition().x, 20) << "the first trigger of the name stays";
    EXPECT_FLOAT_EQ(added->getMax().x, 2);
    EXPECT_FLOAT_EQ(added->getMin().y, -2);
    EXPECT_EQ(TriggerManager::getInstance().size(), 2u);
    step(Vector3());
    // Relative to the centre at x = 20 the point is (1.9, 1, -2). It lies within the half size of
    // 2, and exactly on the lower z face, which counts as inside.
    step(Vector3(21.9f, 1, -2));
    EXPECT_EQ(global("ran"), "new:Nimbrels_D_asteroidesBalistas_puerta:doorway");
}

TEST_F(TriggerApiTest, ATriggerAddedByItsNeighboursScriptDuringTheWalk)
{
    addTrigger("tM");
    // The script changes the set of triggers while update is still walking through it. Two steps
    // follow, so a trigger that the first walk does not reach can fire in the second. tM itself is
    // not raised twice, because the girl has stayed inside it.
    run("function onEntertM(f) record('M')\n"
        "  lm:addTrigger('tZ', {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}, 1,1,1, -1,-1,-1, 'ERROR', 'ERROR', true)\n"
        "  lm:addTrigger('tA', {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1}, 1,1,1, -1,-1,-1, 'ERROR', 'ERROR', true)\n"
        "end\n"
        "function onEntertZ(f) record('Z') end\n"
        "function onEntertA(f) record('A') end");
    step(Vector3());
    step(Vector3());
    EXPECT_EQ(global("ran"), "M Z A");
}

TEST_F(TriggerApiTest, ObjectMethodsOfATrigger)
{
    addTrigger("tMove");
    // After the move the box is around x = 10, so the step at the origin records nothing and the
    // one at 10.5 does. setData, activate and destroy must leave the trigger working, or that last
    // entry would be lost.
    run("local t = lm:getWorldObject('tMove')\n"
        "t:move({10, 0, 0})\n"
        "kind = t:getWorldObjectType()\n"
        "t:setEnable(false); off = t:isEnable()\n"
        "t:setEnable(true); can = t:canActivate()\n"
        "t:setData(SLB.Value())\n"
        "t:activate(); t:destroy()\n"
        "function onEntertMove(f) record('moved') end");
    step(Vector3());
    step(Vector3(10.5f, 0, 0));
    EXPECT_EQ(global("kind"), "trigger");
    EXPECT_EQ(global("off"), "false");
    EXPECT_EQ(global("can"), "false");
    EXPECT_EQ(global("ran"), "moved");
}

} // namespace
