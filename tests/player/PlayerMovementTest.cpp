// The girl's movement helpers in the rig: the speed limits of each state,
// the ground probe, the edge and room-to-glide probes, input as camera
// directions, the boost and the knock-back.

#include "GirlRig.h"

#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cmath>

using girlrig::GirlRig;

namespace {

constexpr float kTolerance = 1e-4f;
const uint32_t kW = platform::vk::letter('W');
const uint32_t kA = platform::vk::letter('A');
const uint32_t kD = platform::vk::letter('D');

// Her feet (body centre plus the centre offset) at `height` above the
// ground's top, facing +Z.
void placeFeetAt(GirlRig& rig, float height, float x = 0.0f)
{
    // The position is her body's centre, so half her height is added to bring the feet to the
    // wanted height. The ground's top lies at y = 0.
    rig.girl->setPosition(Vector3(x, height + girlrig::kMeshHeight * 0.5f, 0));
}

// Heading in radians, measured from +Z towards +X: (0, 0, 1) gives 0, (1, 0, 0) a quarter turn,
// and (-1, 0, 0) a quarter turn the other way.
float yawOf(const Vector3& v) { return std::atan2(v.x, v.z); }

} // namespace

TEST(PlayerMovement, SpeedLimitsOfEachState)
{
    // Demo configuration: floor 0.5..6, air 6..16, sprint up to 10, tower 12.
    struct Case {
        const char* name;
        const char* state;
        const char* previous;
        float boost;
        bool sprinting;
        bool overEdge; // in the air, nothing below or ahead
        Vector3 velocity;
        Vector3 expected;
    };
    // A soft limit takes away 90 % of the excess in one call: 10 against 6 leaves 6 + 0.4 = 6.4,
    // and 20 against 12 leaves 12.8. The jump and fall rows cut the sideways speed to the limit at
    // once, 20 to 16 or to 6, and treat the height apart from it. A speed that is too low is
    // raised directly to the minimum, 0.1 to 0.5.
    const Case cases[] = {
        {"run: a crawl is raised to the lowest run", "run", "idleChica", 0, false, false, {0.1f, 0, 0}, {0.5f, 0, 0}},
        {"run: within the range it stays", "run", "idleChica", 0, false, false, {0, 0, 3}, {0, 0, 3}},
        {"run: above it, 90 % of the way to the limit", "run", "idleChica", 0, false, false, {10, 0, 0}, {6.4f, 0, 0}},
        {"idle at rest stays at rest", "idleChica", "run", 0, false, false, {0, 0, 0}, {0, 0, 0}},
        {"sprint: the run limit is the floor", "sprint", "run", 0, true, false, {3, 0, 0}, {6, 0, 0}},
        {"sprint: soft limit at the sprint speed", "sprint", "run", 0, true, false, {20, 0, 0}, {11, 0, 0}},
        {"glide: the lowest glide speed", "gliding", "jump", 0, false, false, {1, 0, 0}, {6, 0, 0}},
        {"glide: soft limit at the air speed", "gliding", "jump", 0, false, false, {20, 0, 0}, {16.4f, 0, 0}},
        {"tower: its own limit", "insideTower", "gliding", 0, false, false, {20, 0, 0}, {12.8f, 0, 0}},
        {"run over an edge: the air range", "run", "idleChica", 0, false, true, {20, 0, 0}, {16.4f, 0, 0}},
        {"a boost lifts every limit", "run", "idleChica", 0.5f, false, false, {20, 0, 0}, {20, 0, 0}},
        {"cannon shot: no limit", "cannonShot", "insideCannon", 0, false, false, {50, 9, 0}, {50, 9, 0}},
        {"walk to: no limit", "walkTo", "idleChica", 0, false, false, {0.1f, 0, 0}, {0.1f, 0, 0}},
        {"fall after a glide: sideways at the air speed",
         "falling",
         "gliding",
         0,
         false,
         true,
         {0, -30, 20},
         {0, -30, 16}},
        {"fall off a run: sideways at the run speed, down at most the air speed",
         "falling",
         "run",
         0,
         false,
         true,
         {20, -30, 0},
         {6, -16, 0}},
        {"fall after a jump: the fall speed is free", "falling", "jump", 0, false, true, {20, -30, 0}, {6, -30, 0}},
        {"fall off a run, slow sideways: nothing", "falling", "run", 0, false, true, {3, -30, 0}, {3, -30, 0}},
        {"jump within the run speed: nothing", "jump", "run", 0, false, false, {3, 4, 4}, {3, 4, 4}},
        {"jump after a glide: sideways at the air speed", "jump", "gliding", 0, false, false, {0, 5, 20}, {0, 5, 16}},
    };
    GirlRig rig;
    rig.settle();
    PlayerController& pc = *rig.controller;
    // Taken once after settling, so that each row starts from the same resting place and not from
    // where the row before left her.
    const Vector3 standing = rig.girl->getPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Twenty units up, the probes find no ground below or ahead, which is what turns a run
        // into the over-edge case.
        rig.girl->setPosition(c.overEdge ? standing + Vector3(0, 20, 0) : standing);
        // Two changes in a row: the first state becomes the previous one, which decides the limits
        // of a jump or a fall.
        pc.changeState(c.previous);
        pc.changeState(c.state);
        pc.boost = c.boost;
        pc.sprinting = c.sprinting;
        pc.velocity = c.velocity;
        // Kept in line with the velocity, so that a row does not mix a speed with the heading of
        // the row before. The resting row normalizes a zero vector and must still end at zero.
        pc.direction = vec3Normalize(c.velocity);
        pc.clampVelocity();
        EXPECT_NEAR(pc.velocity.x, c.expected.x, kTolerance);
        EXPECT_NEAR(pc.velocity.y, c.expected.y, kTolerance);
        EXPECT_NEAR(pc.velocity.z, c.expected.z, kTolerance);
    }
}

TEST(PlayerMovement, GroundProbeByHeightAndState)
{
    struct Case {
        float height; // of her feet above the ground
        const char* state;
        bool blocked;
        bool expected;
    };
    // The reach depends on the state. Running, she has lost the ground at 0.3; falling or blocked,
    // she still finds it there but no longer at 0.6. Feet sunk slightly into the ground, at -0.02,
    // count as standing.
    const Case cases[] = {
        {0.0f, "run", false, true},         {0.0f, "falling", false, true},  {0.0f, "run", true, true},
        {0.3f, "run", false, false},        {0.3f, "falling", false, true},  {0.3f, "run", true, true},
        {0.6f, "run", false, false},        {0.6f, "falling", false, false}, {0.6f, "run", true, false},
        {-0.02f, "idleChica", false, true}, {3.0f, "falling", false, false}, // out of the probe's reach
    };
    GirlRig rig;
    PlayerController& pc = *rig.controller;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + c.state + (c.blocked ? " blocked" : ""));
        placeFeetAt(rig, c.height);
        pc.changeState(c.state);
        // Set for each row after the state change, so that a blocked row does not affect the next
        // one.
        pc.blocked = c.blocked;
        EXPECT_EQ(pc.probeGround(), c.expected);
    }
}

TEST(PlayerMovement, GroundProbeLooksThroughWispsCamerasAndAirCurrents)
{
    const CollisionGroup ethereal[] = {CollisionGroups::kWisp, CollisionGroups::kCamera, CollisionGroups::kAirCurrent};
    for (CollisionGroup group : ethereal) {
        SCOPED_TRACE(group);
        GirlRig rig;
        // A thin body just under her feet at 0.6: counted, she would stand.
        auto sensor = std::make_unique<WorldObject>("sensor");
        auto box = std::make_unique<BoxShapeAttributes>();
        // Centred at 0.5 and 0.05 thick to either side, the box spans 0.45 to 0.55. Its top is
        // 0.05 below feet at 0.6, well within the reach of a fall, while the ground is too far
        // down.
        box->halfExtents = Vector3(1, 0.05f, 1);
        PhysicsManager::getInstance().createRigidObject("sensor", sensor.get(), Vector3(0, 0.5f, 0), std::move(box),
                                                        0.0f, group, CollisionGroups::kAll, false, true);
        placeFeetAt(rig, 0.6f);
        rig.controller->changeState("falling");
        EXPECT_FALSE(rig.controller->probeGround());
        // At 0.3 the ground is within reach again and the box overlaps her body. It must neither
        // count as ground nor hide the ground below it.
        placeFeetAt(rig, 0.3f);
        EXPECT_TRUE(rig.controller->probeGround()) << "the ground itself still counts";
    }
}

// The argument chooses what counts as support. With true, finding nothing below is enough for an
// edge; with false, ground ahead of her is enough to rule one out. The height of 1 is where the
// two answers part.
TEST(PlayerMovement, EdgeAndGlideProbes)
{
    GirlRig rig;
    PlayerController& pc = *rig.controller;
    // Standing in the middle of the ground: no edge, no room to glide.
    placeFeetAt(rig, 0.0f);
    EXPECT_FALSE(pc.isEdgeAhead(true));
    EXPECT_FALSE(pc.isEdgeAhead(false));
    EXPECT_FALSE(pc.canGlide());
    // High in the air: edge everywhere, room to glide.
    placeFeetAt(rig, 20.0f);
    EXPECT_TRUE(pc.isEdgeAhead(true));
    EXPECT_TRUE(pc.isEdgeAhead(false));
    EXPECT_TRUE(pc.canGlide());
    // Low above the ground: below there is nothing within reach, but the
    // ground ahead catches her.
    placeFeetAt(rig, 1.0f);
    EXPECT_TRUE(pc.isEdgeAhead(true));
    EXPECT_FALSE(pc.isEdgeAhead(false));
}

TEST(PlayerMovement, GrassIsIslandGroundOnly)
{
    GirlRig rig;
    placeFeetAt(rig, 0.0f);
    // Null asks about whatever lies below her; an object passed in is judged itself.
    EXPECT_TRUE(rig.controller->isGrassBelow(nullptr));
    EXPECT_TRUE(rig.controller->isGrassBelow(rig.ground.get()));
    EXPECT_FALSE(rig.controller->isGrassBelow(rig.girl.get()));
    auto stone = std::make_unique<WorldObject>("stone");
    auto box = std::make_unique<BoxShapeAttributes>();
    box->halfExtents = Vector3(1, 1, 1);
    // The island bit is set here together with the scenario bit, and that combination is not
    // grass. She stands elsewhere, so the answer comes from the stone's group and not from her
    // position.
    PhysicsManager::getInstance().createRigidObject("stone", stone.get(), Vector3(10, 0, 0), std::move(box), 0.0f,
                                                    CollisionGroups::kIsland | CollisionGroups::kScenario,
                                                    CollisionGroups::kAll, true, true);
    EXPECT_FALSE(rig.controller->isGrassBelow(stone.get()));
    placeFeetAt(rig, 20.0f);
    EXPECT_FALSE(rig.controller->isGrassBelow(nullptr)) << "nothing below";
}

TEST(PlayerMovement, InputFollowsTheCameraAndTurnsHer)
{
    // The camera looks along +Z; its left is +X.
    struct Case {
        const char* name;
        const char* state;
        bool active;
        std::vector<uint32_t> keys;
        Vector3 direction; // getInputDirection
        Vector3 unfaced;   // getInputAcceleration(false, 2)
        float yawDegrees;  // her heading after getInputAcceleration(true, 2)
        bool moves;        // whether that one is non-zero
    };
    // Without facing, two keys add up unscaled: W and A with 2 give (2, 0, 2), which is longer
    // than 2. With facing she turns first and the result is her front times 2, so its length is 2.
    // In a sprint W and A give (0, 0, 2), and A alone gives nothing although the input direction
    // still reports it.
    const Case cases[] = {
        {"W and A: the diagonal", "run", true, {kW, kA}, {1, 0, 1}, {2, 0, 2}, 45, true},
        {"D alone: to the right", "run", true, {kD}, {-1, 0, 0}, {-2, 0, 0}, -90, true},
        {"sprint ignores the side keys", "sprint", true, {kW, kA}, {1, 0, 1}, {0, 0, 2}, 0, true},
        {"sprint with a side key only: nothing", "sprint", true, {kA}, {1, 0, 0}, {0, 0, 0}, 0, false},
        {"inactive: nothing and no turn", "run", false, {kW, kA}, {0, 0, 0}, {0, 0, 0}, 0, false},
        {"no keys: nothing", "run", true, {}, {0, 0, 0}, {0, 0, 0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each row, because the faced call turns her and the next row expects to
        // start at +Z.
        GirlRig rig;
        PlayerController& pc = *rig.controller;
        rig.input->enable();
        for (uint32_t key : c.keys) {
            rig.press(key);
            rig.input->isKeyDown(key); // the first query registers the key
        }
        rig.input->update();
        pc.changeState(c.state);
        pc.setActive(c.active);
        const Vector3 d = pc.getInputDirection();
        EXPECT_NEAR(vec3Length(d - c.direction), 0.0f, kTolerance);
        // The call without facing has to come before the one with it, or the check that she has
        // not turned would see the second call's heading.
        const Vector3 unfaced = pc.getInputAcceleration(false, 2.0f);
        EXPECT_NEAR(vec3Length(unfaced - c.unfaced), 0.0f, kTolerance);
        EXPECT_NEAR(yawOf(rig.girl->getEntity()->front), 0.0f, kTolerance) << "no turn without face";
        const Vector3 faced = pc.getInputAcceleration(true, 2.0f);
        const Vector3 front = rig.girl->getEntity()->front;
        EXPECT_NEAR(yawOf(front) * 57.295776f, c.yawDegrees, 0.01f);
        if (c.moves)
            EXPECT_NEAR(vec3Length(faced - front * 2.0f), 0.0f, kTolerance);
        else
            EXPECT_EQ(faced, Vector3());
    }
}

TEST(PlayerMovement, FaceDirectionTakesTheShortWayAndIgnoresTinyOrEmptyTurns)
{
    GirlRig rig;
    PlayerController& pc = *rig.controller;
    const float degrees = 0.017453292f;
    // From +Z: 170 degrees one way, then across the back to -170.
    pc.faceDirection(Vector3(0, 0, 1), Vector3(std::sin(170 * degrees), 0, std::cos(170 * degrees)), 1.0f);
    EXPECT_NEAR(yawOf(rig.girl->getEntity()->front), 170 * degrees, 1e-3f);
    const Vector3 now = rig.girl->getEntity()->front;
    // From 170 to -170 degrees the short way is 20 degrees across the back, and a quarter of it
    // leads to 175. Subtracting the angles without wrapping gives -340, and a quarter of that
    // would leave her at 85.
    pc.faceDirection(now, Vector3(std::sin(-170 * degrees), 0, std::cos(-170 * degrees)), 0.25f);
    EXPECT_NEAR(yawOf(rig.girl->getEntity()->front), 175 * degrees, 1e-3f) << "a quarter of a 20 degree turn";
    const Vector3 before = rig.girl->getEntity()->front;
    // A zero vector has no heading, neither as the target nor as the start, and the last turn is
    // too small to count. The front must therefore stay exactly equal, not just close.
    pc.faceDirection(before, Vector3(0, 0, 0), 1.0f);
    pc.faceDirection(Vector3(), before, 1.0f);
    pc.faceDirection(before, before + Vector3(0.001f, 0, 0), 1.0f);
    EXPECT_EQ(rig.girl->getEntity()->front, before);
}

TEST(PlayerMovement, BoostIsCappedAndIgnoredWhileFalling)
{
    struct Case {
        const char* name;
        const char* state;
        float boost, amount, cap, expected;
    };
    // maxAccelerationBoost is 2.5 in the demo.
    const Case cases[] = {
        {"adds up to the cap", "gliding", 0.5f, 1.0f, 1.2f, 1.2f},
        {"adds within the cap", "gliding", 0.5f, 0.25f, 2.0f, 0.75f},
        {"a cap below the boost changes nothing", "gliding", 1.0f, 1.0f, 0.5f, 1.0f},
        {"never above the configured limit", "gliding", 2.0f, 3.0f, 9.0f, 2.5f},
        {"nothing while falling", "falling", 0.5f, 1.0f, 2.0f, 0.5f},
        {"nothing while opening the wings from a fall", "fallingToGliding", 0.5f, 1.0f, 2.0f, 0.5f},
    };
    GirlRig rig;
    PlayerController& pc = *rig.controller;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc.changeState(c.state);
        pc.boost = c.boost;
        pc.addBoost(c.amount, c.cap);
        EXPECT_FLOAT_EQ(pc.boost, c.expected);
    }
}

TEST(PlayerMovement, BounceBackAndTheCommonTransitions)
{
    GirlRig rig;
    PlayerController& pc = *rig.controller;
    pc.blocked = true;
    pc.velocity = Vector3(1, 5, 1);
    // The height is dropped and the rest scaled to a speed of 10: (0.6, 0.3, -0.8) becomes (6, 0,
    // -8). The upward 5 from before must be gone too.
    pc.bounceBack(Vector3(0.6f, 0.3f, -0.8f));
    EXPECT_FALSE(pc.blocked);
    EXPECT_NEAR(vec3Length(pc.velocity - Vector3(6, 0, -8)), 0.0f, kTolerance);
    // With no direction given she is pushed against her front, which is still +Z here.
    pc.bounceBack(Vector3());
    EXPECT_NEAR(vec3Length(pc.velocity - Vector3(0, 0, -10)), 0.0f, kTolerance) << "back from her front";

    // Every jump starts from the configured y alone.
    pc.jumpForce = Vector3(3, 1, 3);
    pc.resetJumpForces();
    EXPECT_EQ(pc.jumpForce, Vector3(0, pc.jumpForceBaseY, 0));
    EXPECT_EQ(pc.launchVelocity, Vector3(0, pc.superJumpForceY, 0));

    // Idle variations alternate, starting with the first.
    pc.playIdleVariation();
    EXPECT_EQ(pc.actionName, "chicaVar1");
    pc.playIdleVariation();
    EXPECT_EQ(pc.actionName, "chicaVar2");
    pc.playIdleVariation();
    EXPECT_EQ(pc.actionName, "chicaVar1");
    // A value other than zero, so that the check below sees the timer being reset.
    pc.stateTimer = 9;
    pc.stopIdleVariation();
    EXPECT_EQ(pc.actionName, "ERROR");
    EXPECT_EQ(pc.stateTimer, 0u);

    pc.changeState("run");
    pc.velocity = Vector3(4, 0, 0);
    pc.toFalling(PlayerAnimation::kFalling, PlayerAnimation::kJumpToFalling);
    EXPECT_EQ(pc.getStateName(), "falling");
    EXPECT_EQ(pc.velocity, Vector3()) << "a run stops before the fall";
    EXPECT_TRUE(pc.skeleton->isActionPlaying(pc.anim(PlayerAnimation::kJumpToFalling)));
    pc.boost = 0.7f;
    pc.velocity = Vector3(2, 3, 4);
    pc.toBreak();
    EXPECT_EQ(pc.getStateName(), "break");
    EXPECT_EQ(pc.previousState, "falling");
    EXPECT_EQ(pc.boost, 0.0f);
    // A break takes away the vertical part and keeps the sideways speed, unlike toIdle() below,
    // which stops her completely.
    EXPECT_EQ(pc.velocity, Vector3(2, 0, 4));
    pc.toIdle(true, true);
    EXPECT_EQ(pc.getStateName(), "idleChica");
    EXPECT_EQ(pc.velocity, Vector3());
    EXPECT_TRUE(pc.skeleton->isActionPlaying(pc.anim(PlayerAnimation::kIdleStopLeft)));

    // Ground states give her body the configured gravity, pointing down
    // whatever its sign; the air states switch it off.
    auto* body = dynamic_cast<KinematicObject*>(rig.girl->getPhysicObject());
    ASSERT_NE(body, nullptr);
    // Bullet takes the character's up axis from the opposite of the gravity vector, so a gravity
    // pointing upwards would turn her up axis over. Both are checked for that reason.
    const btVector3 down = body->getCharacterController()->getGravity();
    EXPECT_NEAR(down.y(), -std::fabs(pc.gravity), 1e-4f);
    EXPECT_NEAR(body->getCharacterController()->getUp().y(), 1.0f, 1e-6f);
    pc.endGlide();
    // Zero gravity gives no direction to take an up axis from, so the one set before must remain.
    EXPECT_NEAR(body->getCharacterController()->getGravity().length(), 0.0f, 1e-6f);
    EXPECT_NEAR(body->getCharacterController()->getUp().y(), 1.0f, 1e-6f);
}

TEST(PlayerMovement, LandingDustOnGrassOrStone)
{
    GirlRig rig;
    PlayerController& pc = *rig.controller;
    placeFeetAt(rig, 0.0f);
    // The flag alone picks the emitter: she stands on the same ground for both calls, and the
    // second one still raises stone dust.
    pc.playImpactEffect(true);
    EXPECT_EQ(rig.emitterLog(pc.grassDustEmitter).starts, 1);
    EXPECT_EQ(rig.emitterLog(pc.stoneDustEmitter).starts, 0);
    // The dust starts at her feet, which are her position plus the centre offset, and is blown
    // backwards: she faces +Z, so its direction is -Z.
    const Vector3 expected = rig.girl->getPosition() + rig.girl->getCenterOffset();
    EXPECT_NEAR(vec3Length(rig.emitterLog(pc.grassDustEmitter).position - expected), 0.0f, kTolerance);
    EXPECT_NEAR(vec3Length(rig.emitterLog(pc.grassDustEmitter).direction - Vector3(0, 0, -1)), 0.0f, kTolerance);
    pc.playImpactEffect(false);
    EXPECT_EQ(rig.emitterLog(pc.stoneDustEmitter).starts, 1);
}
