// The orbit camera and the tower camera: the orbit with and without camera
// collision (a real physics world), the pitch limits of both modes, the
// glide's heading correction, the blend of the smoothing factors after a
// mode change, the shake on a fake clock, and the tower's pose.
#include "../physics/PhysicsTestSupport.h"

#include "engine/config/ConfigValues.h"
#include "engine/config/Value.h"
#include "engine/input/InputManager.h"
#include "engine/util/MathHelpers.h"
#include "gameplay/camera/Camera.h"
#include "gameplay/camera/NimbrelCameraController.h"
#include "gameplay/camera/TowerCameraController.h"
#include "gameplay/objects/Entity.h"
#include "platform/core/Clock.h"
#include "platform/core/Random.h"

#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kDeg = 0.017453292f;

// Compares each component by itself, so a failure names the axis that is off. The tolerance
// applies per axis, not to the distance between the points.
void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class OrbitCameraTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // The expected numbers in the tests below come from this table: distance 6 on the ground,
        // factors 0.9 and 0.1 there against 0.95 and 0.05 in a glide, and a blend speed of 2 per
        // second.
        const std::pair<const char*, float> keys[] = {
            {"initialCameraEasing", 0.1f},   {"minCameraEasing", 0.02f},    {"deltaCameraEasing", 0.01f},
            {"groundCameraDistance", 6.0f},  {"glideCameraDistance", 8.0f}, {"timeToCorrectCamerainAir", 1000.0f},
            {"cameraCorrectionSpeed", 2.0f}, {"groundOldFactor", 0.9f},     {"groundDesiredFactor", 0.1f},
            {"groundMaxAngle", 60.0f},       {"groundMinAngle", 1.0f},      {"glideOldFactor", 0.95f},
            {"glideDesiredFactor", 0.05f},   {"glideMaxAngle", 80.0f},      {"glideMinAngle", -80.0f},
            {"shakeIntensity", 0.1f}};
        ConfigValues& config = ConfigValues::getInstance();
        for (const auto& [key, value] : keys)
            config.setValue("camera", key, std::make_unique<Value>(value));
        // The duration is stored as a whole number of milliseconds, unlike the float values above,
        // so it is set apart from the table.
        config.setValue("camera", "shakeDuration", std::make_unique<Value>(200));
        // The controller reads its values here, so every key has to be in the configuration before
        // this call.
        orbit.loadConfig();
        orbit.setNode(&girl);
        look(0.0f, 0.0f);
        // A start time well away from zero; the shake test counts its 200 ms from this 5000.
        clock.set(5000);
    }
    void TearDown() override
    {
        // The input manager is shared by all tests, so look input left over would turn the camera
        // of the next one.
        look(0.0f, 0.0f);
        PhysicsTest::TearDown();
    }

    static void look(float x, float y)
    {
        InputManager::getInstance().setLookX(x);
        InputManager::getInstance().setLookY(y);
    }
    // The point the camera orbits and looks at, 1.5 above the girl's position.
    Vector3 centre() const { return girl.position + Vector3(0, 1.5f, 0); }
    // The view direction is rebuilt from the controller's own yaw and pitch. The tests can then
    // check that the eye lies at the centre minus this direction times the distance, whatever the
    // angles are.
    Vector3 dir() const { return vec3Normalize(directionFromAngles(orbit.getYaw(), orbit.getPitch())); }

    // A thin wall across the view behind the girl, in the island group.
    RigidObject* wallAt(float z)
    {
        FakeOwner* o = owner("wall");
        // The box sizes are half extents: a wall at z = -3 with 0.1 in depth has its near face at
        // -2.9, the number the wall test relies on.
        return manager().createRigidObject("wall", o, Vector3(0, 1.5f, z), boxShape(10, 10, 0.1f), 0.0f, 2, -1, true,
                                           true);
    }

    Camera camera{75.0f, 1280, 720, 0.1f, 3950.0f, Vector3(), Vector3(), Vector3(), 0.35f};
    // The controller keeps a pointer to the camera, so the camera is declared first and destroyed
    // last. The same order holds for the clock and the scope that installs it.
    NimbrelCameraController orbit{&camera};
    Entity girl;
    platform::FakeClock clock;
    platform::ScopedClock scopedClock{clock};
};

TEST_F(OrbitCameraTest, WithCollisionOffTheEyeStaysOnTheOrbitAndTheDistanceHolds)
{
    EXPECT_EQ(orbit.getDistance(), 6.0f);
    EXPECT_EQ(orbit.getKeepFactor(), 0.9f);
    EXPECT_EQ(orbit.getTakeFactor(), 0.1f);
    wallAt(-3.0f); // ignored: no rays without camera collision
    look(2.0f, -1.0f);
    for (int i = 0; i < 20; ++i) {
        orbit.update(kDt);
        // The distance is compared exactly: without collision nothing may nudge it, even though
        // the angles change on each step.
        EXPECT_EQ(orbit.getDistance(), 6.0f);
        expectNear(orbit.getPosition(), centre() - dir() * 6.0f);
        EXPECT_EQ(orbit.getTarget(), centre());
    }
    EXPECT_GT(orbit.getYaw(), 0.0f); // the look input turned it
}

TEST_F(OrbitCameraTest, ThePitchStaysWithinTheModesLimits)
{
    // On the ground the two angles are measured below the horizon, so 1 and 60 allow a pitch from
    // -60 to -1 degrees, and a level front of 0 ends at -1. In a glide they are signed limits, so
    // straight up, 90, ends at 80 and level stays 0.
    struct Case {
        bool gliding;
        Vector3 front;
        float pitchDegrees;
    } cases[] = {{false, {0, 0, 1}, -1.0f}, {false, {0, -1, 0}, -60.0f}, {false, {0, 1, 0}, -1.0f},
                 {true, {0, 1, 0}, 80.0f},  {true, {0, -1, 0}, -80.0f},  {true, {0, 0, 1}, 0.0f}};
    for (const Case& c : cases) {
        orbit.setGliding(c.gliding);
        girl.front = c.front;
        // Activation takes the pitch straight from the girl's front, without smoothing, so the
        // clamped value can be read at once. The mode has to be set before it, since it selects
        // the limits.
        orbit.onActivate();
        EXPECT_NEAR(orbit.getPitch(), c.pitchDegrees * kDeg, 1e-5f) << c.gliding << " " << c.front.y;
    }
    // Whatever the look input on the ground, the camera looks down on her.
    orbit.setGliding(false);
    girl.front = Vector3(0, 0, 1);
    // Input this large would run through either limit within a few steps. The range is checked
    // after each step, so a brief overshoot would be caught too.
    for (float input : {500.0f, -500.0f}) {
        look(0.0f, input);
        for (int i = 0; i < 30; ++i) {
            orbit.update(kDt);
            EXPECT_GE(orbit.getPitch(), -60.0f * kDeg - 1e-6f);
            EXPECT_LE(orbit.getPitch(), -1.0f * kDeg + 1e-6f);
        }
    }
}

TEST_F(OrbitCameraTest, AWallBetweenHerAndTheCameraPullsTheEyeInFrontOfItThenItBacksOut)
{
    camera.setCollisionEnabled(true);
    girl.front = Vector3(0, 0, 1);
    orbit.onActivate(); // behind her, at z about -6, with room
    EXPECT_NEAR(orbit.getPosition().z, -6.0f, 0.01f);

    RigidObject* wall = wallAt(-3.0f);
    Vector3 hit, normal;
    orbit.update(kDt);
    // What the ray from the centre to the old eye hits, plus 0.65 of its normal.
    ASSERT_NE(manager().rayCast(centre(), centre() - dir() * 6.0f, NimbrelCameraController::kRayMask, hit, normal),
              nullptr);
    expectNear(orbit.getPosition(), hit + normal * 0.65f);
    // The near face at -2.9 plus 0.65 along its normal gives about -2.25. The gap keeps the eye
    // off the surface.
    EXPECT_NEAR(orbit.getPosition().z, -2.9f + 0.65f, 0.01f);
    const float pulled = orbit.getDistance();
    EXPECT_NEAR(pulled, vec3Length(centre() - orbit.getPosition()), 1e-4f);

    // The wall one unit behind the eye: a tenth closer each step.
    orbit.update(kDt);
    EXPECT_NEAR(orbit.getDistance(), pulled - 0.1f, 1e-4f);

    // Gone: back out a tenth per step while both rays are clear, up to 6.
    wall->enablePhysics(false);
    manager().enable();
    manager().update(kStep);
    ASSERT_FALSE(wall->isInWorld());
    float last = orbit.getDistance();
    for (int i = 0; i < 10; ++i) {
        orbit.update(kDt);
        EXPECT_NEAR(orbit.getDistance(), last + 0.1f, 1e-4f);
        expectNear(orbit.getPosition(), centre() - dir() * orbit.getDistance(), 1e-3f);
        last = orbit.getDistance();
    }
    // After the ten steps the distance is about 3.15, so another 29 tenths reach 6. The remaining
    // steps show that it stops exactly there and does not run past.
    for (int i = 0; i < 60; ++i)
        orbit.update(kDt);
    EXPECT_EQ(orbit.getDistance(), 6.0f);
}

TEST_F(OrbitCameraTest, AWallAtHerBackNeverBringsTheEyeOntoTheCentre)
{
    camera.setCollisionEnabled(true);
    girl.front = Vector3(0, 0, 1);
    orbit.onActivate();
    // The near face is only 0.2 from the centre, less than the 0.65 kept from a surface, so the
    // plain offset would put the eye beyond the centre. The distance has to stay at 0.3 or more
    // instead.
    wallAt(-0.3f);
    for (int i = 0; i < 120; ++i) {
        orbit.update(kDt);
        ASSERT_GE(orbit.getDistance(), 0.3f);
        ASSERT_GT(vec3Length(orbit.getPosition() - orbit.getTarget()), 0.0f);
    }
    // With eye and target on the same point there would be no view direction, and the angles taken
    // from it would not be finite numbers.
    camera.lookAt(orbit.getPosition(), orbit.getTarget(), orbit.getUp());
    EXPECT_TRUE(std::isfinite(camera.getYaw()) && std::isfinite(camera.getPitch()));
}

TEST_F(OrbitCameraTest, InAGlideTheViewClosesFivePercentOfTheHeadingGapAndIgnoresInput)
{
    orbit.setGliding(true);
    girl.front = Vector3(0, 0, 1);
    orbit.onActivate();
    ASSERT_NEAR(orbit.getYaw(), 0.0f, 1e-6f);
    look(300.0f, 300.0f);

    girl.front = Vector3(std::sin(0.005f), 0, std::cos(0.005f)); // within 0.01: left alone
    orbit.update(kDt);
    EXPECT_NEAR(orbit.getYaw(), 0.0f, 1e-6f);
    EXPECT_NEAR(orbit.getPitch(), 0.0f, 1e-6f);

    girl.front = Vector3(std::sin(0.5f), 0, std::cos(0.5f));
    orbit.update(kDt);
    // The gap is 0.5, so the first step turns 0.5 * 0.05 = 0.025. The next one takes 5 percent of
    // the 0.475 left, 0.02375, so the turn slows as it closes in.
    EXPECT_NEAR(orbit.getYaw(), 0.025f, 1e-5f);
    orbit.update(kDt);
    EXPECT_NEAR(orbit.getYaw(), 0.025f + 0.05f * 0.475f, 1e-5f);
    EXPECT_NEAR(orbit.getPitch(), 0.0f, 1e-6f);
}

TEST_F(OrbitCameraTest, AfterAModeChangeTheFactorsBlendFromTheOldModesToTheNewOnes)
{
    orbit.setGliding(true);
    orbit.update(kDt);
    EXPECT_FLOAT_EQ(orbit.getKeepFactor(), 0.9f); // still the ground's
    EXPECT_FLOAT_EQ(orbit.getTakeFactor(), 0.1f);
    for (int i = 0; i < 14; ++i)
        orbit.update(kDt);
    // The first update after the change still shows the starting values, so 15 updates amount to
    // 14 of 30 parts: 0.9 + 0.05 * 14 / 30 is about 0.923.
    EXPECT_NEAR(orbit.getKeepFactor(), 0.9f + 0.05f * (14.0f / 30.0f), 1e-4f);
    EXPECT_TRUE(orbit.isTransitionRunning());
    for (int i = 0; i < 16; ++i)
        orbit.update(kDt); // 1 / speed = 0.5 s = 30 steps
    EXPECT_FALSE(orbit.isTransitionRunning());
    EXPECT_FLOAT_EQ(orbit.getKeepFactor(), 0.95f);
    EXPECT_FLOAT_EQ(orbit.getTakeFactor(), 0.05f);
    EXPECT_EQ(orbit.getMaxAngle(), 80.0f);
    EXPECT_EQ(orbit.getMinAngle(), -80.0f);
}

TEST_F(OrbitCameraTest, AShakeAddsNonNegativeOffsetsForItsDurationInWholeMilliseconds)
{
    // A fixed seed makes the random offsets the same on each run.
    engineSeed(1);
    orbit.setShake(true);
    clock.set(5200); // 200 ms: still shaking
    orbit.update(kDt);
    EXPECT_TRUE(orbit.getShake());
    // The first pass looks at the update made at exactly 200 ms, the second at the one made at 201
    // ms. That update still adds an offset but also ends the shake, so the duration is exceeded
    // before it counts as over.
    for (int i = 0; i < 2; ++i) {
        const Vector3 offset = orbit.getTarget() - centre();
        for (float o : {offset.x, offset.y, offset.z}) {
            EXPECT_GE(o, 0.0f);
            EXPECT_LE(o, 0.1f);
        }
        // Zero offsets would pass both range checks, so the sum proves that something moved.
        EXPECT_GT(offset.x + offset.y + offset.z, 0.0f);
        clock.set(5201); // past the duration: this step's offset is the last
        orbit.update(kDt);
    }
    EXPECT_FALSE(orbit.getShake());
    orbit.update(kDt);
    EXPECT_EQ(orbit.getTarget(), centre());
}

TEST_F(OrbitCameraTest, WithoutAGirlNothingMoves)
{
    // No node is set on either controller, so there is nothing to orbit. Each call has to return
    // without touching the pose, which stays as constructed.
    NimbrelCameraController alone(&camera);
    alone.loadConfig();
    alone.onActivate();
    alone.update(kDt);
    alone.place();
    EXPECT_EQ(alone.getPosition(), Vector3());
    TowerCameraController tower(Vector3(), Vector3(1, 2, 3), Vector3(), 0.0f);
    tower.update(kDt);
    EXPECT_EQ(tower.getPosition(), Vector3(1, 2, 3));
}

TEST_F(OrbitCameraTest, TheTowerCameraLooksUpAlongHerUpAxisWhateverTheTime)
{
    TowerCameraController tower(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(5, 5, 5), 3.0f);
    // Position and target were both given as the origin, which would leave no view direction; the
    // target read back lies away from the position.
    EXPECT_EQ(tower.getTarget(), Vector3(1.1f, 0, 1.1f));
    EXPECT_EQ(tower.getWeight(Vector3(1e6f, 0, 0)), 1.0f);
    EXPECT_EQ(tower.getKeepFactor(), 0.1f);
    EXPECT_EQ(tower.getTakeFactor(), 0.9f);
    girl.setPosition(Vector3(2, 10, 0));
    tower.setNode(&girl);
    // Two times far apart give the same pose: from a girl at height 10 the eye sits 1.5 below, at
    // 8.5, and the target 1 above, at 11. One update is enough to get there.
    for (uint32_t t : {100u, 90000u}) {
        clock.set(t);
        tower.update(kDt);
        expectNear(tower.getPosition(), Vector3(2, 8.5f, 0));
        expectNear(tower.getTarget(), Vector3(2, 11, 0));
        EXPECT_EQ(tower.getUp(), Vector3(0, 1, 0));
    }
    engineSeed(1);
    tower.setShake(true);
    tower.update(kDt);
    const Vector3 offset = tower.getTarget() - Vector3(2, 11, 0);
    EXPECT_GE(std::fmin(offset.x, std::fmin(offset.y, offset.z)), 0.0f);
    EXPECT_LE(std::fmax(offset.x, std::fmax(offset.y, offset.z)), 0.1f);
    expectNear(tower.getPosition(), Vector3(2, 8.5f, 0)); // only the target shakes
    // The shake began at 90000, the last time set in the loop, so 301 ms have passed and this
    // update ends it.
    clock.set(90301);
    tower.update(kDt);
    EXPECT_FALSE(tower.getShake());
}

} // namespace
