// The registry's walk: name order, and scripts that remove, add or clear
// triggers while the walk runs (the removed ones stay alive until it ends).
#include "TriggerFixture.h"

namespace {

using TriggerWalkTest = TriggerTest;

TEST_F(TriggerWalkTest, TriggersEnteredInOneStepRunInNameOrderAndOnlyEnabledOnes)
{
    // Added out of order on purpose. Names compare as text, so tA10 comes before tA2 because '1'
    // is less than '2'.
    for (const char* name : {"tB", "tA", "tC", "tA10", "tA2"})
        triggers().addTrigger(unitBox(name));
    triggers().setTriggerEnable("tC", false);
    triggers().update(Vector3());
    EXPECT_EQ(door.functions(), (std::vector<std::string>{"onEntertA", "onEntertA10", "onEntertA2", "onEntertB"}));
}

TEST_F(TriggerWalkTest, ATriggerRemovingItselfAndAnotherDuringTheWalk)
{
    for (const char* name : {"tA", "tB", "tC"})
        triggers().addTrigger(unitBox(name));
    Trigger* a = triggers().getTrigger("tA");
    // Starts true so that the check after the walk also fails if the call for tB never comes.
    bool aFoundDuringB = true;
    door.during = [&](const RaisedCall& call) {
        if (call.function == "onEntertA") {
            auto* self = static_cast<Trigger*>(call.caller);
            // Removal takes the trigger out of the registry at once but must not destroy it yet,
            // since its own enter call is still running.
            triggers().removeTrigger(self);
            triggers().removeTrigger(self); // a second removal does nothing
            // tC sorts after the running trigger and has not been reached, so it must get no enter
            // call although the point is in its box.
            triggers().removeTrigger(triggers().getTrigger("tC"));
            EXPECT_EQ(self->getName(), "tA") << "still alive during its own call";
        }
        if (call.function == "onEntertB") {
            // Lookup by name already misses tA, while the pointer taken before the walk can still
            // be read.
            aFoundDuringB = triggers().getTrigger("tA") != nullptr;
            EXPECT_EQ(a->getName(), "tA") << "alive until the walk ends";
        }
    };
    triggers().update(Vector3());
    EXPECT_EQ(door.functions(), (std::vector<std::string>{"onEntertA", "onEntertB"}));
    EXPECT_FALSE(aFoundDuringB);
    EXPECT_EQ(triggers().size(), 1u);
    EXPECT_EQ(triggers().getTrigger("tA"), nullptr);
    EXPECT_EQ(triggers().getTrigger("tC"), nullptr);

    door.during = nullptr;
    // Only tB is left, so the one new call is its exit.
    triggers().update(Vector3(50, 0, 0));
    EXPECT_EQ(door.functions().back(), "onExittB");
}

TEST_F(TriggerWalkTest, ATriggerAddedDuringTheWalkIsTestedInTheSameStepOnlyWhenItSortsLater)
{
    triggers().addTrigger(unitBox("tM"));
    door.during = [&](const RaisedCall& call) {
        if (call.function == "onEntertM") {
            // The walk stands at tM. tZ sorts after it and is still reached in this step; tA sorts
            // before it and waits for the next update.
            triggers().addTrigger(unitBox("tZ"));
            triggers().addTrigger(unitBox("tA"));
        }
    };
    triggers().update(Vector3());
    EXPECT_EQ(door.functions(), (std::vector<std::string>{"onEntertM", "onEntertZ"}));
    // The point has not moved, so tM and tZ are already inside and only tA has an edge.
    triggers().update(Vector3());
    EXPECT_EQ(door.functions().back(), "onEntertA");
}

TEST_F(TriggerWalkTest, RemovingAndReAddingTheSameNameDuringTheWalk)
{
    triggers().addTrigger(unitBox("tA"));
    triggers().addTrigger(unitBox("tB"));
    door.during = [&](const RaisedCall& call) {
        if (call.function == "onEntertA") {
            triggers().removeTrigger(static_cast<Trigger*>(call.caller));
            // The name is free as soon as the old trigger is removed, though that one lives until
            // the walk ends. The new box at x 50 does not hold the origin and adds no call.
            triggers().addTrigger(unitBox("tA", matrixTranslation(50, 0, 0)));
        }
    };
    triggers().update(Vector3());
    EXPECT_EQ(door.functions(), (std::vector<std::string>{"onEntertA", "onEntertB"}));
    // The clean-up after the walk must destroy the removed trigger and leave its successor of the
    // same name.
    ASSERT_NE(triggers().getTrigger("tA"), nullptr);
    EXPECT_FLOAT_EQ(triggers().getTrigger("tA")->getPosition().x, 50);
}

TEST_F(TriggerWalkTest, ClearingDuringTheWalkEndsItAndEmptiesTheRegistry)
{
    triggers().addTrigger(unitBox("tA"));
    triggers().addTrigger(unitBox("tB"));
    // tB also holds the point, so its missing call shows that the walk stopped after the clear.
    door.during = [&](const RaisedCall&) { triggers().clear(); };
    triggers().update(Vector3());
    EXPECT_EQ(door.functions(), std::vector<std::string>{"onEntertA"});
    EXPECT_EQ(triggers().size(), 0u);
}

TEST_F(TriggerWalkTest, ATriggerNotInTheRegistryRemovesNothing)
{
    triggers().addTrigger(unitBox("tA"));
    Trigger stranger = unitBox("tOther");
    triggers().removeTrigger(&stranger);
    triggers().removeTrigger(nullptr);
    EXPECT_EQ(triggers().size(), 1u);
    // A separate object that was never added. The match is by name and not by address, so the
    // stored tA goes.
    Trigger sameName = unitBox("tA");
    triggers().removeTrigger(&sameName); // by name, as the registry's rule goes
    EXPECT_EQ(triggers().size(), 0u);
}

} // namespace
