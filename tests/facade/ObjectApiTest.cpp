// The object methods of the facade whose targets are the objects themselves:
// activation (nil and non-objects do nothing) and attached emitters by id.
#include "FacadeFixture.h"
#include "gameplay/objects/EntityRegistry.h"

#include "gameplay/ai/Controller.h"
#include "logic/scripting/ScriptBinder.h"
#include "particles/InterfaceParticleEmitter.h"
#include "platform/core/Log.h"

namespace {

// Counts start() and stop() and ignores the rest, so a test can tell which of the two a script
// call ended in. allocateParticles() grants the whole request and clone() gives null, so nothing
// here may depend on a copy of it.
class CountingEmitter : public InterfaceParticleEmitter {
public:
    void update(float) override { }
    std::unique_ptr<InterfaceParticleEmitter> clone() const override { return nullptr; }
    void setNumParticles(unsigned) override { }
    unsigned allocateParticles(unsigned n) override { return n; }
    void computeNumParticles() override { }
    void releaseParticles() override { }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void setPosition(const Vector3&) override { }
    Vector3 getPosition() const override { return Vector3(); }
    void setDirection(const Vector3&) override { }
    void setParticleType(InterfaceParticleType*, bool) override { }
    int starts = 0;
    int stops = 0;
};

using ObjectApiTest = FacadeTest;

// The three script calls differ only in their argument: the caller object, nil, and a string equal
// to the object's own type name. A count of 1 shows that the string is not looked up as a name and
// that the two calls without effect raise no error which would end the script.
TEST_F(ObjectApiTest, ActivateTakesObjectsOnly)
{
    FakeObject object("WorldObject", EntityRegistry::kKindWorldObject);
    int activations = 0;
    object.onActivate = [&] { ++activations; };
    LogicManager::getInstance().executeScript("lm:activateWorldObject(lm:getCaller())\n"
                                              "lm:activateWorldObject(nil)\n"
                                              "lm:activateWorldObject('WorldObject')",
                                              &object);
    EXPECT_EQ(activations, 1);
}

// Passes each kind of object to a method meant for the other kind. Both wrong calls must be
// ignored without stopping the script, because the valid animation call and the comparison come
// after them.
TEST_F(ObjectApiTest, ControllersAndObjectsAreNotEachOther)
{
    class AnimatedController : public Controller {
    public:
        void playAnimation(const std::string&, bool, bool) override { ++plays; }
        int plays = 0;
    };
    FakeObject object("WorldObject", EntityRegistry::kKindWorldObject);
    int activations = 0;
    object.onActivate = [&] { ++activations; };
    AnimatedController bot;
    lua_State* L = ScriptingManager::getInstance().luaState();
    // pushObject leaves the value on the Lua stack and lua_setglobal pops it under the name the
    // script uses, so the stack is balanced again.
    scriptbind::pushObject<Controller>(L, &bot);
    lua_setglobal(L, "bot");
    LogicManager::getInstance().executeScript("object = lm:getCaller()\n"
                                              "lm:activateWorldObject(bot)\n"
                                              "lm:executeAnimation(object, 'walk', true, true)\n"
                                              "lm:executeAnimation(bot, 'walk', true, true)\n"
                                              "differ = bot ~= object",
                                              &object);
    EXPECT_EQ(activations, 0);
    // Two animation calls are made, but only the one addressed to the controller counts.
    EXPECT_EQ(bot.plays, 1);
    EXPECT_EQ(global("differ"), "true");
    // Both globals refer to locals of this test, so they are cleared before those locals go out of
    // scope.
    run("bot, object = nil, nil");
}

// Follows ids from Lua numbers to emitters: 2.9 becomes 2 and starts the emitter, and 2 with false
// stops it. Id 3 has no emitter and nil has no object, and both end in the same log message, hence
// the count of 2.
TEST_F(ObjectApiTest, ParticleEnableAddressesTheTruncatedId)
{
    FakeObject object("WorldObject", EntityRegistry::kKindWorldObject);
    CountingEmitter emitter;
    object.emitters[2] = &emitter;
    platform::LogCapture log;
    LogicManager::getInstance().executeScript("local o = lm:getCaller()\n"
                                              "lm:particleEnable(o, 2.9, true)\n"
                                              "lm:particleEnable(o, 2, false)\n"
                                              "lm:particleEnable(o, 3, true)\n"
                                              "lm:particleEnable(nil, 2, true)\n"
                                              "emitterId = o:getParticleEmitter(2)",
                                              &object);
    EXPECT_EQ(emitter.starts, 1);
    EXPECT_EQ(emitter.stops, 1);
    EXPECT_EQ(log.count("LogicManager::particleEnable -> no emitter"), 2u);
    // The script gets an id back from getParticleEmitter, not the emitter itself.
    EXPECT_EQ(global("emitterId"), "2");
    object.emitters.clear(); // not the particle registry's
}

} // namespace
