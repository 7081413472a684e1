/*
 * Checks, through a small actor, that naming a state runs nothing until the next update, and that
 * one override of init and update is reached from either base. The actor's handlers append to a
 * log, and the tests compare that log after each step. A second type records the kinds of the
 * messages it handles, which shows that update delivers them in posting order and leaves the queue
 * empty.
 */
#include "gameplay/ai/Controller.h"
#include "gameplay/ai/FiniteStateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An actor in the game's shape: a state machine first, a controller second,
// one update serving both bases.
class Actor : public FiniteStateMachine<Actor>, public Controller {
public:
    Actor()
    {
        addState("walk", &Actor::walk);
        addState("jump", &Actor::jump);
    }
    void init() override { log.push_back("init"); }
    void update(float dt) override
    {
        // Posted messages are drained here, before the state handler of the same step runs.
        Controller::update(dt);
        runState(dt);
    }
    void walk(float dt)
    {
        // std::to_string prints a float with six decimals, so a step of 0.5 is logged as "walk
        // 0.500000", the text the tests compare with.
        log.push_back("walk " + std::to_string(dt));
        if (switchToJump)
            changeState("jump");
    }
    void jump(float) { log.push_back("jump"); }

    std::vector<std::string> log;
    bool switchToJump = false;
};

TEST(FiniteStateMachine, ChangeStateTakesEffectAtTheNextUpdate)
{
    Actor a;
    a.changeState("walk");
    EXPECT_TRUE(a.log.empty()) << "changeState runs nothing by itself";
    a.switchToJump = true;
    a.update(0.5f);
    ASSERT_EQ(a.log.size(), 1u) << "the new state does not run in the step that named it";
    EXPECT_EQ(a.log[0], "walk 0.500000");
    EXPECT_EQ(a.getCurrentState(), "jump");
    a.update(0.5f);
    ASSERT_EQ(a.log.size(), 2u);
    EXPECT_EQ(a.log[1], "jump");
}

TEST(FiniteStateMachine, UnknownStateDoesNothingUntilAKnownOneIsNamed)
{
    Actor a;
    a.update(0.1f); // the empty initial state has no handler
    a.changeState("fly");
    a.update(0.1f);
    a.update(0.1f);
    EXPECT_TRUE(a.log.empty());
    a.changeState("jump");
    a.update(0.1f);
    // Four updates have run by now but only the last left an entry, so the unknown states queued
    // nothing up for later.
    EXPECT_EQ(a.log, std::vector<std::string>{"jump"});
}

TEST(FiniteStateMachine, AddStateReplacesAHandlerEvenForTheCurrentState)
{
    Actor a;
    a.changeState("walk");
    a.update(1.0f);
    // The handler is swapped while "walk" is current, so the next update calls jump without
    // another changeState.
    a.addState("walk", &Actor::jump);
    a.update(1.0f);
    EXPECT_EQ(a.log, (std::vector<std::string>{"walk 1.000000", "jump"}));
}

TEST(FiniteStateMachine, OneInitAndUpdateServeBothBases)
{
    Actor a;
    a.changeState("jump");
    FiniteStateMachine<Actor>& fsm = a;
    Controller& controller = a;
    fsm.init();
    controller.init();
    fsm.update(0);
    controller.update(0);
    EXPECT_EQ(a.log, (std::vector<std::string>{"init", "init", "jump", "jump"}));
}

struct CountingController : Controller {
    void handleMessage(ControllerMessage& m) override { handled.push_back(m.kind); }
    std::vector<int> handled;
};

TEST(Controller, DefaultsAndMessagesInOrder)
{
    CountingController c;
    EXPECT_EQ(c.group, -100);
    EXPECT_EQ(c.botId, -100);
    EXPECT_TRUE(c.active);
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.clone(), nullptr);

    c.setActive(false);
    EXPECT_FALSE(c.active);
    EXPECT_TRUE(c.enabled) << "a controller's setActive writes active, not enabled";
    c.disable();
    EXPECT_FALSE(c.enabled);

    // The kinds are out of numeric order, so getting 3, 1, 2 back proves posting order and not
    // sorting.
    for (int kind : {3, 1, 2}) {
        auto m = std::make_unique<ControllerMessage>();
        m->kind = kind;
        c.postMessage(std::move(m));
    }
    c.update(0.016f);
    EXPECT_EQ(c.handled, (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(c.messages.empty());
}

} // namespace
