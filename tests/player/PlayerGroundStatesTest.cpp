// The girl's ground states in the rig with scripted keys: walking under W,
// the turns by angle, the idle variations, the skid and the brake, the
// sprint into a jump or a super jump.

#include "GirlRig.h"

#include <cmath>

using girlrig::GirlRig;
using girlrig::kStep;

namespace {

const uint32_t kW = platform::vk::letter('W');
// Degrees to radians, pi / 180.
constexpr float kDegrees = 0.017453292f;

// On the ground, idle, input on, as a respawn leaves her.
struct GroundRig : GirlRig {
    // The last step runs idle once with the input on and no key held. A key's first query
    // registers it, so tests can then hold a key and expect it to count in the next step.
    GroundRig()
    {
        settle();
        controller->boost = 0.0f;
        controller->toIdle(false, false);
        input->enable();
        step();
    }
    // Her heading `degrees` to the left of the camera's forward (+Z).
    void face(float degrees) { girl->rotate(degrees * kDegrees, 0.0f, 0.0f); }
    // Running along her front at `speed`.
    void runAt(float speed)
    {
        // The cycle, the state, the velocity and the direction are set together because a run
        // needs them to agree. The step pushes along the previous direction, so a stale one would
        // bend her path.
        controller->cycleChange(PlayerAnimation::kRun);
        controller->changeState("run");
        controller->velocity = girl->getEntity()->front * speed;
        controller->direction = vec3Normalize(controller->velocity);
    }
    PlayerController& pc() { return *controller; }
};

} // namespace

TEST(PlayerGround, WalkingUnderWFollowsTheInertiaAndTheSoftLimit)
{
    GroundRig rig;
    PlayerController& pc = rig.pc();
    rig.hold(kW);
    rig.step(); // idle sees the key: her push along the front and into "run"
    EXPECT_EQ(pc.getStateName(), "run");
    // The first push is below the lowest run speed, which lifts it.
    float v = std::fmax(pc.groundAcceleration * kStep, pc.minFloorVelocity);
    // The direction was still zero in this step, so the extra push along the direction of travel
    // is not in the sum yet.
    EXPECT_NEAR(vec3Length(pc.velocity), v, 1e-4f);
    for (int i = 0; i < 60; ++i) {
        rig.step();
        // The 1 added to the acceleration is the push along the previous direction of travel,
        // which counts from the second step on. Inertia scales the old speed before the push is
        // added, and this order matters for the result.
        v = v * pc.groundInertia + (pc.groundAcceleration + 1.0f) * kStep;
        // The limit is soft: it pulls the speed nine tenths of the way back and does not cut it
        // off. With a limit of 6, a speed of 6.5 becomes 0.65 + 5.4 = 6.05.
        if (v >= pc.maxFloorVelocity)
            v = 0.1f * v + 0.9f * pc.maxFloorVelocity;
        // Compared in each step and not just at the end, so the first step that leaves the formula
        // is the one reported.
        ASSERT_NEAR(vec3Length(pc.velocity), v, 1e-3f) << "step " << i;
        ASSERT_EQ(pc.getStateName(), "run");
    }
    EXPECT_NEAR(v, pc.maxFloorVelocity, 0.05f);
    EXPECT_GT(rig.girl->getPosition().z, 3.0f) << "she moved forward";
    EXPECT_TRUE(pc.onGround);
}

TEST(PlayerGround, TurnsByAngleFromAStandAndFromARun)
{
    // turnMinAngle 45, turnMaxAngle 135 in the demo.
    struct Case {
        const char* name;
        bool running;
        bool bridge;
        float offset; // degrees of the input to the left of her front
        const char* state;
        const char* animation;
        int angle;
    };
    // From a stand, 40 is below 45 and needs no turn, 70 and 100 lie between the limits and give a
    // quarter turn, and 170 is above 135 and gives the half turn. From a run, angles up to 135 are
    // steered. The braking turn keeps turnAngle at 0.
    const Case cases[] = {
        {"stand, 40 left: she turns at once and runs", false, false, 40, "run", "ERROR", 0},
        {"stand, 70 left", false, false, 70, "turn", "turn90Left", 90},
        {"stand, 70 right", false, false, -70, "turn", "turn90Right", -90},
        {"stand, 100 left", false, false, 100, "turn", "turn90Left", 90},
        {"stand, 170 left: the half turn whatever the side", false, false, 170, "turn", "turn180Right", -180},
        {"stand, 170 right", false, false, -170, "turn", "turn180Right", -180},
        {"stand on the bridge, 70 left", false, true, 70, "turn", "turn90LeftBridge", 90},
        {"stand on the bridge, 170", false, true, 170, "turn", "turn180RightBridge", -180},
        {"run, 100 left: steered, no turn", true, false, 100, "run", "ERROR", 0},
        {"run, 170: the braking turn", true, false, 170, "turn", "breakTurn", 0},
        {"run on the bridge, 170: no braking turn", true, true, 170, "run", "ERROR", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroundRig rig;
        PlayerController& pc = rig.pc();
        pc.onBridge = c.bridge;
        // For an offset of 70 she is turned 70 degrees to the right of the camera's forward. W
        // means the camera's forward, so it now lies 70 degrees to her left. This has to come
        // before runAt, which sends her along her front.
        rig.face(-c.offset); // W is then `offset` degrees to her left
        if (c.running)
            rig.runAt(4.0f);
        rig.hold(kW);
        rig.step();
        EXPECT_EQ(pc.getStateName(), c.state);
        // "ERROR" is the resting value of turnAnimation and means that no turn is under way, so it
        // has no animation to look up below.
        EXPECT_EQ(pc.turnAnimation, c.animation);
        EXPECT_EQ(pc.turnAngle, c.angle);
        if (std::string(c.animation) != "ERROR") {
            EXPECT_TRUE(pc.skeleton->isActionPlaying(pc.findAnim(c.animation)));
        }
    }
}

TEST(PlayerGround, ATurnFollowsItsAnimationAndEndsInARunOrAStand)
{
    struct Case {
        const char* name;
        float offset;
        bool keepKey;
        float finalYaw; // degrees, her heading at the end
        const char* end;
    };
    // The half turn is expected at -180 although the input is 180 to the left, because it uses the
    // right-hand animation for both sides.
    const Case cases[] = {
        {"a quarter turn held: run", 90, true, 90, "run"},
        {"a quarter turn let go: stand", 90, false, 90, "idleChica"},
        {"a half turn held: run", 180, true, -180, "run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroundRig rig;
        PlayerController& pc = rig.pc();
        // Input `offset` to her left: turn her away from the camera's
        // forward and hold W.
        rig.face(-c.offset);
        // With x first and z second, a yaw of 0 looks along +Z, and turns to the left count as
        // positive.
        const float startYaw = std::atan2(rig.girl->getEntity()->front.x, rig.girl->getEntity()->front.z);
        rig.hold(kW);
        rig.step();
        ASSERT_EQ(pc.getStateName(), "turn");
        // Let go after the turn has begun. The turn must still run to its end, and the key decides
        // only what follows it.
        if (!c.keepKey) {
            rig.release(kW);
        }
        bool pushedEarly = false;
        int steps = 0;
        // The limit of 200 steps keeps a turn that does not end from hanging the test; the check
        // of the state below then fails instead.
        while (pc.getStateName() == "turn" && steps < 200) {
            rig.step();
            ++steps;
            // The counter has already been raised, so this looks at steps 1 to 9. The result is
            // used for the half turn only, as a quarter turn may push sooner.
            if (steps < 10 && vec3Length(pc.velocity) > 0.0f)
                pushedEarly = true;
        }
        EXPECT_EQ(pc.getStateName(), c.end);
        // Both fields must be back at their resting values, or the next turn would start from the
        // remains of this one.
        EXPECT_EQ(pc.turnAngle, 0);
        EXPECT_EQ(pc.turnAnimation, "ERROR");
        const Vector3 front = rig.girl->getEntity()->front;
        const float turned = (std::atan2(front.x, front.z) - startYaw) / kDegrees;
        float expected = c.finalYaw;
        // Brings the difference into the range from -180 to 180, so that +180 and -180 count as
        // the same heading: (180 + 180 + 540) mod 360 - 180 = 0. Adding 540 keeps the value
        // positive here, which fmod needs to wrap as intended.
        float diff = std::fmod(turned - expected + 540.0f, 360.0f) - 180.0f;
        EXPECT_NEAR(diff, 0.0f, 3.0f) << "turned " << turned;
        if (c.offset == 180) {
            EXPECT_FALSE(pushedEarly) << "no push in the first half of a half turn";
        }
    }
}

TEST(PlayerGround, EveryFourthIdlePassPlaysTheNextVariation)
{
    GroundRig rig;
    PlayerController& pc = rig.pc();
    // The idle cycle lasts 2 s: 120 steps a pass.
    std::vector<std::pair<int, std::string>> started;
    std::string playing = pc.actionName;
    // 1500 steps are 25 seconds. The second variation starts before about step 1143 by the bounds
    // below, so both fit in.
    for (int i = 0; i < 1500; ++i) {
        rig.step();
        // Records changes only. The return to "ERROR" at the end of a variation updates the name
        // but adds no entry, so the same variation played again would be seen as a new start.
        if (pc.actionName != playing) {
            playing = pc.actionName;
            if (playing != "ERROR")
                started.push_back({i, playing});
        }
    }
    ASSERT_GE(started.size(), 2u);
    EXPECT_EQ(started[0].second, "chicaVar1");
    EXPECT_EQ(started[1].second, "chicaVar2");
    // Three more passes after the first counted one, then (the variation
    // lasting 3 s and counting nothing) four passes after it ends.
    EXPECT_NEAR(started[0].first, 3 * 120, 3);
    // The bounds work out at 537 and 780 steps between the two starts. The range is wide because
    // the end of a variation need not fall on the start of an idle pass.
    EXPECT_GT(started[1].first - started[0].first, 180 + 3 * 120 - 3);
    EXPECT_LT(started[1].first - started[0].first, 180 + 5 * 120);
    EXPECT_EQ(pc.getStateName(), "idleChica");
}

TEST(PlayerGround, NoVariationsWhileInactiveOrOnTheBridge)
{
    for (bool bridge : {false, true}) {
        SCOPED_TRACE(bridge ? "bridge" : "inactive");
        GroundRig rig;
        if (bridge)
            rig.pc().onBridge = true;
        else
            rig.pc().setActive(false);
        // Ten seconds are five idle passes, well beyond the 360 steps after which the first
        // variation would have started.
        rig.step(600);
        EXPECT_EQ(rig.pc().actionName, "ERROR");
        EXPECT_EQ(rig.pc().idleVariation, 0);
    }
}

TEST(PlayerGround, LettingGoSkidsAtSpeedAndBrakesBelowIt)
{
    // maxFloorVelocity 6: a skid from 5.5 up.
    struct Case {
        const char* name;
        float speed;
        const char* state;
    };
    // The two speeds lie 0.01 on either side of the limit. No key is held, so the run finds no
    // input in its first step and has to choose between the two ways of stopping.
    const Case cases[] = {{"at 5.51: skid", 5.51f, "breakDrift"}, {"at 5.49: brake", 5.49f, "break"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroundRig rig;
        PlayerController& pc = rig.pc();
        rig.runAt(c.speed / pc.groundInertia); // the inertia of the step before takes it to `speed`
        // The step starts from exactly this velocity. The call above still matters for the cycle,
        // the state and the direction.
        pc.velocity = rig.girl->getEntity()->front * c.speed;
        rig.step();
        EXPECT_EQ(pc.getStateName(), c.state);
        // Either side of the skid will do; the test does not fix which one is chosen.
        const bool skidding = pc.skeleton->isActionPlaying(pc.anim(PlayerAnimation::kRunBreakleft)) ||
                              pc.skeleton->isActionPlaying(pc.anim(PlayerAnimation::kRunBreakRight));
        EXPECT_EQ(skidding, std::string(c.state) == "breakDrift");
        // Either way she comes to a stand.
        int steps = 0;
        // At most 300 steps, five seconds, so that a stop which never ends fails the check below
        // and does not hang.
        while (pc.getStateName() != "idleChica" && steps < 300) {
            rig.step();
            ++steps;
        }
        EXPECT_EQ(pc.getStateName(), "idleChica");
        // Exactly zero, because a small rest of speed would let her slide while she plays idle.
        EXPECT_EQ(pc.velocity, Vector3());
        if (std::string(c.state) == "break") {
            const bool stopping = pc.skeleton->isActionPlaying(pc.anim(PlayerAnimation::kIdleStop)) ||
                                  pc.skeleton->isActionPlaying(pc.anim(PlayerAnimation::kIdleStopLeft));
            EXPECT_TRUE(stopping) << "a brake ends with a stop";
        }
    }
}

TEST(PlayerGround, ShiftAndWSprintAndSpaceJumpsOrSuperJumpsBySpeed)
{
    struct Case {
        const char* name;
        float speed;
        const char* state;
        bool flight;
    };
    // minSuperJumpVelocity 9.
    const Case cases[] = {{"below 9: a jump", 8.8f, "jump", false}, {"at 9: a super jump", 9.2f, "gliding", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroundRig rig;
        PlayerController& pc = rig.pc();
        rig.runAt(4.0f);
        rig.hold(kW);
        rig.hold(PlayerController::kShiftKey);
        rig.step();
        ASSERT_EQ(pc.getStateName(), "sprint");
        EXPECT_TRUE(pc.sprinting);
        // The sprint keeps her between the run limit and the sprint limit.
        rig.step(5);
        // She came in at 4, below the run limit, so the sprint must have lifted her to it within
        // these steps. The small allowance is for rounding.
        EXPECT_GE(vec3Length(pc.velocity), pc.maxFloorVelocity - 1e-3f);
        pc.velocity = vec3Normalize(pc.velocity) * c.speed;
        // This step lets the sprint judge the new speed and set superJumpReady before the jump key
        // is pressed.
        rig.step();
        EXPECT_EQ(pc.superJumpReady, c.speed >= pc.minSuperJumpVelocity);
        // Set once more, because the step above has changed the speed and the jump should be
        // decided at the value in the table.
        pc.velocity = vec3Normalize(pc.velocity) * c.speed;
        rig.hold(PlayerController::kJumpKey);
        rig.step();
        EXPECT_EQ(pc.getStateName(), c.state);
        EXPECT_EQ(pc.superJumpFlight, c.flight);
        // Leaving the sprint clears both flags by either way out. A superJumpReady left set could
        // turn a later plain jump into a super jump.
        EXPECT_FALSE(pc.sprinting);
        EXPECT_FALSE(pc.superJumpReady);
    }
}

TEST(PlayerGround, LettingShiftGoSlowsTheSprintBackToARunAndLettingWGoSkids)
{
    {
        GroundRig rig;
        PlayerController& pc = rig.pc();
        rig.runAt(4.0f);
        rig.hold(kW);
        rig.hold(PlayerController::kShiftKey);
        rig.step();
        ASSERT_EQ(pc.getStateName(), "sprint");
        rig.step(30);
        rig.release(PlayerController::kShiftKey);
        int steps = 0;
        // The change back takes as many steps as the slowing needs, so the test waits for it, with
        // a limit in case it never comes.
        while (pc.getStateName() == "sprint" && steps < 200) {
            rig.step();
            ++steps;
        }
        // W is still held, so she goes on running; there is no skid or brake on this way out.
        EXPECT_EQ(pc.getStateName(), "run");
        EXPECT_FALSE(pc.sprinting);
    }
    {
        GroundRig rig;
        PlayerController& pc = rig.pc();
        rig.runAt(4.0f);
        rig.hold(kW);
        rig.hold(PlayerController::kShiftKey);
        rig.step(10);
        ASSERT_EQ(pc.getStateName(), "sprint");
        // Shift stays down here. Losing the direction key is enough to end the sprint, and it does
        // so in a single step, straight into the skid.
        rig.release(kW);
        rig.step();
        EXPECT_EQ(pc.getStateName(), "breakDrift");
        EXPECT_FALSE(pc.sprinting);
    }
}
