// LogicManager core: the caller around code runs, the entity registry and
// its id sequence, destroyed callers, and the published core methods.
#include "FacadeFixture.h"
#include "gameplay/objects/EntityRegistry.h"

#include "platform/core/Log.h"

#include <memory>

namespace {

using LogicManagerTest = FacadeTest;

// Checks the core of the facade from Lua: which object counts as the caller while code runs, how
// registry ids are given and looked up, and how calls with wrong or dead objects are refused. Code
// started with executeScript has a caller, while code started with run has none. Most tests hand a
// FakeObject to executeScript, let the script store what it sees in globals, and compare those
// globals as text. Failed calls show up as messages in the captured log.
TEST_F(LogicManagerTest, CallerFatherAndTargetInsideATriggerFunction)
{
    FakeObject father("WorldObject", EntityRegistry::kKindWorldObject);
    FakeObject trigger("trigger", EntityRegistry::kKindTrigger);
    trigger.father = &father;
    run("atLoad = tostring(lm:getCaller())\n"
        "function onEnterGate(fatherName)\n"
        "  local c = lm:getCaller()\n"
        "  callerType = c:getWorldObjectType()\n"
        "  fatherType = lm:getCallerFather():getWorldObjectType()\n"
        "  noTarget = lm:getCallerTarget() == nil\n"
        "  argument = fatherName\n"
        "  lm:executeTrack('none')\n"
        "  afterMissingTrack = tostring(lm:getCaller() ~= nil)\n"
        "  lm:delayCommand('now', 'record(\\'inner\\')', 5000, nil)\n"
        "  lm:executeTrack('now')\n"
        "  afterTrack = tostring(lm:getCaller())\n"
        "end");
    LogicManager::getInstance().executeScript("onEnterGate(\"father\")", &trigger);
    EXPECT_EQ(global("atLoad"), "nil");
    EXPECT_EQ(global("callerType"), "trigger");
    EXPECT_EQ(global("fatherType"), "WorldObject");
    EXPECT_EQ(global("noTarget"), "true");
    EXPECT_EQ(global("argument"), "father");
    EXPECT_EQ(global("afterMissingTrack"), "true"); // nothing ran
    EXPECT_EQ(global("ran"), "inner");
    EXPECT_EQ(global("afterTrack"), "nil"); // an inner run leaves no caller
    EXPECT_EQ(LogicManager::getInstance().getCaller(), nullptr);
}

TEST_F(LogicManagerTest, IdsComeFromOneSequenceAcrossKinds)
{
    // Takes an id and gives it up before the third object registers. With n for this one, the
    // trigger gets n + 1 and the third n + 2, so the freed id is not used again.
    auto first = std::make_unique<FakeObject>("WorldObject", EntityRegistry::kKindWorldObject);
    FakeObject trigger("trigger", EntityRegistry::kKindTrigger);
    first.reset();
    FakeObject third("WorldObject", EntityRegistry::kKindWorldObject);
    EXPECT_EQ(trigger.id, third.id - 1);
    EXPECT_GT(trigger.id, 0);
    EXPECT_EQ(EntityRegistry::getInstance().getEntity(trigger.id, EntityRegistry::kKindTrigger), &trigger);
    // The right id under the wrong kind finds nothing; both must match.
    EXPECT_EQ(EntityRegistry::getInstance().getEntity(trigger.id, EntityRegistry::kKindWorldObject), nullptr);
    // This was the first object's id, which its destructor removed.
    EXPECT_EQ(EntityRegistry::getInstance().getEntity(trigger.id - 1, EntityRegistry::kKindWorldObject), nullptr);
    EntityRegistry::getInstance().removeEntity(12345678, 7); // unknown: nothing
}

TEST_F(LogicManagerTest, DestroyedCallerNeverRunsAndReadsAsNone)
{
    auto golem = std::make_unique<FakeObject>("golem", EntityRegistry::kKindWorldObject);
    // The delay is 0, but the command waits for the next update, which leaves time to destroy its
    // caller first.
    LogicManager::getInstance().getSequencer()->addCommand("golem", "record('waypoint')", 0, golem.get());
    golem.reset();
    clock_.advance(10);
    LogicManager::getInstance().update();
    EXPECT_EQ(global("ran"), "");

    // The caller destroyed while its own code runs: getCaller is nil afterwards.
    auto caller = std::make_unique<FakeObject>("trigger", EntityRegistry::kKindTrigger);
    FakeObject killer("WorldObject", EntityRegistry::kKindWorldObject);
    // Lets the script destroy its own caller: activating the father resets the pointer while
    // onEnterT is still running.
    killer.onActivate = [&] { caller.reset(); };
    caller->father = &killer;
    // kept is a global on purpose, so the handle outlives both the function and the object for the
    // checks below.
    run("function onEnterT(f) kept = lm:getCaller(); lm:getCallerFather():activate(); gone = lm:getCaller() == nil "
        "end");
    LogicManager::getInstance().executeScript("onEnterT(\"killer\")", caller.get());
    EXPECT_EQ(global("gone"), "true");

    // A script that kept it in a global cannot reach it any more.
    platform::LogCapture log;
    run("keptType = kept:getWorldObjectType()");
    EXPECT_TRUE(log.contains("Invalid object for this method"));
    run("lm:delayCommand('later', \"record(tostring(lm:getCaller()))\", 0, kept)");
    clock_.advance(10);
    LogicManager::getInstance().update();
    // The command does run, unlike the golem's above: ran was empty and now holds the text "nil",
    // recorded from getCaller. A caller already dead when the command is queued counts as no
    // caller, while one that dies in the queue takes its command with it.
    EXPECT_EQ(global("ran"), "nil"); // a stale handle is no caller
}

TEST_F(LogicManagerTest, WrongCallsOfTheFacadeFailWithTheBindingMessages)
{
    struct Case {
        const char* code;
        const char* message;
    };
    // The messages count in two ways. The number of arguments leaves out the object before the
    // colon, so lm:getBot() gives 0, but the position after # includes it, so the first argument
    // is #2 and the fourth is #5. Calling a method with a dot leaves the object out, and calling
    // the static getInstance with a colon passes the class as an extra argument.
    const Case cases[] = {
        {"lm:getBot()", "Error number of arguments (given 0 -> expected 1)"},
        {"lm:getCaller(1)", "Error number of arguments (given 1 -> expected 0)"},
        {"lm:delayCommand('a', 'b', 1)", "Error number of arguments (given 3 -> expected 4)"},
        {"lm:clearTrack('a', 'b', 'c', 'd')", "Error number of arguments (given 4 -> expected 1)"},
        {"lm.getCaller()", "Invalid object for this method"},
        {"SLB.LogicManager.print('x')", "Invalid object for this method"},
        {"SLB.LogicManager:getInstance()", "Error number of arguments (given 1 -> expected 0)"},
        {"lm:print(nil)", "Expected string at #2"},
        {"lm:delayCommand(nil, 'x', 0, nil)", "Expected string at #2"},
        {"lm:delayCommand('a', 'x', 0, SLB.InterfaceWorldObject)",
         "Expected object of type InterfaceWorldObject at #5"},
    };
    for (const Case& c : cases) {
        platform::LogCapture log;
        run(c.code);
        EXPECT_TRUE(log.contains(c.message)) << c.code;
    }
    // The refused delayCommand calls must not have queued anything before they failed.
    EXPECT_EQ(LogicManager::getInstance().getSequencer()->pendingCount(), 0u);
}

// Scripts can relabel any userdata with a class's metatable; the published
// classes never take such a block for one of their objects.
TEST_F(LogicManagerTest, RelabelledObjectsAreRefused)
{
    struct Case {
        const char* code;
        const char* message;
    };
    // Each case puts one class's metatable on a block of another kind, a file or a Value, then
    // uses it as the object or as an argument. The last has no message to look for: it must reach
    // done = true, and the activation count shows that nothing was activated.
    const Case cases[] = {
        {"local mt = getmetatable(SLB.Value()); debug.setmetatable(io.stdout, mt); SLB.Value.setInt(io.stdout, 3)",
         "Invalid object for this method"},
        {"local v = SLB.Value(); debug.setmetatable(v, getmetatable(lm)); v:getCaller()",
         "Invalid object for this method"},
        {"local v = SLB.Value(); debug.setmetatable(v, getmetatable(lm)); v:print('x')",
         "Invalid object for this method"},
        {"local f = io.tmpfile(); debug.setmetatable(f, getmetatable(SLB.Value())); lm:getCaller():setData(f)",
         "Can not get a reference of class Value"},
        {"local f = io.tmpfile(); debug.setmetatable(f, getmetatable(lm:getCaller())); lm:activateWorldObject(f); done "
         "= true",
         nullptr},
    };
    FakeObject object("WorldObject", EntityRegistry::kKindWorldObject);
    int activations = 0;
    object.onActivate = [&] { ++activations; };
    for (const Case& c : cases) {
        platform::LogCapture log;
        // Passed as the caller because two of the cases take a world object from lm:getCaller().
        LogicManager::getInstance().executeScript(c.code, &object);
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message)) << c.code;
        }
        // Collects after every case, so that finalizers run on the relabelled blocks here, where a
        // crash points at the case that caused it.
        run("collectgarbage(); collectgarbage()");
    }
    EXPECT_EQ(global("done"), "true");
    // The refused calls left no trace on the real object either: no activation and no data.
    EXPECT_EQ(activations, 0);
    EXPECT_TRUE(object.dataType.empty());
}

TEST_F(LogicManagerTest, PrintAndTheInstanceIdentity)
{
    platform::LogCapture log;
    // The text holds format marks and must come out unchanged, so print can't use it as a format
    // string. rawequal goes past any __eq and shows that both calls return the very same Lua
    // value.
    run("lm:print('50% done %s')\n"
        "same = SLB.LogicManager.getInstance() == lm and rawequal(SLB.LogicManager.getInstance(), lm)\n"
        "typeName = SLB.type(lm)");
    EXPECT_TRUE(log.contains("50% done %s"));
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("typeName"), "LogicManager");
}

TEST_F(LogicManagerTest, WorldObjectMethodsDispatchToTheObject)
{
    FakeObject object("WorldObject", EntityRegistry::kKindWorldObject);
    int activations = 0;
    object.onActivate = [&] { ++activations; };
    LogicManager::getInstance().executeScript("local o = lm:getCaller()\n"
                                              "o:activate(); o:setEnable(false)\n"
                                              "enabled = o:isEnable(); can = o:canActivate()\n"
                                              "o:move({1, 2, 3}); o:destroy()\n"
                                              "emitter = o:getParticleEmitter(1)\n"
                                              "o:stopParticleEmitter(1); o:removeParticleEmitter(1)",
                                              &object);
    // Activated once, before setEnable(false) turned the object off.
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(object.isEnable());
    EXPECT_EQ(global("enabled"), "false");
    EXPECT_EQ(global("can"), "false");
    EXPECT_EQ(global("emitter"), "nil");
}

TEST_F(LogicManagerTest, ScriptValuesAreIndependentAndReachTheObject)
{
    FakeObject object("WorldObject", EntityRegistry::kKindWorldObject);
    // a reaches the object while it holds 2 and is changed only afterwards, so the checks see the
    // int. b is kept in a global because the next script is a separate chunk and can't see this
    // one's locals.
    LogicManager::getInstance().executeScript("local o = lm:getCaller()\n"
                                              "local a, b = SLB.Value(), SLB.Value()\n"
                                              "a:setInt(2); b:setString('two')\n"
                                              "o:setData(a)\n"
                                              "typeA = SLB.type(a)\n"
                                              "keptB = b\n"
                                              "a:setChar('xy'); a:setBool(0); a:setFloat('1.5')",
                                              &object);
    EXPECT_EQ(object.dataType, "int");
    EXPECT_EQ(object.dataInt, 2);
    EXPECT_EQ(global("typeA"), "Value");
    LogicManager::getInstance().executeScript("lm:getCaller():setData(keptB)", &object);
    EXPECT_EQ(object.dataType, "string");
    EXPECT_EQ(object.dataString, "two");
    // The original is set to 5 after the copy and before the copy is passed on, so "two" can only
    // come from a separate value.
    LogicManager::getInstance().executeScript("local c = SLB.copy(keptB); keptB:setInt(5); lm:getCaller():setData(c)",
                                              &object);
    EXPECT_EQ(object.dataString, "two"); // the copy is independent

    platform::LogCapture log;
    LogicManager::getInstance().executeScript("lm:getCaller():setData(nil)", &object);
    EXPECT_TRUE(log.contains("Can not get a reference of class Value"));
    log.clear();
    // nil and the class itself fail with different messages: nil gives no reference at all, while
    // the class is an object of the wrong type.
    LogicManager::getInstance().executeScript("lm:getCaller():setData(SLB.Value)", &object);
    EXPECT_TRUE(log.contains("Expected object of type Value at #2")) << "the class where a value is expected";
    EXPECT_EQ(object.dataString, "two");
    // Counts values through a table with weak keys, which doesn't keep them alive. keptB is
    // cleared too, as the global would hold its value. Two collections are needed because Lua
    // drops an object with a finalizer from weak keys only in the cycle after the finalizer has
    // run.
    run("local a, b = SLB.Value(), SLB.Value()\n"
        "a:setInt(1); b:setInt(2)\n"
        "weak = setmetatable({}, {__mode = 'k'})\n"
        "weak[a] = true; weak[b] = true; weak[keptB] = true\n"
        "a, b, keptB = nil, nil, nil\n"
        "collectgarbage(); collectgarbage()\n"
        "left = 0; for _ in pairs(weak) do left = left + 1 end");
    EXPECT_EQ(global("left"), "0");
}

} // namespace
