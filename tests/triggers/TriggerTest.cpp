// Trigger volumes: the box in the trigger's own frame, the enter and exit
// edges with their script calls, enabling, and what init, copy and reset
// keep.
#include "TriggerFixture.h"

#include <cmath>

namespace {

// Outside every box it is used against: those reach one unit either side of the origin, so a step
// to here is an exit, or no edge at all.
const Vector3 kFar(100, 100, 100);

struct ContainmentCase {
    const char* what;
    Matrix placement;
    Vector3 point;
    bool inside;
};

TEST_F(TriggerTest, TheBoxIsTestedInTheTriggersOwnFrame)
{
    const Matrix moved = matrixTranslation(10, 0, 0);
    // The two rotated rows turn the box by 45 degrees. The point (1.3, 0, 0) is about 0.92 along
    // each of the box's two horizontal axes, so it is inside. The point (1, 0, 1) is 1.41 along
    // one of them, so it is outside, though bounds on the world axes would hold it. The zero scale
    // has no inverse, and the answer there must be outside.
    const ContainmentCase cases[] = {
        {"centre", moved, {10, 0, 0}, true},
        {"on a face", moved, {11, 0, 0}, true},
        {"on a corner", moved, {9, -1, 1}, true},
        {"just past a face", moved, {11.001f, 0, 0}, false},
        {"at the world origin, not the trigger's", moved, {0, 0, 0}, false},
        {"inside the rotated box beyond the unrotated one", matrixRotationY(0.78539816f), {1.3f, 0, 0}, true},
        {"inside the world-axis bounds, outside the rotated box", matrixRotationY(0.78539816f), {1, 0, 1}, false},
        {"a scaled frame scales the box", matrixScaling(2, 2, 2), {1.9f, -1.9f, 0}, true},
        {"a flat frame holds nothing", matrixScaling(0, 0, 0), {0, 0, 0}, false},
    };
    for (const ContainmentCase& c : cases) {
        // A new trigger for each row starts with nobody inside, so no edge carries over from the
        // row before. The door is shared by the rows, hence the clear.
        Trigger trigger = unitBox("box", c.placement);
        door.calls.clear();
        trigger.test(c.point);
        EXPECT_EQ(trigger.isInside(), c.inside) << c.what;
        // The first test of a new trigger can only give an enter edge or nothing, so the number of
        // calls follows directly from the containment.
        EXPECT_EQ(door.calls.size(), c.inside ? 1u : 0u) << c.what;
    }
}

TEST_F(TriggerTest, EnteringAndLeavingCallTheLevelFunctionsOnceWithTheTriggerAsCaller)
{
    Trigger* gate = triggers().addTrigger(unitBox("tGate", Matrix(), "S_resorte01"));
    ASSERT_NE(gate, nullptr);
    // Six steps give two edges: far is no change, the origin enters, the next two points stay
    // within the box, the first far point leaves and the last one changes nothing.
    for (Vector3 p : {kFar, Vector3(0, 0, 0), Vector3(0.5f, 0, 0), Vector3(0, 0.9f, 0), kFar, kFar})
        triggers().update(p);
    ASSERT_EQ(door.calls.size(), 2u);
    // The function name is the edge joined to the trigger's name with nothing between, so onEnter
    // and tGate give onEntertGate.
    EXPECT_EQ(door.calls[0].function, "onEntertGate");
    EXPECT_EQ(door.calls[1].function, "onExittGate");
    for (const RaisedCall& call : door.calls) {
        EXPECT_EQ(call.arguments, std::vector<std::string>{"S_resorte01"});
        EXPECT_EQ(call.caller, gate);
    }
}

TEST_F(TriggerTest, AFatherNameIsPassedAsItStandsWhetherOrNotItNamesAnObject)
{
    InterfaceWorldObject error;
    // An object is really stored under this name, so the null father below comes from the name
    // being treated as none and not from a failed lookup.
    world.objects["ERROR"] = &error;
    Trigger* plain = triggers().addTrigger(unitBox("tA", Matrix(), "ERROR"));
    // The quote and bracket must reach the function as part of one argument, unchanged. Neither
    // they nor the missing father may alter the call.
    Trigger* odd = triggers().addTrigger(unitBox("tB", Matrix(), "x\") os.exit(1) --"));
    triggers().initTriggers();
    EXPECT_EQ(plain->getFather(), nullptr) << "\"ERROR\" names no object";
    triggers().update(Vector3());
    ASSERT_EQ(door.calls.size(), 2u);
    EXPECT_EQ(door.calls[0].arguments, std::vector<std::string>{"ERROR"});
    EXPECT_EQ(door.calls[1].arguments, std::vector<std::string>{"x\") os.exit(1) --"});
    EXPECT_EQ(odd->getFather(), nullptr);
}

TEST_F(TriggerTest, DisablingForgetsTheGirlSoEnablingAgainEntersAgain)
{
    Trigger* zone = triggers().addTrigger(unitBox("tZone"));
    triggers().update(Vector3());
    triggers().setTriggerEnable("tZone", false);
    // Disabling clears the inside state by itself, and the call list below shows that it raises no
    // exit.
    EXPECT_FALSE(zone->isInside());
    triggers().update(kFar); // not tested: no onExit
    triggers().update(Vector3());
    EXPECT_EQ(door.functions(), std::vector<std::string>{"onEntertZone"});

    triggers().setTriggerEnable("tZone", true);
    triggers().update(Vector3());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // lists of one element do without them.
    EXPECT_EQ(door.functions(), (std::vector<std::string>{"onEntertZone", "onEntertZone"}));
    triggers().setTriggerEnable("nobody", false); // nothing
}

TEST_F(TriggerTest, ATriggerSwitchedOffByItsOwnOnEnterEntersAgainWhenSwitchedOn)
{
    Trigger* once = triggers().addTrigger(unitBox("tOnce"));
    // Runs inside the trigger's own enter call. The disabling has to win: if the trigger marked
    // itself inside after the call returned, it would be disabled yet still inside, and the next
    // entry would be missed.
    door.during = [&](const RaisedCall& call) { call.caller->setEnable(false); };
    triggers().update(Vector3());
    door.during = nullptr;
    EXPECT_FALSE(once->isInside());
    once->setEnable(true);
    triggers().update(Vector3());
    EXPECT_EQ(door.functions(), (std::vector<std::string>{"onEntertOnce", "onEntertOnce"}));
}

TEST_F(TriggerTest, InitFindsFatherAndTargetAndForgetsThemWhenTheyGo)
{
    // Held by pointer so that the test can destroy the father midway while the target lives on.
    auto father = std::make_unique<InterfaceWorldObject>();
    InterfaceWorldObject target;
    world.objects["S_altar01"] = father.get();
    world.objects["S_altar01Rayo"] = &target;
    Trigger* strike = triggers().addTrigger(unitBox("tStrike", Matrix(), "S_altar01", "S_altar01Rayo"));
    Trigger* lost = triggers().addTrigger(unitBox("tLost", Matrix(), "S_nothing", "ERROR"));
    // Adding a trigger stores only the names; the objects are looked up by initTriggers, so they
    // may be created after the trigger.
    EXPECT_EQ(strike->getFather(), nullptr) << "found only at init";
    triggers().initTriggers();
    EXPECT_EQ(strike->getFather(), father.get());
    EXPECT_EQ(strike->getTarget(), &target);
    EXPECT_EQ(lost->getFather(), nullptr);
    EXPECT_EQ(lost->getTarget(), nullptr);
    // No second init follows, so the trigger itself has to notice that the object has gone.
    father.reset();
    EXPECT_EQ(strike->getFather(), nullptr) << "a destroyed father reads as none";
}

TEST_F(TriggerTest, TheRegistryKeepsACopyUnderItsOwnIdAndTheFirstOfAName)
{
    EntityRegistry& registry = EntityRegistry::getInstance();
    InterfaceWorldObject target;
    world.objects["S_target"] = &target;
    Trigger* stored = nullptr;
    int readerId = 0;
    {
        Trigger fromReader = unitBox("tCopy", matrixTranslation(5, 0, 0), "ERROR", "S_target", true);
        // The target is resolved on the source before the copy is made, and the stored trigger is
        // never initialised here, so its target can only have come with the copy.
        fromReader.init();
        fromReader.setEnable(false);
        // Saved now because the source is destroyed at the end of this block, and its id is looked
        // up afterwards.
        readerId = fromReader.getId();
        EXPECT_EQ(registry.getEntity(readerId, Trigger::kEntityKind), &fromReader);
        stored = triggers().addTrigger(fromReader);
        ASSERT_NE(stored, nullptr);
        // A taken name is refused with null, and the stored trigger stays at x 5 instead of moving
        // to -5.
        EXPECT_EQ(triggers().addTrigger(unitBox("tCopy", matrixTranslation(-5, 0, 0))), nullptr);
    }
    // Destroying the source withdraws its own id only; the copy is registered under another.
    EXPECT_EQ(registry.getEntity(readerId, Trigger::kEntityKind), nullptr);
    EXPECT_EQ(registry.getEntity(stored->getId(), Trigger::kEntityKind), stored);
    EXPECT_EQ(stored->getEntityType(), 2);
    EXPECT_STREQ(stored->getWorldObjectType(), "trigger");
    EXPECT_EQ(triggers().getTrigger("tCopy"), stored);
    EXPECT_FLOAT_EQ(stored->getPosition().x, 5) << "the first trigger of the name stays";
    EXPECT_FALSE(stored->isEnable()) << "the copy is enabled as the source was";
    // The source was built with true and then disabled. The copy takes that current state as its
    // initial one.
    EXPECT_FALSE(stored->getInitialEnabled());
    EXPECT_EQ(stored->getTarget(), &target);
    EXPECT_EQ(stored->getFather(), nullptr);
    EXPECT_EQ(triggers().size(), 1u);
}

TEST_F(TriggerTest, MovingReplacesTheFrameAndResetRestoresTheLevelState)
{
    Trigger* door1 = triggers().addTrigger(unitBox("tMove", matrixTranslation(0, 0, 0), "ERROR", "ERROR", false));
    door1->setEnable(true);
    door1->move(Vector3(10, 0, 0));
    // Moves add up: 10 along x and then 5 along y put the centre at (10, 5, 0). The matrix keeps
    // its translation in row 3.
    door1->move(Vector3(0, 5, 0));
    EXPECT_FLOAT_EQ(door1->getPosition().x, 10);
    EXPECT_FLOAT_EQ(door1->getMatrix().m[3][1], 5);
    // The box now spans x 9 to 11 and y 4 to 6, so its old place at the origin is empty.
    triggers().update(Vector3(0, 0, 0));
    EXPECT_TRUE(door.calls.empty());
    triggers().update(Vector3(10.5f, 5, 0));
    EXPECT_TRUE(door1->isInside());
    door1->setPosition(Vector3(-3, 0, 0));
    // setPosition is absolute, so the box is centred at (-3, 0, 0) and this point lies on its
    // edge, which counts as inside. Trigger and girl moved together between two steps, so there is
    // no edge.
    triggers().update(Vector3(-3, 1, 1));
    EXPECT_EQ(door.functions(), std::vector<std::string>{"onEntertMove"}) << "still inside after the jump";

    triggers().resetTriggers();
    EXPECT_FALSE(door1->isInside());
    // Reset returns to the false given at construction, not to the later setEnable(true).
    EXPECT_FALSE(door1->isEnable());
}

} // namespace
