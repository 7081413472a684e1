// The girl's air states in the rig with scripted keys: the held jump, the
// jump that comes down on the ground, the landings of a fall, opening and
// closing the wings, the air current's lift, the glide landings, the two
// strikes with their cooldown and queueing, and the strike zones' calls.

#include "GirlRig.h"

#include "gameplay/objects/WorldLookup.h"
#include "gameplay/triggers/Trigger.h"

#include <cmath>

using girlrig::GirlRig;
using girlrig::kStep;

namespace {

const uint32_t kW = platform::vk::letter('W');
constexpr float kDegrees = 0.017453292f;

struct AirRig : GirlRig {
    AirRig()
    {
        settle();
        controller->boost = 0.0f;
        controller->toIdle(false, false);
        input->enable();
        step();
        run("function handlePlayerEvent(object, kind, flag) record('event' .. kind .. tostring(flag)) end\n"
            "function OnAirshockAltar(father) record('altar:' .. father) end\n"
            "function OnAirshock_zona1(father) record('zona1:' .. father) end");
    }
    PlayerController& pc() { return *controller; }
    // Her feet `height` above the ground, falling.
    void fallFrom(float height)
    {
        girl->setPosition(Vector3(0, height + girlrig::kMeshHeight * 0.5f, 0));
        controller->toFalling(PlayerAnimation::kFalling, PlayerAnimation::kCount);
    }
    // Gliding high above the ground, along +Z at `speed`.
    void glideAt(float height, float speed)
    {
        girl->setPosition(Vector3(0, height, 0));
        controller->velocity = Vector3(0, 0, speed);
        controller->direction = Vector3(0, 0, 1);
        controller->startGlide("gliding");
    }
    // Steps until the state is no longer `state` (at most `limit` steps);
    // the steps taken.
    int stepWhile(const char* state, int limit = 400)
    {
        int steps = 0;
        while (controller->getStateName() == state && steps < limit) {
            step();
            ++steps;
        }
        return steps;
    }
};

} // namespace

TEST(PlayerAir, HoldingTheJumpKeyRaisesTheJumpOnEverySecondStep)
{
    for (bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "tapped");
        AirRig rig;
        PlayerController& pc = rig.pc();
        rig.hold(PlayerController::kJumpKey);
        rig.step();
        ASSERT_EQ(pc.getStateName(), "jump");
        float y = pc.jumpForceBaseY + pc.minJumpVelocity;
        EXPECT_FLOAT_EQ(pc.jumpForce.y, y);
        if (!held)
            rig.release(PlayerController::kJumpKey);
        // While she rises (a tapped jump tops out after 20 steps).
        const uint32_t rising = held ? 30 : 18;
        for (uint32_t count = 1; count <= rising; ++count) {
            rig.step();
            if (held && count % 2 == 0)
                y = std::fmin(y + pc.jumpDelta, pc.maxJumpForce);
            y += pc.gravityFloor.y;
            ASSERT_NEAR(pc.jumpForce.y, y, 1e-4f) << count;
            // The step's velocity is the jump force (plus the update's push
            // along her travel direction).
            ASSERT_NEAR(pc.velocity.y, pc.jumpForce.y, 1.0f / 60.0f + 1e-4f);
        }
        if (!held) {
            // Pressing again later does not bring the rise back.
            rig.hold(PlayerController::kJumpKey);
            rig.step();
            EXPECT_FALSE(pc.jumpHeld);
        }
    }
}

TEST(PlayerAir, AJumpThatComesDownEndsStandingAndNeverStaysInTheJump)
{
    {
        // On flat ground: up, then down into a landing.
        AirRig rig;
        PlayerController& pc = rig.pc();
        rig.hold(PlayerController::kJumpKey);
        rig.step();
        rig.release(PlayerController::kJumpKey);
        float top = rig.girl->getPosition().y;
        int steps = 0;
        while (pc.getStateName() != "idleChica" && steps < 300) {
            rig.step();
            top = std::fmax(top, rig.girl->getPosition().y);
            ++steps;
        }
        EXPECT_EQ(pc.getStateName(), "idleChica");
        EXPECT_GT(top, girlrig::kMeshHeight * 0.5f + 0.5f) << "she left the ground first";
        rig.step(60);
        EXPECT_TRUE(pc.onGround);
    }
    {
        // A ledge appears under her feet at the top of the jump: she comes
        // down standing on it while still descending, and stands.
        AirRig rig;
        PlayerController& pc = rig.pc();
        rig.hold(PlayerController::kJumpKey);
        rig.step();
        rig.release(PlayerController::kJumpKey);
        int steps = 0;
        while (pc.velocity.y > 0.2f && steps < 100) {
            rig.step();
            ++steps;
        }
        ASSERT_EQ(pc.getStateName(), "jump");
        const float feet = rig.girl->getPosition().y - girlrig::kMeshHeight * 0.5f;
        auto ledge = std::make_unique<WorldObject>("ledge");
        auto box = std::make_unique<BoxShapeAttributes>();
        box->halfExtents = Vector3(2, 0.25f, 2);
        PhysicsManager::getInstance().createRigidObject("ledge", ledge.get(), Vector3(0, feet - 0.3f, 0),
                                                        std::move(box), 0.0f, CollisionGroups::kIsland,
                                                        CollisionGroups::kAll, true, true);
        steps = 0;
        while (pc.getStateName() == "jump" && steps < 60) {
            rig.step();
            ++steps;
        }
        EXPECT_EQ(pc.getStateName(), "idleChica");
        rig.step(30);
        EXPECT_TRUE(pc.onGround);
        EXPECT_GT(rig.girl->getPosition().y - girlrig::kMeshHeight * 0.5f, feet - 0.2f) << "on the ledge";
    }
}

TEST(PlayerAir, LandingsOfAFall)
{
    struct Case {
        const char* name;
        bool forward;     // W held, along her front
        bool badFall;     // knocked out before
        bool afterStrike; // the strike's fall cycle runs
        const char* state;
        PlayerAnimation action;
    };
    const Case cases[] = {
        {"no input: a stand", false, false, false, "idleChica", PlayerAnimation::kFallingToIdle},
        {"input ahead: into a run", true, false, false, "run", PlayerAnimation::kFallingToRun},
        {"a bad fall: the impact recovery", false, true, false, "recover", PlayerAnimation::kFallingImpactRecovery},
        {"after a jump strike: its cool-down", true, false, true, "recover", PlayerAnimation::kAirShockCoolDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AirRig rig;
        PlayerController& pc = rig.pc();
        rig.fallFrom(3.0f);
        if (c.afterStrike)
            pc.cycleChange(PlayerAnimation::kIdleAirShockFall);
        if (c.badFall) {
            pc.badFall = true;
            pc.stateTimer = platform::timeGetTime(); // lasts fallingBadTime (1 s) longer than the fall
        }
        if (c.forward)
            rig.hold(kW);
        rig.stepWhile("falling");
        EXPECT_EQ(pc.getStateName(), c.state);
        EXPECT_TRUE(pc.skeleton->isActionPlaying(pc.anim(c.action)));
        EXPECT_FALSE(pc.badFall);
        if (std::string(c.state) == "recover") {
            // She waits for the action, then stands.
            rig.stepWhile("recover");
            EXPECT_EQ(pc.getStateName(), "idleChica");
        }
    }
}

TEST(PlayerAir, TheJumpKeyOpensTheWingsWhenThereIsRoom)
{
    struct Case {
        const char* name;
        float height;
        Vector3 velocity;
        bool badFall;
        const char* state;
    };
    const Case cases[] = {
        {"high, drifting: glide", 20, {0, -2, 3}, false, "gliding"},
        {"high, diving: pull out first", 20, {1, -10, 1}, false, "fallingToGliding"},
        {"during a bad fall: nothing", 20, {0, -2, 3}, true, "falling"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AirRig rig;
        PlayerController& pc = rig.pc();
        rig.fallFrom(c.height);
        pc.velocity = c.velocity;
        pc.badFall = c.badFall;
        pc.stateTimer = platform::timeGetTime();
        rig.hold(PlayerController::kJumpKey);
        rig.step();
        EXPECT_EQ(pc.getStateName(), c.state);
    }
    // A dive pulls out into the glide once her front is back up.
    AirRig rig;
    PlayerController& pc = rig.pc();
    rig.fallFrom(40.0f);
    pc.velocity = Vector3(0, -10, 1);
    pc.direction = vec3Normalize(pc.velocity); // her front takes the dive's slope
    rig.hold(PlayerController::kJumpKey);
    rig.step();
    ASSERT_EQ(pc.getStateName(), "fallingToGliding");
    rig.stepWhile("fallingToGliding", 300);
    EXPECT_EQ(pc.getStateName(), "gliding");
    EXPECT_GE(pc.pitch, pc.alphaAngle - pc.alphaAngleDelta - 1.0f);
}

TEST(PlayerAir, ClosingTheWingsFallsAndTheAirCurrentLifts)
{
    {
        AirRig rig;
        PlayerController& pc = rig.pc();
        rig.glideAt(30.0f, 10.0f);
        rig.step(5);
        ASSERT_EQ(pc.getStateName(), "gliding");
        rig.hold(PlayerController::kCloseWingsKey);
        rig.step();
        EXPECT_EQ(pc.getStateName(), "falling");
        EXPECT_TRUE(pc.skeleton->isActionPlaying(pc.anim(PlayerAnimation::kStopGlideFalling)));
        EXPECT_EQ(rig.emitterLog(pc.windLinesEmitter).stops, rig.emitterLog(pc.windLinesEmitter).starts + 1);
    }
    float heights[2];
    for (int current = 0; current < 2; ++current) {
        AirRig rig;
        PlayerController& pc = rig.pc();
        rig.glideAt(30.0f, 10.0f);
        pc.inAirCurrent = current == 1;
        pc.airCurrentForce = Vector3(0, 40, 0);
        rig.step(60);
        EXPECT_EQ(pc.getStateName(), "gliding");
        heights[current] = rig.girl->getPosition().y;
    }
    EXPECT_LT(heights[0], 30.0f) << "a glide sinks";
    EXPECT_GT(heights[1], heights[0] + 1.0f) << "the current lifts her";
}

TEST(PlayerAir, GlideLandingsByPitch)
{
    // backFlipAngle 45, landingAngle 20 in the demo.
    struct Case {
        float pitchDegrees; // her front above the horizon
        const char* state;
        PlayerAnimation action;
    };
    const Case cases[] = {
        {50, "floorImpactBackflip", PlayerAnimation::kFloorImpactBackflip},
        {-50, "floorImpactBackflip", PlayerAnimation::kFloorImpactBackflip},
        {10, "break", PlayerAnimation::kLanding},
        {-10, "break", PlayerAnimation::kLanding},
        {30, "recover", PlayerAnimation::kLandingSomersault},
        {-40, "recover", PlayerAnimation::kLandingSomersault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitchDegrees);
        AirRig rig;
        PlayerController& pc = rig.pc();
        pc.velocity = Vector3(0, 0, 8);
        pc.direction = Vector3(0, 0, 1);
        pc.startGlide("gliding");
        rig.girl->rotate(0.0f, -c.pitchDegrees * kDegrees - std::asin(rig.girl->getEntity()->front.y), 0.0f);
        rig.step();
        EXPECT_EQ(pc.getStateName(), c.state);
        EXPECT_TRUE(pc.skeleton->isActionPlaying(pc.anim(c.action)));
        EXPECT_NEAR(rig.girl->getEntity()->front.y, 0.0f, 1e-4f) << "levelled";
    }
}

TEST(PlayerAir, TheJumpStrikeWaitsForTheTakeOffsHalfAndHonoursTheCooldown)
{
    AirRig rig;
    PlayerController& pc = rig.pc();
    rig.hold(PlayerController::kJumpKey); // held: she keeps rising for a while
    rig.step(3);
    ASSERT_EQ(pc.getStateName(), "jump");
    // Early in the take-off: queued.
    rig.hold(PlayerController::kStrikeKey);
    rig.step();
    rig.release(PlayerController::kStrikeKey);
    EXPECT_TRUE(pc.airshockQueued);
    EXPECT_EQ(pc.getStateName(), "jump");
    const Vector3 back = -rig.girl->getEntity()->front;
    rig.stepWhile("jump", 30);
    EXPECT_EQ(pc.getStateName(), "falling");
    EXPECT_FALSE(pc.airshockQueued);
    EXPECT_TRUE(pc.badFall);
    EXPECT_TRUE(pc.airshockFall);
    EXPECT_TRUE(pc.skeleton->isActionPlaying(pc.anim(PlayerAnimation::kJumpAirShock)));
    EXPECT_GT(vec3Dot(Vector3(pc.velocity.x, 0, pc.velocity.z), back), 3.0f) << "thrown back";
    ASSERT_NE(pc.playerCurrent, nullptr);
    EXPECT_TRUE(pc.playerCurrent->isEnable()) << "her own current blows";
    // The queued event switches it off after jumpAirshockDuration.
    const uint32_t struck = pc.lastAirshockTime;
    LogicManager::getInstance().getSequencer()->update(struck + uint32_t(pc.jumpAirshockDuration) + 1);
    EXPECT_NE(GirlRig::ran().find("event4false"), std::string::npos) << GirlRig::ran();
    // The strike's fall cycle follows its action, and the landing cools down.
    rig.stepWhile("falling");
    EXPECT_EQ(pc.getStateName(), "recover");
    EXPECT_EQ(pc.actionName, "airShockCoolDown");

    // Within the cooldown a second strike does nothing.
    AirRig second;
    PlayerController& pc2 = second.pc();
    second.hold(PlayerController::kJumpKey);
    second.step(21); // past the take-off's half
    ASSERT_EQ(pc2.getStateName(), "jump");
    pc2.lastAirshockTime = platform::timeGetTime() - uint32_t(pc2.airshockCooldown) + 100;
    second.hold(PlayerController::kStrikeKey);
    second.step();
    EXPECT_EQ(pc2.getStateName(), "jump");
    EXPECT_FALSE(pc2.airshockQueued);
    second.release(PlayerController::kStrikeKey);
    second.step();
    pc2.lastAirshockTime = platform::timeGetTime() - uint32_t(pc2.airshockCooldown) - 100;
    second.hold(PlayerController::kStrikeKey);
    second.step();
    EXPECT_EQ(pc2.getStateName(), "falling");
}

TEST(PlayerAir, TheGlidingStrikeRidesItsAnimationAndReturnsToTheGlide)
{
    AirRig rig;
    PlayerController& pc = rig.pc();
    rig.glideAt(40.0f, 10.0f);
    rig.step(3);
    const Vector3 start = rig.girl->getPosition();
    rig.hold(PlayerController::kStrikeKey);
    rig.step();
    rig.release(PlayerController::kStrikeKey);
    ASSERT_EQ(pc.getStateName(), "airshock");
    EXPECT_TRUE(pc.skeleton->hasRootMotion());
    EXPECT_TRUE(pc.airshockCamera->isEnabled());
    ASSERT_NE(pc.playerCurrent, nullptr);
    EXPECT_TRUE(pc.playerCurrent->isEnable());
    const int steps = rig.stepWhile("airshock", 200);
    EXPECT_EQ(pc.getStateName(), "gliding");
    EXPECT_NEAR(steps, 60, 4) << "the strike lasts its animation (1 s)";
    EXPECT_FALSE(pc.skeleton->hasRootMotion());
    EXPECT_FALSE(pc.airshockCamera->isEnabled());
    EXPECT_FALSE(pc.playerCurrent->isEnable());
    EXPECT_GT(vec3Length(rig.girl->getPosition() - start), 3.0f) << "the root motion carried her";
    // Straight after, the cooldown holds the next one back.
    rig.hold(PlayerController::kStrikeKey);
    rig.step();
    EXPECT_EQ(pc.getStateName(), "gliding");
}

TEST(PlayerAir, StrikeZonesCallTheirScripts)
{
    // A world look-up with the zones' objects.
    struct Lookup : WorldLookup {
        InterfaceWorldObject* findWorldObject(const std::string& name) override
        {
            auto it = objects.find(name);
            return it == objects.end() ? nullptr : it->second;
        }
        std::map<std::string, InterfaceWorldObject*> objects;
    };
    struct Case {
        const char* name;
        const char* father;
        Vector3 target;       // position of the target object (its front +Z)
        Vector3 girlAt;       // her position (facing +Z)
        const char* expected; // what the scripts recorded
    };
    const Case cases[] = {
        {"altar ahead", "altar01", {0, 1, 10}, {0, 1, 0}, "altar:altar01"},
        {"altar behind", "altar01", {0, 1, -10}, {0, 1, 0}, ""},
        // The other zones test the yaw of a point 50 ahead of the target, as
        // an absolute point, whatever her own position.
        {"other, point back-left", "roca", {1, 0, -51}, {0, 1, 0}, "zona1:roca"},
        {"other, point back-left, she elsewhere", "roca", {1, 0, -51}, {200, 1, 300}, "zona1:roca"},
        {"other, point ahead", "roca", {0, 0, 0}, {0, 1, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AirRig rig;
        PlayerController& pc = rig.pc();
        WorldObject target("scenario");
        target.setPosition(c.target);
        WorldObject father("scenario");
        Lookup lookup;
        lookup.objects = {{"target", &target}, {c.father, &father}};
        WorldLookup::set(&lookup);
        Trigger zone(Vector3(1, 1, 1), Vector3(-1, -1, -1), "zona1", Matrix(), c.father, "target", true);
        zone.init();
        rig.girl->setPosition(c.girlAt);
        pc.airshockZone = &zone;
        pc.applyAirshockHits();
        EXPECT_EQ(GirlRig::ran(), c.expected);
        pc.airshockZone = nullptr;
        WorldLookup::set(nullptr);
    }
    // A zone whose target is missing makes no call.
    AirRig rig;
    Trigger lonely(Vector3(1, 1, 1), Vector3(-1, -1, -1), "zona1", Matrix(), "roca", "ERROR", true);
    rig.pc().airshockZone = &lonely;
    rig.pc().applyAirshockHits();
    EXPECT_EQ(GirlRig::ran(), "");
}
