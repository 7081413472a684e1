/*
 * Drives AIDefender with events, scripted animation progress and the girl's position, and checks
 * the resulting states, animation names and recorded calls. Waypoints go into the registry before
 * init(), which collects them; an event or awaken() then starts a behaviour and update() carries
 * it on. Expected strings such as "cycle golemWalk" are the fixture's journal entries, so a change
 * to their wording there breaks the tests here.
 */
#include "AIFixture.h"

#include "gameplay/objects/Handcuff.h"

namespace {

// activate() only counts and leaves out the base behaviour, while setEnable() still runs the base,
// so the object's enabled state really changes.
struct Recorder : WorldObject {
    Recorder() : WorldObject("island") { }
    void activate() override { ++activations; }
    void setEnable(bool on) override
    {
        WorldObject::setEnable(on);
        enables.push_back(on);
    }
    int activations = 0;
    std::vector<bool> enables;
};

} // namespace

TEST_F(GolemAITest, InitMakesAStatueWithTheWaypointsInByteOrder)
{
    // Registered out of order, with x giving the expected place. Names compare byte by byte, so
    // "golem10" comes before "golem2" because '1' is below '2'; "other" must not be collected.
    addWaypoint("golem2", Vector3(3, 0, 0));
    addWaypoint("golem10", Vector3(2, 0, 0));
    addWaypoint("golem1", Vector3(1, 0, 0));
    addWaypoint("other", Vector3(9, 9, 9));
    cinematics.ids = {{"island_golem_Left", 4}, {"island_golem_Right", 5}, {"island_golem_180", 6}};
    golem.setPosition(Vector3(0, 1, 0));
    ai.init();
    EXPECT_EQ(ai.getCurrentState(), "idleGolem");
    EXPECT_EQ(ai.getCurrentAnimation(), "GolemEstatua");
    EXPECT_EQ(played.back(), "byType GolemEstatua");
    ASSERT_EQ(ai.getWaypoints().size(), 3u);
    EXPECT_EQ(ai.getWaypoints()[0].x, 1.0f); // golem1
    EXPECT_EQ(ai.getWaypoints()[1].x, 2.0f); // golem10
    EXPECT_EQ(ai.getWaypoints()[2].x, 3.0f); // golem2
    // Row 3 holds the translation, so this is the height of 1 that the golem was given before
    // init().
    EXPECT_EQ(ai.getInitialPose()(3, 1), 1.0f);
    EXPECT_EQ(ai.getWanderSpeed(), 5.0f);
    EXPECT_NE(ai.getDust(), nullptr);

    // The configuration goes back as it came (the angle in degrees).
    ConfigValues::getInstance().setValue("ia", "coneVisionAngle", std::make_unique<Value>(0.0f));
    // The angle was overwritten with 0 just before, so the 90 read next can only have been written
    // by this call.
    ai.saveConfig();
    EXPECT_NEAR(ConfigValues::getInstance().getFloat("ia", "coneVisionAngle"), 90.0f, 1e-3f);
    EXPECT_EQ(ConfigValues::getInstance().getInt("ia", "idleWaitTime"), 3000);
}

TEST_F(GolemAITest, FootstepWindowsAreOpenAndTheFeetAlternate)
{
    addWaypoint("golem1", Vector3(0, 0, 1000)); // far: no arrival
    ai.init();
    ai.handleEvent(nullptr, 3, false); // walk to the last waypoint
    ASSERT_EQ(ai.getCurrentState(), "golemWalk");
    ASSERT_EQ(ai.getCurrentAnimation(), "golemWalk");
    struct Case {
        float percent;
        int footAfter;
    };
    // The windows are 40 to 46 for foot -1 and 90 to 96 for foot 1, both without their ends: the
    // first four rows hit exactly the ends and leave the foot at 0. The rows run in order on one
    // AI, so each starts from the foot the row before it left.
    const Case cases[] = {{40, 0}, {46, 0}, {90, 0},    {96, 0},     {43, -1},    {43, -1},
                          {93, 1}, {93, 1}, {95.9f, 1}, {40.1f, -1}, {45.9f, -1}, {90.1f, 1}};
    for (const Case& c : cases) {
        animation->tracks["golemWalk"].percent = c.percent;
        ai.update(kStep);
        EXPECT_EQ(ai.getLastFoot(), c.footAfter) << "at " << c.percent;
    }
    // Puffs come at 43, 93, 40.1 and 90.1, where the foot changes. The repeated 43 and 93, and
    // then 95.9 and 45.9, fall in a window whose foot has already landed and add none.
    EXPECT_EQ(dustLog.starts, 4); // one puff per footstep
    // Dust rises beside the foot that landed, ahead of the golem.
    const Vector3 dust = ai.getDust()->getPosition();
    // The table ends on foot 1, whose dust lies 1.25 toward negative x for a golem walking along
    // positive z.
    EXPECT_NEAR(dust.x, golem.getPosition().x - 1.25f, 1e-4f);
    EXPECT_NEAR(dust.z, golem.getPosition().z + 1.5f, 0.1f); // placed before this step's stride
}

TEST_F(GolemAITest, WithoutTheDustTemplateTheFeetStillLand)
{
    // Removes the template SetUp registered. It has to happen before init(), which would otherwise
    // give the AI its dust emitter.
    ParticleManager::getInstance()->clear();
    addWaypoint("golem1", Vector3(0, 0, 1000));
    ai.init();
    EXPECT_EQ(ai.getDust(), nullptr);
    ai.handleEvent(nullptr, 3, false);
    animation->tracks["golemWalk"].percent = 43;
    ai.update(kStep);
    EXPECT_EQ(ai.getLastFoot(), -1);
}

// Follows the chain GolemAwakening, GolemTurn180, golemReady, golemWalk. The test plays the
// mixer's part by moving each track's progress, and the AI must start the next link by itself.
TEST_F(GolemAITest, TheAwakeningRunsToTheWalk)
{
    Recorder chains;
    lookup.objects["island_golemHandcuff"] = &chains;
    cinematics.ids = {{"island_golem_breakFree", 7}, {"island_golem_180", 8}};
    ai.init();
    // Drops the statue entry that init() journaled, so that the exact comparison below sees only
    // what awaken() plays.
    played.clear();
    ai.awaken();
    EXPECT_TRUE(ai.isAwake());
    EXPECT_EQ(played, (std::vector<std::string>{"clear cycles", "cycle idleGolem", "byType GolemAwakening"}));
    EXPECT_EQ(ai.getCurrentState(), "golemTransition");
    EXPECT_EQ(ai.getNextAnimation(), "GolemTurn180");
    EXPECT_EQ(chains.activations, 1);
    EXPECT_EQ(cinematics.played, std::vector<int>{7});

    auto& awakening = animation->tracks["GolemAwakening"];
    // The values are action, cycle, progress and percent. Halfway through, several updates must
    // not move the chain on.
    awakening = {true, false, 0.5f, 50};
    updates(3);
    EXPECT_EQ(ai.getCurrentAnimation(), "GolemAwakening");
    // The action counts as finished a little before its real end, so the next animation starts
    // while this one is still playing.
    awakening.progress = 0.951f;
    ai.update(kStep);
    EXPECT_EQ(ai.getCurrentAnimation(), "GolemTurn180");
    EXPECT_EQ(ai.getNextAnimation(), "golemReady");
    EXPECT_TRUE(playedAny("stop GolemAwakening"));
    EXPECT_EQ(ai.getCurrentState(), "golemTransition"); // the half-turn keeps the state

    // The half-turn's footsteps, then its end.
    auto& half = animation->tracks["GolemTurn180"];
    // The half-turn has footstep windows of its own: neither 20 nor 50 percent would land a foot
    // in the walk.
    half = {true, false, 0.2f, 20};
    ai.update(kStep);
    EXPECT_EQ(ai.getLastFoot(), 1);
    half.percent = 50;
    ai.update(kStep);
    EXPECT_EQ(ai.getLastFoot(), -1);
    half.progress = 0.96f;
    ai.update(kStep);
    EXPECT_EQ(ai.getCurrentAnimation(), "golemReady");
    EXPECT_EQ(door.plots, std::vector<std::string>{"golemFollow"});

    // "golemReady" has already left the mixer: done as well.
    ai.update(kStep);
    // No track was scripted for "golemReady", so the animation answers that it is not playing.
    // Were that not taken as finished, the golem would stay in the transition for good.
    EXPECT_EQ(ai.getCurrentState(), "nextwaypoint");
    EXPECT_EQ(ai.getCurrentAnimation(), "golemWalk");
    // The half-turn left this at -1, so going over to the walk has set it to 1.
    EXPECT_EQ(ai.getLastFoot(), 1);
}

TEST_F(GolemAITest, EventsTable)
{
    struct Case {
        const char* name;
        int kind;
        bool flag;
        int waypoints;
        const char* state;   // after the event ("" = unchanged from idleGolem)
        const char* current; // the animation name after it
    };
    // The waypoint counts probe the guards: event 7 works with three and does nothing with two,
    // and events 3 and 4 do nothing with none. Event 4 with three waypoints shows the same two
    // names as doing nothing; its effect on the body is checked in EventsSideEffects.
    const Case cases[] = {
        {"0 off walks the bridge", 0, false, 3, "golemWalk", "golemWalkBridge"},
        {"0 on waits for the girl", 0, true, 3, "golemWaitForGirl", "golemIdleBridge"},
        {"1 on guards against the wind", 1, true, 3, "golemWaitSection3", "golemTurnBridge1"},
        {"1 off stops guarding", 1, false, 3, "idleGolem", "protectionToIdle"},
        {"2 on waits to travel", 2, true, 3, "golemWaitToTravel", "idleGolem"},
        {"2 off starts walking", 2, false, 3, "golemTransition", "golemIdleToWalk"},
        {"3 walks to the last waypoint", 3, false, 3, "golemWalk", "golemWalk"},
        {"3 without waypoints does nothing", 3, false, 0, "idleGolem", "GolemEstatua"},
        {"4 stands ready to launch", 4, true, 3, "idleGolem", "GolemEstatua"},
        {"4 without waypoints does nothing", 4, true, 0, "idleGolem", "GolemEstatua"},
        {"5 does nothing", 5, true, 3, "idleGolem", "GolemEstatua"},
        {"7 from the checkpoint", 7, false, 3, "nextwaypoint", "GolemEstatua"},
        {"7 with two waypoints does nothing", 7, false, 2, "idleGolem", "GolemEstatua"},
        {"8 does nothing", 8, false, 3, "idleGolem", "GolemEstatua"},
    };
    for (const Case& c : cases) {
        // The rows differ in their number of waypoints, so the registry is refilled each time
        // before init() reads it.
        WayPointManager::getInstance().clear();
        for (int i = 0; i < c.waypoints; ++i)
            addWaypoint("golem" + std::to_string(i), Vector3(float(i + 1), 0, 5));
        // A new AI for each row, so that no state carries over from the previous event.
        AIDefender bot;
        bot.worldObject = &golem;
        bot.entity = golem.getEntity();
        std::vector<std::string> journal;
        auto scripted = std::make_unique<ScriptedAnimation>(&journal);
        bot.setAnimation(std::move(scripted));
        // The body is shared by all rows, and some events move it.
        golem.setPosition(Vector3());
        bot.init();
        bot.handleEvent(nullptr, c.kind, c.flag);
        EXPECT_EQ(bot.getCurrentState(), c.state) << c.name;
        EXPECT_EQ(bot.getCurrentAnimation(), c.current) << c.name;
    }
}

// The events run on one AI and build on each other: event 7 starts from the place and the facing
// that event 4 left.
TEST_F(GolemAITest, EventsSideEffects)
{
    for (int i = 0; i < 3; ++i)
        addWaypoint("golem" + std::to_string(i), Vector3(float(i + 1), 0, 5));
    Recorder sideCurrent;
    lookup.objects[AIDefender::kSideCurrent] = &sideCurrent;
    golem.setRenderInstance(std::make_unique<RenderObject>());
    ai.init();

    ai.handleEvent(nullptr, 1, false); // the wind stops: the current goes off, the girl hears it
    EXPECT_EQ(sideCurrent.enables, std::vector<bool>{false});
    EXPECT_EQ(girlController.events, std::vector<std::string>{"11 off"});
    EXPECT_EQ(ai.getWaypointIndex(), 1);

    ai.handleEvent(nullptr, 6, false);
    EXPECT_FALSE(golem.isVisible());
    ai.handleEvent(nullptr, 6, true);
    EXPECT_TRUE(golem.isVisible());

    ai.handleEvent(nullptr, 4, true); // at the last waypoint, turned about
    // The last waypoint is golem2 at x 3, z 5. The front now points toward negative z.
    EXPECT_EQ(golem.getPosition(), Vector3(3, 0, 5));
    EXPECT_NEAR(golem.getEntity()->front.z, -1.0f, 1e-5f);
    EXPECT_EQ(ai.getWaypointIndex(), 2);
    EXPECT_TRUE(playedAny("cycle golemLaunchIdle"));

    played.clear();
    ai.handleEvent(nullptr, 7, false); // no checkpoint: 2 ahead of where it stands
    // Two units along the front from z 5, which points toward negative z, gives 5 - 2 = 3.
    EXPECT_NEAR(golem.getPosition().z, 3.0f, 1e-5f);
    EXPECT_EQ(ai.getWaypointIndex(), 2);
    EXPECT_EQ(played, (std::vector<std::string>{"remove actions", "cycle golemWalk"}));
    EXPECT_EQ(ai.getLastFoot(), 0);

    ai.handleEvent(nullptr, 2, false);
    // The queued follower of "golemIdleToWalk", the animation EventsTable expects for this event.
    EXPECT_EQ(ai.getNextAnimation(), "golemWalk");
}

TEST_F(GolemAITest, TheLastWaypointIsReachedTwiceAfterEvent3)
{
    addWaypoint("golem0", Vector3(0, 0, 3));
    addWaypoint("golem1", Vector3(0, 0, 6));
    ai.init();
    ai.handleEvent(nullptr, 3, false);
    // The step limit ends the loop for a golem that never arrives, and the state check below then
    // fails. Event 3 has already left "idleGolem", otherwise the loop would stop before its first
    // step.
    for (int i = 0; i < 600 && ai.getCurrentState() != "idleGolem"; ++i)
        ai.update(kStep);
    // Each arrival sends one command with the next number; the final ":0" is the delay.
    EXPECT_EQ(door.commands,
              (std::vector<std::string>{"golem:activateWaypoint0();:0", "golem:activateWaypoint1();:0"}));
    EXPECT_EQ(door.callers.front(), &golem);
    EXPECT_EQ(ai.getCurrentState(), "idleGolem");
    EXPECT_EQ(played.back(), "cycle idleGolem");
}

TEST_F(GolemAITest, OnTheBridgeItWaitsOnlyForAGirlLeftBehind)
{
    // Far enough ahead that no waypoint is reached during the single update of each row.
    for (int i = 0; i < 6; ++i)
        addWaypoint("golem" + std::to_string(i), Vector3(0, 0, 100.0f + i));
    ai.init();
    struct Case {
        const char* name;
        Vector3 girlAt;
        float percent;
        bool waits;
    };
    // Both conditions are needed: the girl more than 6.1 away and the stride well advanced. The
    // second row fails only on the stride, the third only on the distance.
    const Case cases[] = {
        {"girl 7 behind, late in the stride", {0, 0, -7}, 85, true},
        {"girl 7 behind, early in the stride", {0, 0, -7}, 50, false},
        {"girl within 6.1", {0, 0, -6}, 85, false},
    };
    for (const Case& c : cases) {
        // Approaching waypoint 4: the next to take is 5.
        ai.handleEvent(nullptr, 7, false);
        // Event 7 has just moved the golem forward, so it goes back to the origin, from which the
        // girl's distances are measured. The event also sets the index to 2, and three selections
        // bring it to 5.
        golem.setPosition(Vector3());
        for (int i = 0; i < 3; ++i)
            ai.selectNextWaypoint();
        ASSERT_EQ(ai.getWaypointIndex(), 5);
        // Event 7 leaves the AI in "nextwaypoint"; the wait for the girl is decided in the walk.
        ai.changeState("golemWalk");
        girl.setPosition(c.girlAt);
        // Set on whichever animation is current, since the AI reads the percentage by that name.
        animation->tracks[ai.getCurrentAnimation()].percent = c.percent;
        ai.update(kStep);
        EXPECT_EQ(ai.getCurrentState() == "golemWaitForGirl", c.waits) << c.name;
    }
    // Waiting, she comes near: the golem walks on through its transition.
    ai.handleEvent(nullptr, 0, true);
    girl.setPosition(Vector3(0, 0, -10));
    ai.update(kStep);
    EXPECT_EQ(ai.getCurrentState(), "golemWaitForGirl");
    girl.setPosition(Vector3(0, 0, -3));
    ai.update(kStep);
    EXPECT_EQ(ai.getCurrentState(), "golemTransition");
    EXPECT_EQ(ai.getNextAnimation(), "golemWalkBridge");
}

TEST_F(GolemAITest, BackToStatueForgetsTheTargetAndEndsTheTravel)
{
    addWaypoint("golem0", Vector3(0, 0, 50));
    Recorder sideCurrent;
    lookup.objects[AIDefender::kSideCurrent] = &sideCurrent;
    cinematics.ids = {{"island_golem_breakFree", 3}};
    // The pose that init() stores and backToStatue() must restore; the later move to (4, 0, 4)
    // makes the return visible.
    golem.setPosition(Vector3(1, 0, 1));
    ai.init();
    ai.awaken();
    ai.handleEvent(nullptr, 0, false); // walking toward nothing yet
    // Gives the AI a target and moves the index off 0, so that the reset has something to clear.
    ai.selectNextWaypoint();
    golem.setPosition(Vector3(4, 0, 4));
    ai.backToStatue();
    EXPECT_EQ(golem.getPosition(), Vector3(1, 0, 1));
    EXPECT_EQ(ai.getTarget(), Vector3());
    EXPECT_EQ(ai.getWaypointIndex(), 0);
    EXPECT_EQ(ai.getCurrentState(), "idleGolem");
    EXPECT_EQ(ai.getCurrentAnimation(), "GolemEstatua");
    EXPECT_FALSE(ai.isAwake());
    EXPECT_EQ(sideCurrent.enables, std::vector<bool>{true});
    // The id of the breakFree cinematic that awaken() started.
    EXPECT_EQ(cinematics.stopped, std::vector<int>{3});
    EXPECT_EQ(door.scripts, std::vector<std::string>{"deActivateTravel()"});

    // Event 0 after the reset walks to no stale target: it takes the first waypoint.
    ai.handleEvent(nullptr, 0, false);
    // With no target left, the first step only goes over to "nextwaypoint"; the second picks the
    // waypoint and sets the target.
    ai.update(kStep);
    EXPECT_EQ(ai.getCurrentState(), "nextwaypoint");
    ai.update(kStep);
    EXPECT_EQ(ai.getTarget(), Vector3(0, 0, 50));
    // Passing through "nextwaypoint" without having arrived anywhere must not report a waypoint to
    // the scripts.
    EXPECT_TRUE(door.commands.empty());
}
