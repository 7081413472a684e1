// The camera manager's step: which zone leads, the blend over the active
// controller, the smoothing, forced placements, the random menu cameras and
// the new-game reset; the zone cameras' weights and the cannon's follow.
#include "gameplay/camera/AirshockCameraController.h"
#include "gameplay/camera/CameraControllerCannon.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/camera/FixedCameraController.h"
#include "gameplay/objects/Entity.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A controller with a scripted weight and pose that counts its calls.
class FakeController : public CameraController {
public:
    // Zones are ranked by the scripted weight, while keep and take set the smoothing: the new
    // camera pose is keep times the old one plus take times the wanted one. The defaults 0 and 1
    // put the camera on the wanted pose in a single update.
    FakeController(const Vector3& position, const Vector3& target, float weight, float keep = 0.0f, float take = 1.0f)
        : CameraController(position, target), weight(weight)
    {
        keep_ = keep;
        take_ = take;
    }
    void update(float) override { ++updates; }
    void place() override { }
    float getWeight(const Vector3&) const override { return weight; }
    void onActivate() override { ++activations; }
    // Logged before the base class acts, so the log holds the order in which the manager made its
    // calls.
    void disable() override
    {
        log->push_back("disable " + name);
        CameraController::disable();
    }
    void reset() override { log->push_back("reset " + name); }

    float weight;
    int updates = 0;
    int activations = 0;
    std::string name;
    // Each fake writes to its own log until a test points several of them at one shared vector,
    // which then shows the order of calls across controllers.
    std::vector<std::string>* log = &ownLog;
    std::vector<std::string> ownLog;
};

void expectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager is a singleton, so controllers left by an earlier test would still compete
        // here. It is emptied before and after each test.
        manager().clear();
        // The camera starts at the origin, looking at the origin. The smoothed positions expected
        // below are counted from there.
        manager().setCamera(
            std::make_unique<Camera>(75.0f, 1280, 720, 0.1f, 3950.0f, Vector3(), Vector3(), Vector3(), 0.35f));
    }
    void TearDown() override { manager().clear(); }

    static CameraManager& manager() { return CameraManager::getInstance(); }

    FakeController* add(const std::string& name, std::unique_ptr<FakeController> c, bool random = false)
    {
        // The raw pointer is taken before the move empties c; the manager owns the controller from
        // then on. A taken name is refused and that result is not looked at here, so a test must
        // give each controller a new name.
        FakeController* raw = c.get();
        raw->name = name;
        if (random)
            manager().addRandomController(name, std::move(c));
        else
            manager().addController(name, std::move(c));
        return raw;
    }

    // The orbit-like active controller at (0, 0, 10) looking at the origin.
    FakeController* addActive(float keep = 0.0f, float take = 1.0f)
    {
        FakeController* active =
            add("active", std::make_unique<FakeController>(Vector3(0, 0, 10), Vector3(), 1.0f, keep, take));
        // This takes the controller out of the map of zones. Left there with its weight of 1,
        // "active" would sort before names such as "c_zone" and lead in their place.
        manager().setActiveController("active");
        return active;
    }

    Camera& camera() { return *manager().getCamera(); }
};

// The weight is (r - d) / (r / 2), held between 0 and 1: at 7.5 of 10 that is 2.5 / 5 = 0.5. A
// zero radius would divide zero by zero and has to give 0, and a radius of FLT_MAX must not
// overflow.
TEST(RadialWeight, FallsFromOneAtHalfTheRadiusToZeroAtTheRadius)
{
    struct Case {
        float d, r, weight;
    } cases[] = {{10.0f, 10.0f, 0.0f}, {11.0f, 10.0f, 0.0f}, {7.5f, 10.0f, 0.5f}, {4.999f, 10.0f, 1.0f},
                 {5.0f, 10.0f, 1.0f},  {0.0f, 10.0f, 1.0f},  {0.0f, 0.0f, 0.0f},  {1e30f, FLT_MAX, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraController::radialWeight(c.d, c.r), c.weight) << c.d << " of " << c.r;

    // A fixed camera weighs the girl's distance to its centre, not to its eye.
    FixedCameraController fixed(Vector3(0, 0, 0), Vector3(100, 0, 0), Vector3(0, 0, 0), 10.0f);
    // The eye is 100 units off, far outside the radius of 10, so measuring from it would give 0
    // instead of 0.5.
    EXPECT_FLOAT_EQ(fixed.getWeight(Vector3(0, 7.5f, 0)), 0.5f);
    FixedCameraController everywhere(Vector3(), Vector3(), Vector3(), FLT_MAX);
    EXPECT_FLOAT_EQ(everywhere.getWeight(Vector3(1e6f, -1e6f, 3e7f)), 1.0f);
}

TEST_F(CameraManagerTest, TheFirstZoneByNameWithAPositiveWeightLeadsAndIsBlendedByItsWeight)
{
    FakeController* active = addActive();
    FakeController* off = add("a_off", std::make_unique<FakeController>(Vector3(9, 9, 9), Vector3(), 1.0f));
    off->setActive(false);
    FakeController* none = add("b_none", std::make_unique<FakeController>(Vector3(9, 9, 9), Vector3(), 0.0f));
    // "a_off" is passed over for being switched off and "b_none" for its zero weight, so this one
    // leads. "d_later" weighs more but comes later by name: the first match wins, not the
    // heaviest.
    FakeController* zone = add("c_zone", std::make_unique<FakeController>(Vector3(10, 0, 10), Vector3(0, 4, 0), 0.25f));
    FakeController* later = add("d_later", std::make_unique<FakeController>(Vector3(7, 7, 7), Vector3(), 1.0f));

    manager().update(1.0f / 60.0f, Vector3());
    EXPECT_EQ(off->updates, 0);
    EXPECT_EQ(none->updates, 0);
    EXPECT_EQ(zone->updates, 1);
    EXPECT_EQ(later->updates, 0); // stands still behind the leader
    EXPECT_EQ(active->updates, 1);
    // A quarter of the way from the active pose to the zone's.
    expectNear(camera().getPosition(), Vector3(2.5f, 0, 10));
    // The look-at point is blended like the eye: a quarter of the way from y 0 to y 4 is 1.
    expectNear(camera().getTargetPoint(), Vector3(0, 1, 0));
}

TEST_F(CameraManagerTest, AFullWeightZoneLeavesTheActiveControllerAloneAndUsesItsOwnFactors)
{
    FakeController* active = addActive(0.0f, 1.0f);
    FakeController* zone =
        add("zone", std::make_unique<FakeController>(Vector3(0, 20, 0), Vector3(0, 0, 5), 1.0f, 0.9f, 0.1f));
    manager().update(1.0f / 60.0f, Vector3());
    // At weight 1 nothing of the active pose would remain in the blend, so that controller is not
    // even updated.
    EXPECT_EQ(active->updates, 0);
    EXPECT_EQ(zone->updates, 1);
    // Smoothed from the origin with the zone's keep 0.9 and take 0.1.
    expectNear(camera().getPosition(), Vector3(0, 2, 0));
    manager().update(1.0f / 60.0f, Vector3());
    // 0.9 of the old height 2 plus 0.1 of the zone's 20 gives 3.8.
    expectNear(camera().getPosition(), Vector3(0, 2 * 0.9f + 2, 0));
    expectNear(manager().getEye(), Vector3(0, 3.8f, 0));
}

TEST_F(CameraManagerTest, WithoutAZoneTheActiveControllerIsSmoothedWithItsFactors)
{
    addActive(0.5f, 0.5f);
    manager().update(1.0f / 60.0f, Vector3());
    expectNear(camera().getPosition(), Vector3(0, 0, 5));
    manager().update(1.0f / 60.0f, Vector3());
    // Half of the old 5 plus half of the wanted 10; the first update went from 0 to 5 in the same
    // way.
    expectNear(camera().getPosition(), Vector3(0, 0, 7.5f));
}

TEST_F(CameraManagerTest, AForcedPoseShowsAtOnceAndTheNextStepIsComputedButNotApplied)
{
    addActive(0.5f, 0.5f);
    // Its zero weight keeps this view from ever leading as a zone, so only the forced placement
    // can show it.
    FakeController* view = add("view", std::make_unique<FakeController>(Vector3(4, 5, 6), Vector3(1, 1, 1), 0.0f));
    camera().setCollisionEnabled(true);
    manager().forcePosition(view);
    EXPECT_EQ(view->activations, 1);
    EXPECT_EQ(camera().getPosition(), Vector3(4, 5, 6));
    EXPECT_EQ(camera().getTargetPoint(), Vector3(1, 1, 1));
    EXPECT_EQ(camera().getUp(), Vector3(0, 1, 0));
    EXPECT_TRUE(camera().isCollisionEnabled()); // restored

    manager().update(1.0f / 60.0f, Vector3());
    EXPECT_EQ(camera().getPosition(), Vector3(4, 5, 6)); // skipped
    EXPECT_EQ(manager().getEye(), Vector3(4, 5, 6));
    manager().update(1.0f / 60.0f, Vector3());
    // Half of (4, 5, 6) plus half of (0, 0, 10). Had the skipped step left its result behind, this
    // one would give (1, 1.25, 9).
    expectNear(camera().getPosition(), Vector3(2, 2.5f, 8)); // from the forced pose

    // A null controller or an unknown name leaves the camera where it is.
    manager().forcePosition(nullptr);
    manager().forcePositionByName("nobody");
    expectNear(camera().getPosition(), Vector3(2, 2.5f, 8));
}

TEST_F(CameraManagerTest, WithoutAnActiveControllerTheStepDoesNothing)
{
    // Even a zone of full weight is not updated while no controller is active.
    FakeController* zone = add("zone", std::make_unique<FakeController>(Vector3(1, 2, 3), Vector3(), 1.0f));
    manager().update(1.0f / 60.0f, Vector3());
    EXPECT_EQ(zone->updates, 0);
    EXPECT_EQ(camera().getPosition(), Vector3());
}

TEST_F(CameraManagerTest, TheActiveControllerIsFoundByItsNameAndSwapsBackIntoTheMap)
{
    FakeController* orbit = addActive();
    FakeController* other = add("other", std::make_unique<FakeController>(Vector3(), Vector3(), 0.0f));
    EXPECT_EQ(manager().getController("active"), orbit);
    // The active controller's name counts as taken although the map no longer holds it.
    EXPECT_FALSE(manager().addController("active", std::make_unique<FakeController>(Vector3(), Vector3(), 1.0f)));

    manager().setActiveController("active"); // the same state
    EXPECT_EQ(manager().getActiveController(), orbit);
    EXPECT_EQ(manager().getControllers().count("active"), 0u);

    manager().setActiveController("other");
    EXPECT_EQ(manager().getActiveController(), other);
    // The same object goes back under its own name, so pointers to it stay valid across a swap.
    EXPECT_EQ(manager().getControllers().at("active").get(), orbit);
    manager().setActiveController("nobody");
    EXPECT_EQ(manager().getActiveController(), other);

    EXPECT_TRUE(manager().setControllerActive("active", false));
    EXPECT_FALSE(orbit->isEnabled());
    EXPECT_FALSE(manager().setControllerActive("nobody", true));
    manager().shakeController("other");
    EXPECT_TRUE(other->getShake());
    manager().resetController("active");
    // The log holds the reset alone: neither the swap nor setControllerActive(false) went through
    // disable().
    EXPECT_EQ(orbit->ownLog, (std::vector<std::string>{"reset active"}));
}

TEST_F(CameraManagerTest, TheRandomMenuCameraIsDrawnSwitchedOnAndForced)
{
    manager().setRandomCamera(true); // empty list: nothing
    EXPECT_EQ(manager().getCurrentRandomController(), nullptr);

    std::vector<FakeController*> menus;
    for (int i = 0; i < 3; ++i) {
        menus.push_back(add("menu" + std::to_string(i),
                            std::make_unique<FakeController>(Vector3(float(i), 1, 1), Vector3(), 1.0f), true));
        menus.back()->setActive(false);
    }
    // The two draws are made ahead and the seed is set again, so the manager must repeat them.
    // This holds only while setRandomCamera(true) draws exactly one number per call.
    engineSeed(1);
    const int first = engineRand() % 3;
    const int second = engineRand() % 3;
    engineSeed(1);
    manager().setRandomCamera(true);
    ASSERT_EQ(manager().getCurrentRandomController(), menus[first]);
    EXPECT_TRUE(menus[first]->isEnabled());
    EXPECT_EQ(camera().getPosition(), Vector3(float(first), 1, 1));

    manager().setRandomCamera(true);
    EXPECT_EQ(manager().getCurrentRandomController(), menus[second]);
    int enabled = 0;
    for (FakeController* menu : menus)
        enabled += menu->isEnabled();
    // Choosing the next camera switches the previous one off; without that, two could stay
    // enabled.
    EXPECT_EQ(enabled, 1);

    manager().setRandomCamera(false);
    EXPECT_EQ(manager().getCurrentRandomController(), nullptr);
    EXPECT_FALSE(menus[second]->isEnabled());
}

TEST_F(CameraManagerTest, ANewGameDisablesThenResetsEveryZoneAndSwitchesCollisionOn)
{
    std::vector<std::string> log;
    FakeController* active = addActive();
    active->log = &log;
    FakeController* on = add("a_on", std::make_unique<FakeController>(Vector3(), Vector3(), 0.0f));
    FakeController* off = add("b_off", std::make_unique<FakeController>(Vector3(), Vector3(), 0.0f), true);
    on->log = &log;
    off->log = &log;
    off->setActive(false);
    // The random list has a single entry, so any draw picks "b_off".
    manager().setRandomCamera(true);
    ASSERT_EQ(manager().getCurrentRandomController(), off);
    log.clear();

    manager().resetAll();
    // Each controller is disabled and then reset before the next one's turn. The active one writes
    // to the same log, so its absence shows that it gets neither call.
    EXPECT_EQ(log, (std::vector<std::string>{"disable a_on", "reset a_on", "disable b_off", "reset b_off"}));
    EXPECT_TRUE(camera().isCollisionEnabled());
    EXPECT_EQ(manager().getCurrentRandomController(), nullptr);
    EXPECT_TRUE(active->isEnabled());
}

TEST(CannonCamera, SnapsAfterAResetThenMovesATenthOfTheWay)
{
    CameraControllerCannon cannon;
    EXPECT_FALSE(cannon.isEnabled());
    EXPECT_EQ(cannon.getWeight(Vector3()), 0.0f);
    cannon.follow(Vector3(10, 0, 0), Vector3(0, 2, 0));
    EXPECT_EQ(cannon.getPosition(), Vector3(10, 0, 0));
    // The second argument is an offset from the followed position, not a point in the world: (10,
    // 0, 0) plus (0, 2, 0).
    EXPECT_EQ(cannon.getTarget(), Vector3(10, 2, 0));
    cannon.follow(Vector3(20, 0, 0), Vector3(0, 2, 0));
    // A tenth of the way from 10 to 20 is 11.
    expectNear(cannon.getPosition(), Vector3(11, 0, 0));
    expectNear(cannon.getTarget(), Vector3(11, 2, 0));
    cannon.reset();
    // After the reset the camera jumps straight there; a tenth of the way from x 11 to x -5 would
    // have stopped at 9.4.
    cannon.follow(Vector3(-5, 1, 0), Vector3());
    EXPECT_EQ(cannon.getPosition(), Vector3(-5, 1, 0));
    cannon.setActive(true);
    EXPECT_EQ(cannon.getWeight(Vector3(1e6f, 0, 0)), 1.0f);
}

TEST(AirshockCamera, SwitchedOnItStandsEightUnitsBehindTheGirlOverAZoneOfNinety)
{
    AirshockCameraController strike(0.0f);
    strike.setActive(true); // no girl yet: only switched on
    EXPECT_TRUE(strike.isEnabled());
    EXPECT_EQ(strike.getWeight(Vector3()), 0.0f);

    Entity girl;
    girl.setPosition(Vector3(0, 10, 0));
    strike.setNode(&girl);
    // It is already switched on, yet this second call must still place it: the pose is taken from
    // the girl when setActive(true) runs, so the node has to be set before it.
    strike.setActive(true);
    EXPECT_EQ(strike.getCentre(), Vector3(0, 10, 0));
    EXPECT_EQ(strike.getTarget(), Vector3(0, 10, 0));
    expectNear(strike.getPosition(), Vector3(0, 10, -8));
    EXPECT_EQ(strike.getRadius(), 90.0f);
    // 67.5 units from the centre in a radius of 90: (90 - 67.5) / 45 = 0.5.
    EXPECT_FLOAT_EQ(strike.getWeight(Vector3(0, 10, 67.5f)), 0.5f);
}

} // namespace
