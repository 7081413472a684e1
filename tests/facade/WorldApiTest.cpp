// The script API of objects, triggers and sections on a small world, driven
// from real Lua in the demo scripts' style.
#include "SmallWorld.h"

#include "platform/core/Log.h"

namespace {

using WorldApiTest = SmallWorldTest;

// What getWorldObject gives, as the object's type text ("none" for nil).
std::string typesOf(const std::vector<std::string>& names)
{
    // Builds a Lua chunk that appends one word per name to the global found, with a space before
    // all but the first. The names are pasted between single quotes without escaping, so they must
    // not contain a quote themselves.
    std::string code = "found = ''\n";
    for (const std::string& name : names) {
        code +=
            "do local o = lm:getWorldObject('" + name +
            "')\n"
            "found = found .. (found == '' and '' or ' ') .. (o and tostring(o:getWorldObjectType()) or 'none') end\n";
    }
    return code;
}

TEST_F(WorldApiTest, LookUpIsTheGirlThenTheSectionsInMapOrderThenTheTriggers)
{
    place(d_, "roca01", "rock");
    // place puts the section's name in front, so the same short name in two sections gives two
    // different full names.
    place(i_, "roca01", "otherRock");
    ProbeObject* sectionChica = place(d_, "x", "sectionChica");
    // Were the sections asked before the girl, looking up chica would give sectionChica instead of
    // girl.
    d_->addObject("chica", sectionChica, false); // a section object under the bare name "chica"
    d_->addLight(std::string(kD) + "_luz01", std::make_unique<LabelledLight>());
    place(i_, "tShared", "objectNotTrigger");
    // The object is entered a second time under its bare name, so that it competes with the
    // trigger tShared added below. The section's object has to win.
    i_->addObject("tShared", i_->getObjects().at(std::string(kI) + "_tShared"), false);
    addTrigger("tShared");
    addTrigger("tGate");

    // Pairs a name with the type text it should give. Chica with a capital finds nothing, so the
    // lookup is case sensitive.
    struct Case {
        const char* name;
        const char* found;
    } cases[] = {
        {"chica", "girl"},
        {"Nimbrels_D_asteroidesBalistas_roca01", "rock"},
        {"Nimbrels_I_islaPinguino_roca01", "otherRock"},
        {"Nimbrels_D_asteroidesBalistas_luz01", "light"},
        {"tGate", "trigger"},
        {"tShared", "objectNotTrigger"},
        {"Chica", "none"},
        {"nothing", "none"},
        {"", "none"},
    };
    std::vector<std::string> names;
    std::string expected;
    // The names and the expected words come from the same pass, so the n-th word of found always
    // answers the n-th case.
    for (const Case& c : cases) {
        names.push_back(c.name);
        expected += (expected.empty() ? "" : " ") + std::string(c.found);
    }
    run(typesOf(names));
    EXPECT_EQ(global("found"), expected);
}

TEST_F(WorldApiTest, ActivatingAndEnablingByNameReachObjectsAndTriggers)
{
    place(d_, "molino01", "mill");
    Trigger* gate = addTrigger("tGate");
    // The log holds what the probe objects were asked to do. A trigger writes nothing there, so
    // the gate is checked through isEnable, and the unknown names must leave no entry.
    run("lm:activateWorldObjectByName('Nimbrels_D_asteroidesBalistas_molino01')\n"
        "lm:activateWorldObjectByName('nothing')\n"
        "lm:setEnableWorldObject('Nimbrels_D_asteroidesBalistas_molino01', false)\n"
        "lm:setEnableWorldObject('tGate', false)\n"
        "lm:setEnableWorldObject('nothing', true)\n"
        "lm:activateWorldObject(lm:getWorldObject('chica'))");
    EXPECT_EQ(log, (std::vector<std::string>{"activate:mill", "disable:mill", "activate:girl"}));
    EXPECT_FALSE(gate->isEnable());
}

TEST_F(WorldApiTest, EnablePhysicsActsOnWorldObjectsWithABodyOnly)
{
    ProbeObject* wall = place(d_, "muro01", "wall");
    wall->giveBody();
    place(d_, "decor", "decor");
    addTrigger("tWall");
    // Drops whatever the set-up may have logged, so that the comparison below sees the script's
    // calls alone.
    log.clear();
    platform::LogCapture trace;
    // Four outcomes are covered: an object with a body is switched, while an object without one, a
    // trigger and an unknown name are left as they were. The trace line is written even for calls
    // that change nothing.
    run("lm:enablePhysics('Nimbrels_D_asteroidesBalistas_muro01', false)\n"
        "lm:enablePhysics('Nimbrels_D_asteroidesBalistas_decor', false)\n"
        "lm:enablePhysics('tWall', false)\n"
        "lm:enablePhysics('nothing', true)");
    EXPECT_EQ(log, std::vector<std::string>{"physicsOff:wall"});
    EXPECT_FALSE(wall->isPhysicsEnabled());
    EXPECT_TRUE(trace.contains("LogicManager::enablePhysics -> Nimbrels_D_asteroidesBalistas_muro01 false"));
    EXPECT_TRUE(trace.contains("LogicManager::enablePhysics -> tWall false"));
    EXPECT_TRUE(trace.contains("LogicManager::enablePhysics -> nothing true"));
    // Switching physics off must not be taken for disabling the trigger.
    EXPECT_TRUE(TriggerManager::getInstance().getTrigger("tWall")->isEnable());
}

TEST_F(WorldApiTest, SectionsSwitchPhysicsAndResetByName)
{
    place(d_, "a", "dA");
    place(i_, "b", "iB");
    // The second call finds the section already switched off and does not pass the order on again,
    // so physicsOff:iB is logged once. Unknown section names are skipped.
    run("lm:enableScenePhysics('Nimbrels_I_islaPinguino', false)\n"
        "lm:enableScenePhysics('Nimbrels_I_islaPinguino', false)\n"
        "lm:enableScenePhysics('Nimbrels_X', false)\n"
        "lm:resetScene('Nimbrels_D_asteroidesBalistas')\n"
        "lm:resetScene('Nimbrels_X')");
    EXPECT_EQ(log, (std::vector<std::string>{"physicsOff:iB", "reset:dA"}));
    EXPECT_FALSE(i_->isActive());
    EXPECT_TRUE(d_->isActive());
}

TEST_F(WorldApiTest, CheckpointsAndInterestPointsGoToTheWorld)
{
    addTrigger("tCheck");
    // The second argument of executeScript becomes the caller, which is how getCaller gives tCheck
    // here. The interest point numbers are cut towards zero: 2.9 becomes 2 and -1.5 becomes -1,
    // where rounding down would give -2. A checkpoint call without a trigger is passed on too.
    LogicManager::getInstance().executeScript(
        "lm:handleCheckpoint(lm:getCaller(), 'Nimbrels_D_asteroidesBalistas_spawn_D01', false)\n"
        "lm:handleCheckpoint(nil, 'Nimbrels_D_asteroidesBalistas_chica', true)\n"
        "lm:showNextInterestPoint(2.9)\n"
        "lm:showNextInterestPoint(-1.5)\n"
        "lm:hideInterestPoint('Nimbrels_D_asteroidesBalistas_punto01')",
        TriggerManager::getInstance().getTrigger("tCheck"));
    EXPECT_EQ(log, (std::vector<std::string>{"checkpoint:Nimbrels_D_asteroidesBalistas_spawn_D01",
                                             "checkpoint:Nimbrels_D_asteroidesBalistas_chica:forced", "showNext:2",
                                             "showNext:-1", "hide:Nimbrels_D_asteroidesBalistas_punto01"}));
    EXPECT_FALSE(TriggerManager::getInstance().getTrigger("tCheck")->isEnable())
        << "the offering trigger is spent whatever the world decided";
}

TEST_F(WorldApiTest, TheCallsDoNothingWithoutAWorld)
{
    // With no current world even the girl cannot be found, while tGate still can, because triggers
    // are kept by their own manager.
    setCurrentMultiScene(nullptr);
    addTrigger("tGate");
    // A Lua error would stop the chunk at the failing line, so done being set at the end shows
    // that none of the calls before it raised one.
    run("a = lm:getWorldObject('chica')\n"
        "b = lm:getWorldObject('tGate'):getWorldObjectType()\n"
        "lm:resetScene('Nimbrels_D_asteroidesBalistas')\n"
        "lm:enableScenePhysics('Nimbrels_D_asteroidesBalistas', true)\n"
        "lm:showNextInterestPoint(1)\n"
        "lm:hideInterestPoint('x')\n"
        "lm:handleCheckpoint(lm:getWorldObject('tGate'), 'spawn', true)\n"
        "done = true");
    EXPECT_EQ(global("a"), "nil");
    EXPECT_EQ(global("b"), "trigger");
    EXPECT_EQ(global("done"), "true");
    // The checkpoint call disables its trigger before or without any answer from a world.
    EXPECT_FALSE(TriggerManager::getInstance().getTrigger("tGate")->isEnable());
    EXPECT_TRUE(log.empty());
}

} // namespace
