// The start island's cannon on the demo data, in the game's own steps: the
// girl against canon01's housing is taken in, rises with it out of its pit,
// is fired along the barrel by the fire key once it is aimed, and flies and
// glides to the golem island, where she lands on its ground alive (the
// alive zones along the flight hand her on from one to the next). The
// checkpoint on the way to it is taken once, marked in the trace.

#include "DemoWorldFixture.h"

#include "app/GameStep.h"
#include "engine/physics/PhysicsManager.h"
#include "gameplay/objects/CannonManual.h"
#include "gameplay/player/PlayerController.h"
#include "platform/input/InputSystem.h"
#include "platform/input/VirtualKeys.h"
#include "render/menu/MenuMode.h"

#include <cstdio>

namespace {

using namespace demoworld;

constexpr uint32_t kStepMs = 16;   // the fixed step of the clock, as the replay runs it
constexpr int kRideSteps = 600;    // the rise and the aim take about two seconds
constexpr int kFlightSteps = 4800; // a flight of up to 80 s
const std::string kCannon = std::string(kStart) + "_canon01";
const std::string kGolemGround = std::string(kGolemIsland) + "_suelo";

// Out of the menus for good.
struct Playing final : MenuMode {
    bool isMenuMode() const override { return false; }
    void setMenuMode(bool) override { }
    void requestQuit() override { }
};

class DemoCannonTest : public DemoWorldFixture {
protected:
    DemoContent content() const override { return {true, true}; }

    void SetUp() override
    {
        DemoWorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_GT(stepUntilLoaded(), 0) << "the demo did not finish loading";
        ASSERT_TRUE(current->isPlayerReady());
        MenuManager::getInstance().closeAll();
        LogicManager::getInstance().setPlayerActive(true);
        girl = &current->getPlayerControllerObject();
        cannon = dynamic_cast<CannonManual*>(current->findObject(kCannon));
        ASSERT_NE(cannon, nullptr) << kCannon << " is a manual cannon";
    }
    void TearDown() override
    {
        platform::inputSystem().releaseAllKeys();
        DemoWorldFixture::TearDown();
    }

    // One game step at the fixed rate.
    void step()
    {
        clock.advance(kStepMs);
        runStep(*steps, playing, true, kDt);
    }
    void press(uint32_t key, bool down)
    {
        platform::inputSystem().keyEvent(key, down);
        step();
    }
    Vector3 at() const { return current->getPlayer()->getPosition(); }
    // The world object right under her.
    std::string groundUnder() const
    {
        Vector3 hit, normal;
        WorldObject* player = current->getPlayer();
        auto* ground = dynamic_cast<WorldObject*>(
            PhysicsManager::getInstance().rayCastFromObject(player, at() - Vector3(0, 6, 0), hit, normal));
        return ground ? ground->getName() : std::string("nothing");
    }

    platform::FakeClock clock{100000};
    platform::ScopedClock useClock{clock};
    std::unique_ptr<StepParts> steps = makeGameStepParts();
    Playing playing;
    PlayerController* girl = nullptr;
    CannonManual* cannon = nullptr;
};

TEST_F(DemoCannonTest, TheCheckpointByTheCannonIsTakenOnceAndMarkedInTheTrace)
{
    platform::LogCapture trace;
    for (int i = 0; i < 10; ++i)
        step();
    WorldObject* wall = dynamic_cast<WorldObject*>(current->findObject(std::string(kStart) + "_muro01"));
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(wall->isEnable()) << "the wall waits for the checkpoint";
    // Through the checkpoint's volume, out, and in again.
    for (const Vector3& p : {Vector3(0, 2.2f, 32), Vector3(0, 2.2f, 20), Vector3(0, 2.2f, 32)}) {
        current->getPlayer()->setPosition(p);
        for (int i = 0; i < 5; ++i)
            step();
    }
    EXPECT_EQ(current->getCheckpointName(), std::string(kStart) + "_spawn_D01");
    EXPECT_EQ(trace.count("checkpoint spawn_D01"), 1u) << "the volume is spent after the first visit";
    EXPECT_TRUE(wall->isEnable()) << "the wall behind her rises";
    EXPECT_EQ(girl->aliveZoneCount, 1);
    EXPECT_EQ(trace.count("attempt to"), 0u) << "a script failed";
}

TEST_F(DemoCannonTest, FiredFromTheStartIslandsCannonSheLandsOnTheGolemIslandAlive)
{
    platform::LogCapture trace;
    for (int i = 0; i < 10; ++i)
        step();
    ASSERT_EQ(girl->aliveZoneCount, 1) << "she starts inside the start island's alive zone";
    EXPECT_EQ(girl->warningZoneCount, 1) << "and inside its warning zone";

    // Against the housing's near face (it spans z 40.8 to 43.2, the grass
    // is about 0.75 m high there): the touch takes her in.
    current->getPlayer()->setPosition(Vector3(0, 1.8f, 40.6f));
    const Vector3 pit = cannon->getPosition();
    int steps = 0;
    while (!(girl->getState() == PlayerState::kPreInsideCannon) && steps++ < 30)
        step();
    ASSERT_TRUE((girl->getState() == PlayerState::kPreInsideCannon)) << "still " << girl->getStateName();
    EXPECT_EQ(cannon->isRising(), true) << "the rise cinematic plays";

    // The rise, then the barrel turns to the entry pitch; she waits for the
    // fire key inside.
    steps = 0;
    while (!((girl->getState() == PlayerState::kInsideCannon) && cannon->isAimed()) && steps++ < kRideSteps)
        step();
    ASSERT_TRUE((girl->getState() == PlayerState::kInsideCannon)) << "still " << girl->getStateName();
    ASSERT_TRUE(cannon->isAimed());
    EXPECT_NEAR(cannon->getPosition().y - pit.y, 3.0f, 0.01f) << "risen out of its pit";
    EXPECT_FLOAT_EQ(cannon->getPitch(), CannonManual::kEntryPitch);
    EXPECT_FLOAT_EQ(cannon->getYaw(), cannon->getInitialYaw());

    press(platform::vk::kLeftButton, true);
    press(platform::vk::kLeftButton, false);
    ASSERT_TRUE((girl->getState() == PlayerState::kCannonShot)) << "still " << girl->getStateName();
    const Vector3 launch = at();
    const Vector3 launchVelocity = girl->launchVelocity;
    EXPECT_GT(launchVelocity.z, 0.0f) << "the barrel points at the golem island";

    // The flight: the shot's arc, then the glide, down on the island.
    float highest = launch.y;
    bool glided = false;
    steps = 0;
    auto flying = [&] {
        return (girl->getState() == PlayerState::kCannonShot) || (girl->getState() == PlayerState::kGliding) ||
               (girl->getState() == PlayerState::kFalling) || (girl->getState() == PlayerState::kJump);
    };
    while (flying() && !girl->dead && steps++ < kFlightSteps) {
        step();
        highest = std::max(highest, at().y);
        glided = glided || (girl->getState() == PlayerState::kGliding);
    }
    for (int i = 0; i < 60; ++i) // she settles on her feet
        step();
    const Vector3 landing = at();
    std::printf("canon01: launched at (%.1f %.1f %.1f) with (%.1f %.1f %.1f), highest %.1f, down after %.1f s at "
                "(%.1f %.1f %.1f) in %s on %s\n",
                launch.x, launch.y, launch.z, launchVelocity.x, launchVelocity.y, launchVelocity.z, highest,
                float(steps) * kDt, landing.x, landing.y, landing.z, girl->getStateName().c_str(),
                groundUnder().c_str());

    EXPECT_TRUE(glided) << "the glide opens after the shot";
    EXPECT_FALSE(girl->dead) << "she left the last alive zone on the way";
    EXPECT_GE(girl->aliveZoneCount, 1);
    EXPECT_FALSE(flying()) << "still in the air after " << kFlightSteps << " steps";
    EXPECT_EQ(groundUnder(), kGolemGround) << "down at (" << landing.x << " " << landing.y << " " << landing.z << ")";
    EXPECT_EQ(trace.count("attempt to"), 0u) << "a script failed";
    for (const auto& m : messages.messages())
        ADD_FAILURE() << m.caption << ": " << m.text;
}

} // namespace
