// The barrel switch and the mill it drives, on a fake clock: the drive by
// the rider's speed and facing, the limits, the brake after the delay, the
// degenerate defaults, the hand-over to the mill and the new-game reset.
#include "engine/xml/XMLAttributes.h"
#include "gameplay/objects/BarrelSwitch.h"
#include "gameplay/objects/Mill.h"
#include "gameplay/objects/ScriptDoor.h"
#include "gameplay/objects/WorldLookup.h"
#include "gameplay/player/PlayerController.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDeg = 0.017453292f;

class Scripts : public ScriptDoor, public WorldLookup {
public:
    void executeScript(std::string_view, InterfaceWorldObject*) override { }
    void callFunction(std::string_view function, std::initializer_list<std::string_view>,
                      InterfaceWorldObject* caller) override
    {
        calls.push_back(std::string(function) + (caller ? " by " + static_cast<WorldObject*>(caller)->getName() : ""));
    }
    void forgetObject(InterfaceWorldObject*) override { }
    InterfaceWorldObject* findWorldObject(const std::string& name) override
    {
        auto it = objects.find(name);
        return it == objects.end() ? nullptr : it->second;
    }
    std::vector<std::string> calls;
    std::map<std::string, InterfaceWorldObject*> objects;
};

// The yaw of a world object's front, or its roll as the angle of its right
// axis in the XY plane.
float yawOf(const WorldObject& o) { return std::atan2(o.getEntity()->front.x, o.getEntity()->front.z); }
float rollOf(const WorldObject& o) { return std::atan2(o.getEntity()->right.y, o.getEntity()->right.x); }

class BarrelMillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDoor_ = ScriptDoor::get();
        previousLookup_ = WorldLookup::get();
        ScriptDoor::set(&scripts);
        WorldLookup::set(&scripts);
        clock.set(1000);

        XMLAttributes a;
        a.set("helixSpeed", "1");
        a.set("helix", "aspas");
        a.set("tower", "torre");
        mill = std::make_unique<Mill>(a, "mill", "S");
        mill->setName("S_molino");
        helix.setName("S_aspas");
        scripts.objects = {{"S_molino", mill.get()}, {"S_aspas", &helix}};

        girlObject.setName("chica");
        girl.player = &girlObject;
        girl.minSuperJumpVelocity = 20.0f;       // the sprint speed
        girl.configuredMaxFloorVelocity = 10.0f; // the run speed
        girl.maxFloorVelocity = 3.0f;            // the live limit: not read
        face(Vector3(0, 0, 1));
    }
    void TearDown() override
    {
        ScriptDoor::set(previousDoor_);
        WorldLookup::set(previousLookup_);
    }

    std::unique_ptr<BarrelSwitch> barrel(BarrelSwitch::Settings s)
    {
        auto b = std::make_unique<BarrelSwitch>("barrelSwitch", s);
        b->setName("S_barril");
        b->init();
        return b;
    }
    static BarrelSwitch::Settings tuned()
    {
        BarrelSwitch::Settings s;
        s.father = "molino";
        s.maxRotationRun = 5.0f;
        s.maxRotationSprint = 10.0f;
        s.brakeVelocity = 1.0f;
        s.maxVel = 2.0f;
        s.brakeCooldownTime = 100;
        return s;
    }
    void face(const Vector3& front) { girlObject.getEntity()->front = front; }

    Scripts scripts;
    platform::FakeClock clock;
    platform::ScopedClock scopedClock{clock};
    std::unique_ptr<Mill> mill;
    WorldObject helix{"helix"};
    WorldObject girlObject{"player"};
    PlayerController girl;

private:
    ScriptDoor* previousDoor_ = nullptr;
    WorldLookup* previousLookup_ = nullptr;
};

TEST_F(BarrelMillTest, HerSpeedAndFacingDriveTheSpin)
{
    struct Case {
        float speed;
        Vector3 front;
        float spin; // after one update
    } cases[] = {
        {5.0f, {0, 0, 1}, 1.0f},           // run: 5 * 2 / 10
        {15.0f, {0, 0, 1}, 1.875f},        // sprint: 15 * (0.5 + 2) / 20
        {5.0f, {0, 0, -1}, -1.0f},         // facing -Z turns it the other way
        {0.005f, {0, 0, 1}, 0.0f},         // not driven
        {5.0f, {0.99f, 0, -0.141f}, 0.0f}, // nearly square to Z: pushed back
    };
    for (const Case& c : cases) {
        auto b = barrel(tuned());
        girl.velocity = Vector3(c.speed, 0, 0);
        face(c.front);
        b->onPlayerContact(&girl);
        b->update(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(b->getSpin(), c.spin) << c.speed << " " << c.front.z;
    }
    // The push back goes along Z, away from where she faces.
    EXPECT_GT(girl.velocity.z, 0.0f);
    EXPECT_EQ(girl.velocity.x, 0.0f);
}

TEST_F(BarrelMillTest, TheSpinKeepsItsLimitTurnsBarrelAndRotorAndBrakesAfterTheDelay)
{
    auto b = barrel(tuned());
    ASSERT_EQ(b->getFather(), mill.get());
    ASSERT_EQ(b->getRotor(), &helix);
    girl.velocity = Vector3(5, 0, 0);
    b->onPlayerContact(&girl);
    for (int i = 0; i < 10; ++i)
        b->update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(b->getSpin(), 5.0f); // the run limit
    EXPECT_FALSE(b->isSettled());
    const float roll = rollOf(helix);
    b->update(1.0f / 60.0f);
    EXPECT_NEAR(rollOf(helix) - roll, 5.0f * kDeg, 1e-4f);

    b->setEnable(false); // she steps off
    const float yaw = yawOf(*b);
    b->update(1.0f / 60.0f); // the rest starts
    EXPECT_NEAR(yawOf(*b) - yaw, 5.0f * kDeg, 1e-4f);
    clock.set(1100);
    b->update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(b->getSpin(), 5.0f); // not yet past the delay
    clock.set(1101);
    int updates = 0;
    while (!b->isSettled() && updates < 50) {
        b->update(1.0f / 60.0f);
        ++updates;
    }
    EXPECT_EQ(b->getSpin(), 0.0f);
    EXPECT_EQ(updates, 4); // 4, 3, 2, then 1 is within the brake: stopped
}

TEST_F(BarrelMillTest, TheDefaultSettingsNeverBrakeAndEndEverySpinAtMinusOne)
{
    BarrelSwitch::Settings s;
    s.father = "molino";
    auto b = barrel(s);
    girl.velocity = Vector3(5, 0, 0);
    b->onPlayerContact(&girl);
    b->update(1.0f / 60.0f);
    EXPECT_EQ(b->getSpin(), -1.0f);
    b->setEnable(false);
    clock.set(1000000);
    for (int i = 0; i < 10; ++i)
        b->update(1.0f / 60.0f);
    EXPECT_EQ(b->getSpin(), -1.0f);
}

TEST_F(BarrelMillTest, ActivatedTheMillTurnsByItselfAndANewGameStopsBothAndTellsTheScript)
{
    mill->init();
    EXPECT_EQ(mill->getHelix(), &helix);
    EXPECT_EQ(mill->getTower(), nullptr); // not in the world: skipped
    const float start = rollOf(helix);
    mill->update(1.0f / 60.0f);
    EXPECT_NEAR(rollOf(helix) - start, 1.0f * kDeg, 1e-5f); // 1 degree per step

    auto b = barrel(tuned());
    b->activate();
    EXPECT_FLOAT_EQ(mill->getHelixSpeed(), 10.0f * kDeg);
    EXPECT_TRUE(b->isSettled());
    EXPECT_FALSE(b->isEnable());

    b->reset();
    EXPECT_EQ(mill->getHelixSpeed(), 0.0f);
    EXPECT_EQ(scripts.calls, (std::vector<std::string>{"deActivate_S_molino by S_barril"}));

    mill->setEnable(false);
    mill->reset(); // back to the flag it had at init
    EXPECT_TRUE(mill->isEnable());

    // A barrel without a father only spins itself.
    BarrelSwitch::Settings alone = tuned();
    alone.father = "ERROR";
    auto lone = barrel(alone);
    lone->reset();
    EXPECT_EQ(scripts.calls.size(), 1u);
}

} // namespace
