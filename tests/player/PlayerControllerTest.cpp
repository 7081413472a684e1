// One step of the girl's controller in the rig: standing still, the freeze
// key, the section follow, the death branch that runs once, the bridge
// currents and the decay of the boost.

#include "GirlRig.h"

#include <cmath>

using girlrig::GirlRig;
using girlrig::kStep;

namespace {

constexpr float kTolerance = 1e-4f;

void expectNear(const Vector3& a, const Vector3& b, const char* what)
{
    // Each component is compared by itself, so a failure shows which axis is off and not just that
    // the vectors differ.
    EXPECT_NEAR(a.x, b.x, kTolerance) << what;
    EXPECT_NEAR(a.y, b.y, kTolerance) << what;
    EXPECT_NEAR(a.z, b.z, kTolerance) << what;
}

// The rig with her standing on the ground, idle, as a respawn leaves her.
struct StandingRig : GirlRig {
    // She has to settle first, so that toIdle finds her on the ground. The boost is cleared
    // because a new controller starts with 1, and a boost above zero pushes her upwards in each
    // step until it has decayed.
    StandingRig()
    {
        settle();
        controller->boost = 0.0f;
        controller->toIdle(false, false);
    }
};

} // namespace

TEST(PlayerStep, SetByToIdleSheStandsStillWithoutInput)
{
    StandingRig rig;
    const Vector3 start = rig.girl->getPosition();
    // Sixty steps are one second, long enough for a small drift or a slow bounce to add up and
    // show.
    for (int i = 0; i < 60; ++i) {
        rig.step();
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.controller->onGround);
        // Exact zero is meant: idle has to clear the velocity in full, gravity's share included,
        // or she would creep over time.
        ASSERT_EQ(rig.controller->velocity, Vector3());
        ASSERT_EQ(rig.controller->direction, Vector3());
    }
    EXPECT_EQ(rig.controller->getStateName(), "idleChica");
    EXPECT_NEAR(rig.girl->getPosition().x, start.x, kTolerance);
    // The height gets a wider margin than x and z, since resting on a physics body can shift her
    // slightly up or down.
    EXPECT_NEAR(rig.girl->getPosition().y, start.y, 0.01f);
    EXPECT_NEAR(rig.girl->getPosition().z, start.z, kTolerance);
    EXPECT_NEAR(rig.controller->pitch, 0.0f, kTolerance);
}

TEST(PlayerStep, FreezeKeyStopsTheWholeStepOnlyWhileInputCounts)
{
    struct Case {
        const char* name;
        bool inputEnabled;
        bool frozen;
    };
    // The key is held in both cases and the input switch is the one difference between them, so
    // the second case shows that the freeze depends on that switch.
    const Case cases[] = {{"input enabled: frozen", true, true}, {"input disabled: runs", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandingRig rig;
        if (c.inputEnabled)
            rig.input->enable();
        rig.press(0x73);
        rig.step(); // the key's first query registers it
        // Boost and onGround serve as probes. A step that runs lowers the boost and finds the
        // ground again, so both staying as set proves that the step was left early.
        rig.controller->boost = 0.5f;
        rig.controller->onGround = false;
        const Vector3 position = rig.girl->getPosition();
        rig.step(3);
        if (c.frozen) {
            EXPECT_FLOAT_EQ(rig.controller->boost, 0.5f);
            EXPECT_FALSE(rig.controller->onGround);
            EXPECT_EQ(rig.girl->getPosition(), position);
        } else {
            EXPECT_LT(rig.controller->boost, 0.5f);
            EXPECT_TRUE(rig.controller->onGround);
        }
        // Letting go must bring the step back at once, without any state left over from the
        // freeze.
        rig.release(0x73);
        rig.step();
        EXPECT_TRUE(rig.controller->onGround);
    }
}

TEST(PlayerStep, EnteringAnotherSectionSwitchesTheEmittersOnce)
{
    StandingRig rig;
    // The two sections meet at x = 50. She starts in A, and the move to x = 60 below puts her in
    // B.
    rig.world.addSection("A", -100, 50);
    rig.world.addSection("B", 50, 200);
    rig.step(3);
    using Switch = std::pair<std::string, bool>;
    // Three steps give one entry, because the controller remembers the section she is in. The
    // first section has no predecessor, so there is nothing to switch off.
    EXPECT_EQ(rig.world.emitterSwitches, (std::vector<Switch>{{"A", true}}));
    rig.girl->setPosition(Vector3(60, rig.girl->getPosition().y, 0));
    rig.step(3);
    // The order is part of the check: the old section goes off before the new one comes on, and
    // the steps after that add nothing.
    EXPECT_EQ(rig.world.emitterSwitches, (std::vector<Switch>{{"A", true}, {"A", false}, {"B", true}}));
    EXPECT_EQ(rig.world.getSceneName(rig.controller->currentSection), "B");
}

TEST(PlayerStep, DeathRunsOnceWithItsEffectsAndDelayedScripts)
{
    struct Case {
        const char* name;
        const char* section;
        bool jumpAllowed;
        bool bridgeReset;
    };
    // The bridge is reset only when both conditions hold: she dies in the bridge section and jumps
    // are not allowed. Each of the other two cases fails one of them.
    const Case cases[] = {
        {"elsewhere", "Nimbrels_A_Isla", false, false},
        {"on the bridge, jumps allowed", PlayerController::kBridgeSection, true, false},
        {"on the bridge, jumps not allowed", PlayerController::kBridgeSection, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandingRig rig;
        rig.world.addSection(c.section, -100, 100);
        CameraController* orbit = CameraManager::getInstance().getController(PlayerController::kOrbitCamera);
        ASSERT_NE(orbit, nullptr);
        EXPECT_TRUE(orbit->isEnabled());
        // One live step before the death lets the controller take note of the section she is in,
        // which the bridge branch depends on.
        rig.step();
        rig.controller->jumpAllowed = c.jumpAllowed;
        rig.controller->dead = true;
        // These two are probes for the death step. The timer must go back to 0, while onGround
        // must stay false, because an ordinary step would have set it to true.
        rig.controller->onGround = false;
        rig.controller->stateTimer = 77;
        // Read before the step, so the delays start at this moment or slightly later. The checks
        // below leave 10 ms on either side for that.
        const uint32_t died = platform::timeGetTime();
        rig.step();

        // The flag is cleared by the branch that handles it. If it stayed set, the effects and the
        // scripts would be started again in each step.
        EXPECT_FALSE(rig.controller->dead);
        EXPECT_FALSE(rig.controller->isActive());
        EXPECT_FALSE(orbit->isEnabled());
        EXPECT_EQ(rig.controller->stateTimer, 0u);
        EXPECT_FALSE(rig.controller->onGround) << "nothing of the alive step ran";
        // Exactly two calls, in this order: the warning is restarted first, then the fade to black
        // begins.
        ASSERT_EQ(rig.world.effectCalls.size(), 2u);
        const auto& warning = rig.world.effectCalls[0];
        EXPECT_EQ(warning.name, "warningEffect");
        EXPECT_EQ(warning.op, "restart");
        EXPECT_EQ(warning.duration, 2.0f);
        EXPECT_EQ(warning.fadeIn, 0.0f);
        EXPECT_EQ(warning.fadeOut, 0.0f);
        const auto& fade = rig.world.effectCalls[1];
        EXPECT_EQ(fade.name, "colorEffect");
        EXPECT_EQ(fade.op, "color");
        EXPECT_EQ(fade.color, Vector3(0, 0, 0));
        EXPECT_EQ(fade.duration, 5.0f);
        EXPECT_EQ(fade.fadeIn, 2.0f);
        EXPECT_EQ(fade.fadeOut, 1.0f);
        using Checkpoint = std::pair<std::string, bool>;
        std::vector<Checkpoint> forced;
        if (c.bridgeReset)
            forced.push_back({PlayerController::kBridgeCheckpoint, true});
        // Away from the reset case the expected list is empty, so a checkpoint forced by mistake
        // fails here too.
        EXPECT_EQ(rig.world.checkpoints, forced);

        // The next step is an ordinary one, with the player's input off.
        rig.step();
        // The probe turns true now, which shows that ordinary steps resume after a death. The
        // unchanged number of effect calls shows that the death itself is not repeated.
        EXPECT_TRUE(rig.controller->onGround);
        EXPECT_EQ(rig.world.effectCalls.size(), 2u);

        // Both 3000 ms commands are due together; their order is not kept.
        Sequencer& sequencer = *LogicManager::getInstance().getSequencer();
        // Ten milliseconds early, and nothing may have run yet.
        sequencer.update(died + 2990);
        EXPECT_EQ(GirlRig::ran(), "");
        sequencer.update(died + 3010);
        // The log keeps growing and is not emptied by reading it. This copy is what the later text
        // has to begin with.
        const std::string at3000 = GirlRig::ran();
        EXPECT_NE(at3000.find("afterDeath"), std::string::npos) << at3000;
        EXPECT_EQ(at3000.find("onResetBridge") != std::string::npos, c.bridgeReset) << at3000;
        EXPECT_EQ(at3000.find("activeCamera"), std::string::npos) << at3000;
        // The camera command was still waiting at 3010 and must have run by 3310, so the camera
        // comes back after the scripts that put the level in order.
        sequencer.update(died + 3310);
        EXPECT_EQ(GirlRig::ran(), at3000 + " activeCamera:controler_camera_orbit");
    }
}

TEST(PlayerStep, DeathWithoutItsScreenEffectsSkipsThem)
{
    StandingRig rig;
    // With no effects in the world the lookups find nothing. The death must still switch her off
    // and queue its scripts, or a level without these effects would leave her stuck.
    rig.world.effects.clear();
    rig.controller->dead = true;
    rig.step();
    EXPECT_TRUE(rig.world.effectCalls.empty());
    EXPECT_FALSE(rig.controller->isActive());
    // One jump of the clock past all the delays. The commands still have to run in order of their
    // due times, the camera last.
    LogicManager::getInstance().getSequencer()->update(platform::timeGetTime() + 4000);
    EXPECT_EQ(GirlRig::ran(), "afterDeath activeCamera:controler_camera_orbit");
}

TEST(PlayerStep, BridgeCurrentsPushUnlessTheGolemOrAnObstacleIsInTheWay)
{
    const Vector3 force(0, 0, 10);
    const Vector3 lateralForce(5, 0, 0);
    // Set by hand because "noSuchState" has no handler that could add it. It stands in for a
    // state's own push, so the cut to 35 % can be seen on it.
    const Vector3 stateAcceleration(6, 0, 0); // what the state added this step
    const Vector3 moving(1, 0, 0);
    struct Case {
        const char* name;
        const char* state;
        bool golem; // a golem body between her and the frontal source
        bool wall;  // an island wall between her and the lateral source
        bool lateralOn;
        Vector3 expected; // velocity after the step
    };
    // With 60 steps a second the first case gives (6, 0, 3) / 60 = (0.1, 0, 0.05), so she ends at
    // (1.1, 0, 0.05). Behind the golem the sum is (7.5, 0, 0), cut to 2.625, and she ends at
    // 1.04375 along x. Standing is different: her old velocity is dropped, and the 0.5 along z is
    // ten times what the same current gives her while moving.
    const Case cases[] = {
        {"free: the frontal push", "noSuchState", false, false, false,
         moving + (stateAcceleration + force * 0.3f) * kStep},
        {"free, lateral on: both pushes", "noSuchState", false, false, true,
         moving + (stateAcceleration + force * 0.3f + lateralForce * 0.3f) * kStep},
        {"behind the golem: no frontal push, the rest cut to 35 %", "noSuchState", true, false, true,
         moving + (stateAcceleration + lateralForce * 0.3f) * 0.35f * kStep},
        {"lateral blocked: the frontal push cut too", "noSuchState", false, true, true,
         moving + (stateAcceleration + force * 0.3f) * 0.35f * kStep},
        {"standing: only the current moves her", "idleChica", false, false, false, Vector3(0, 0, 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandingRig rig;
        PlayerController& pc = *rig.controller;
        const Vector3 at = rig.girl->getPosition();
        std::unique_ptr<WorldObject> golem, wall;
        if (c.golem) {
            // The box stands 5 units from her on the line to the frontal source, which is 20 units
            // away along -z. The wall below does the same for the lateral source along +x.
            golem = std::make_unique<WorldObject>("golem");
            auto box = std::make_unique<BoxShapeAttributes>();
            box->halfExtents = Vector3(2, 2, 0.5f);
            PhysicsManager::getInstance().createRigidObject("golem", golem.get(), at + Vector3(0, 0, -5),
                                                            std::move(box), 0.0f, CollisionGroups::kGolem,
                                                            CollisionGroups::kAll, true, true);
        }
        if (c.wall) {
            wall = std::make_unique<WorldObject>("wall");
            auto box = std::make_unique<BoxShapeAttributes>();
            box->halfExtents = Vector3(0.5f, 2, 2);
            PhysicsManager::getInstance().createRigidObject("wall", wall.get(), at + Vector3(5, 0, 0), std::move(box),
                                                            0.0f, CollisionGroups::kIsland, CollisionGroups::kAll, true,
                                                            true);
        }
        pc.setAirCurrentPosition(at + Vector3(0, 0, -20), "frontal");
        pc.setAirCurrentPosition(at + Vector3(20, 0, 0), "lateral");
        pc.bridgeCurrentActive = true;
        pc.inAirCurrent = true;
        pc.lateralCurrentActive = c.lateralOn;
        pc.bridgeCurrentForce = force;
        pc.lateralCurrentForce = lateralForce;
        // The state is chosen before the velocity and the acceleration are set, so the step starts
        // from exactly the numbers in the table.
        pc.changeState(c.state);
        if (std::string(c.state) == "idleChica") {
            // The 3 along x must be gone after the step, which shows that idle discards motion and
            // does not merely slow it.
            pc.velocity = Vector3(3, 0, 0);
        } else {
            pc.velocity = moving;
            pc.acceleration = stateAcceleration;
        }
        rig.step();
        expectNear(pc.velocity, c.expected, "velocity");
        // The step uses up the acceleration and clears it. If it stayed, the same push would be
        // applied again in the next step.
        EXPECT_EQ(pc.acceleration, Vector3());
        // The physics bodies were given plain pointers to these objects, so the objects are
        // released here, while the rig and its physics still exist.
        if (golem)
            golem.reset();
        if (wall)
            wall.reset();
    }
}

TEST(PlayerStep, BoostDecaysTowardsZeroAndNeverStaysNegative)
{
    struct Case {
        float boost, delta, expected;
    };
    // The first case is 1.0 - 0.01 = 0.99. In the second, 0.005 - 0.01 would be -0.005 and is
    // raised to 0. A boost that starts negative goes to 0 in one step however large it is, as -0.3
    // shows.
    const Case cases[] = {
        {1.0f, 0.01f, 0.99f}, {0.005f, 0.01f, 0.0f}, {-0.005f, 0.01f, 0.0f},
        {-0.3f, 0.01f, 0.0f}, {0.5f, 0.1f, 0.4f},    {0.0f, 0.01f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boost);
        StandingRig rig;
        rig.controller->changeState("walkTo");
        rig.controller->boost = c.boost;
        // Written after the rig is built, because loading the configuration fills this field and
        // would overwrite it.
        rig.controller->accelerationBoostDelta = c.delta;
        rig.step();
        EXPECT_NEAR(rig.controller->boost, c.expected, 1e-6f);
    }
}

TEST(PlayerStep, AtRestTheTravelPushAddsNothingAndTheBoostLiftsHer)
{
    StandingRig rig;
    PlayerController& pc = *rig.controller;
    pc.changeState("noSuchState"); // a state without a handler adds nothing
    rig.step();
    // She has no velocity and no direction here. Exact zero also rules out a NaN from normalising
    // a vector of length zero.
    EXPECT_EQ(pc.velocity, Vector3());
    pc.boost = 1.0f;
    // At 60 steps a second this becomes about (2.0167, 0.0167, 0): one unit of push along x from
    // the direction and one unit up from the boost, each times the step.
    pc.velocity = Vector3(2, 0, 0);
    pc.direction = Vector3(1, 0, 0);
    rig.step();
    // boost squared up, the previous travel direction along.
    expectNear(pc.velocity, Vector3(2 + kStep, kStep, 0), "velocity");
    // The direction is taken from the new velocity, so it already tilts slightly upwards and will
    // steer the push of the next step.
    expectNear(pc.direction, vec3Normalize(Vector3(2 + kStep, kStep, 0)), "direction");
    expectNear(pc.displacement, pc.velocity * kStep, "displacement");
    // Being blocked takes away her displacement for the step. Her velocity is not checked here.
    pc.blocked = true;
    rig.step();
    EXPECT_EQ(pc.displacement, Vector3());
}

TEST(PlayerController, StateChangesRememberThePreviousNameAndCloneIsFresh)
{
    PlayerController pc;
    EXPECT_EQ(pc.previousState, "idleChica");
    pc.changeState("run");
    // The first change replaces the initial "idleChica" with the name of the current state, which
    // is still empty. From then on previousState holds the state just left.
    EXPECT_EQ(pc.previousState, "");
    pc.changeState("jump");
    EXPECT_EQ(pc.previousState, "run");
    EXPECT_EQ(pc.getState(), PlayerState::kJump);
    // An unknown name is accepted and gives kNone, the state without a handler that other tests
    // here use on purpose.
    pc.changeState("noSuchState");
    EXPECT_EQ(pc.getState(), PlayerState::kNone);

    pc.setAirCurrentPosition(Vector3(1, 2, 3), "frontal");
    pc.setAirCurrentPosition(Vector3(4, 5, 6), "lateral");
    // The names are case-sensitive, so "Frontal" is ignored and must change neither source.
    pc.setAirCurrentPosition(Vector3(7, 8, 9), "Frontal");
    EXPECT_EQ(pc.frontalCurrentSource, Vector3(1, 2, 3));
    EXPECT_EQ(pc.lateralCurrentSource, Vector3(4, 5, 6));

    pc.boost = 0.2f;
    auto copy = pc.clone();
    auto* fresh = dynamic_cast<PlayerController*>(copy.get());
    ASSERT_NE(fresh, nullptr);
    // The clone has the starting value 1 and not the 0.2 set above: clone() makes a new controller
    // and carries no running state over. The defaults below are what it begins with before a
    // configuration is loaded.
    EXPECT_EQ(fresh->boost, 1.0f);
    EXPECT_EQ(fresh->frontalCurrentSource, Vector3());
    EXPECT_EQ(fresh->accelerationBoostDelta, 0.01f);
    EXPECT_EQ(fresh->influenceAirCurrentToDirection, 0.1f);
    EXPECT_EQ(fresh->lastFootstepSound, 7);
    EXPECT_EQ(fresh->lastJumpSound, 4);
    EXPECT_EQ(fresh->brakeTurnCinematic, -100);
    EXPECT_EQ(fresh->actionName, "ERROR");
    EXPECT_TRUE(fresh->jumpAllowed);
}

TEST(PlayerController, NothingRunsUntilSheIsAttachedAndEnabled)
{
    GirlRig rig(false);
    // The boost tells whether a step ran, since a live step lowers it. Unchanged means that the
    // controller did nothing.
    rig.controller->boost = 0.5f;
    rig.step();
    EXPECT_EQ(rig.controller->boost, 0.5f);
    ASSERT_TRUE(rig.controller->setPlayer(rig.girl.get()));
    rig.controller->setInput(rig.input.get());
    rig.controller->init();
    // Attached and set up, she is still held back by her own object being disabled, and enabling
    // it again is all it takes to go on.
    rig.girl->setEnable(false);
    rig.step();
    EXPECT_EQ(rig.controller->boost, 0.5f);
    rig.girl->setEnable(true);
    rig.step();
    EXPECT_LT(rig.controller->boost, 0.5f);
}
