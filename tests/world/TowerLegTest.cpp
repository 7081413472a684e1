// The tower on the demo's own data and scripts: the girl sent on her walk
// into the tower (event 15, as the bridge's end sends it) walks through the
// doorway onto the shaft's floor, where the base trigger puts her into the
// tower (her flying state, checkpoint spawn_K_003, the view that follows
// her up); held W, the shaft's current carries her to the top trigger, which
// takes her out onto the rim (checkpoint spawn_K_002). The trace marks each
// checkpoint, and no script fails on the way. The view's move from the
// bridge into the tower's section on the way keeps the shaft's current in
// the physics world. Where the bridge's round landing meets the floor's
// apron, the ground is whole wherever she walks towards the doorway.

#include "DemoWorldFixture.h"

#include "engine/physics/PhysicsManager.h"
#include "engine/xml/CollisionGroup.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/player/PlayerController.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"

#include <cmath>
#include <string>

namespace {

using demoworld::kDt;
constexpr uint32_t kStepMs = 16;
constexpr const char* kTower = "Nimbrels_K_torre";
constexpr const char* kBridge = "Nimbrels_J_PuenteYEntradaTorre";
constexpr uint32_t kW = 0x57;

std::string full(const char* bare) { return std::string(kTower) + "_" + bare; }

class TowerLegTest : public demoworld::DemoWorldFixture {
protected:
    demoworld::DemoContent content() const override { return {true, true}; }
    void TearDown() override
    {
        platform::inputSystem().releaseAllKeys();
        DemoWorldFixture::TearDown();
    }

    // One game step in the game's order: input, physics, cinematics, the world.
    void step()
    {
        loadAll();
        demoworld::runRendererLoads();
        InputManager::getInstance().update();
        PhysicsManager::getInstance().update(kDt);
        CinematicManager::getInstance().update(kDt);
        renderer->render();
        current->update(kDt, false);
        clock.advance(kStepMs);
    }
    // Steps until `done` holds, at most `limit` steps; the steps taken, or -1.
    template <class Done> int stepUntil(Done done, int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            step();
            if (done())
                return i;
        }
        return -1;
    }
    // From the main menu through a new game's intro: the bridge's and the
    // tower's physics are on, the girl takes input.
    void startNewGame()
    {
        for (int i = 0; i < 10; ++i)
            step();
        run("showIntro()");
        run("onExitNimbrels_D_asteroidesBalistas_camIntro()");
        step();
    }
    PlayerController& girl() { return current->getPlayerControllerObject(); }
    Vector3 girlAt() { return current->getPlayer()->getPosition(); }
    static void run(const std::string& code) { ScriptingManager::getInstance().doString(code); }

    platform::FakeClock clock{200000};
    platform::ScopedClock useClock{clock};
};

TEST_F(TowerLegTest, TheGirlWalksInRisesWithWHeldAndComesOutOnTheTop)
{
    platform::LogCapture trace;
    ASSERT_GT(stepUntilLoaded(), 0) << "the demo did not finish loading";
    ASSERT_TRUE(current->isPlayerReady()) << "the girl can not play";
    for (const auto& m : messages.messages())
        ADD_FAILURE() << m.caption << ": " << m.text;
    ASSERT_NE(current->findObject(full("corrienteTorre")), nullptr);
    ASSERT_NE(CameraManager::getInstance().getController(full("CameraTower")), nullptr);
    EXPECT_FALSE(CameraManager::getInstance().getController(full("CameraTower"))->isEnabled());

    // A while in the main menu, then a new game's intro starts, and ends:
    // the tower's physics and current are on, the girl takes input.
    startNewGame();

    // The bridge's end sends her on her walk in: she stands before the
    // doorway and walks.
    run("handlePlayerEvent(nil, 15, true)");
    EXPECT_EQ(current->getCheckpointName(), full("spawn_K_000"));
    const Vector3 door = girlAt();
    EXPECT_NEAR(door.z, 520.0f - 15.0f, 0.5f);
    const int walked = stepUntil([&] { return girl().getStateName() == "insideTower"; }, 60 * 8);
    ASSERT_GT(walked, 0) << "she never came into the tower; she is at " << girlAt().x << " " << girlAt().y << " "
                         << girlAt().z << " in state " << girl().getStateName();
    EXPECT_EQ(current->getCheckpointName(), full("spawn_K_003"));
    EXPECT_EQ(trace.count("checkpoint spawn_K_003"), 1u);
    EXPECT_TRUE(CameraManager::getInstance().getController(full("CameraTower"))->isEnabled());
    const Vector3 base = girlAt();
    EXPECT_NEAR(base.x, 0.0f, 0.5f);
    EXPECT_NEAR(base.z, 520.0f, 0.5f);
    EXPECT_LT(base.y, 6.0f) << "in at the foot of the shaft";

    // Held W: the current carries her up the shaft to the top trigger.
    platform::inputSystem().keyEvent(kW, true);
    float highest = base.y;
    const int rose = stepUntil(
        [&] {
            highest = std::max(highest, girlAt().y);
            return current->getCheckpointName() == full("spawn_K_002");
        },
        60 * 40);
    platform::inputSystem().keyEvent(kW, false);
    ASSERT_GT(rose, 0) << "she never reached the top; highest " << highest << ", now at " << girlAt().x << " "
                       << girlAt().y << " " << girlAt().z << " in state " << girl().getStateName();
    EXPECT_GT(highest, 66.0f);
    EXPECT_EQ(trace.count("checkpoint spawn_K_002"), 1u);
    EXPECT_EQ(trace.count("checkpoint spawn_K_001"), 0u) << "the top is not the way out";
    // Out on the rim, under the top's own view.
    const Vector3 top = girlAt();
    EXPECT_NEAR(top.y, 81.0f, 1.0f);
    EXPECT_NEAR(top.z, 529.0f, 1.0f);
    EXPECT_FALSE(CameraManager::getInstance().getController(full("CameraTower"))->isEnabled());
    EXPECT_TRUE(CameraManager::getInstance().getController(full("camCimaTorre"))->isEnabled());
    step();

    for (const std::string& line : trace.lines()) {
        EXPECT_EQ(line.find("[string \""), std::string::npos) << "a script failed: " << line;
        EXPECT_EQ(line.find("no camera controller"), std::string::npos) << line;
    }
}

// The landing (a 48-sided disc in the bridge's section) and the floor's
// apron (a 48-sided disc round the shaft) are two grounds. Across the band
// where one gives way to the other, as wide as the doorway's trigger and a
// little more, a ray straight down finds one of them at the floor's height,
// facing up: there is no crack for her or the golem to drop into on the way
// to the door.
TEST_F(TowerLegTest, TheLandingAndTheApronMeetWithNoGapOnTheWayToTheDoor)
{
    ASSERT_GT(stepUntilLoaded(), 0) << "the demo did not finish loading";
    startNewGame();
    auto* landing = dynamic_cast<InterfacePhysicsOwner*>(current->findObject(std::string(kBridge) + "_suelo"));
    auto* apron = dynamic_cast<InterfacePhysicsOwner*>(current->findObject(full("torre")));
    ASSERT_NE(landing, nullptr);
    ASSERT_NE(apron, nullptr);
    ASSERT_NE(landing->getPhysicObject(), nullptr);
    ASSERT_NE(apron->getPhysicObject(), nullptr);

    // World coordinates: the tower stands at z 520, its doorway faces -z
    // and its wall's outer face is 10 m from its axis; the seam lies about
    // z 504 on the axis and nearer the bridge off it.
    constexpr float kHalfWidth = 10.0f, kFrom = 497.0f, kTo = 509.5f;
    int holes = 0, onLanding = 0, onApron = 0;
    for (float x = -kHalfWidth; x <= kHalfWidth + 1e-3f; x += 0.5f)
        for (float z = kFrom; z <= kTo + 1e-3f; z += 0.25f) {
            Vector3 hit, normal;
            InterfacePhysicsOwner* ground = PhysicsManager::getInstance().rayCast(
                Vector3(x, 3.0f, z), Vector3(x, -3.0f, z), CollisionGroups::kPhysic, hit, normal);
            onLanding += ground == landing;
            onApron += ground == apron;
            const bool solid = (ground == landing || ground == apron) && std::abs(hit.y) < 0.05f && normal.y > 0.99f;
            if (!solid && ++holes <= 8)
                ADD_FAILURE() << "no ground under x " << x << " z " << z
                              << (ground ? ": a ray finds something at height " : ": a ray finds nothing")
                              << (ground ? std::to_string(hit.y) : std::string());
        }
    EXPECT_EQ(holes, 0);
    EXPECT_GT(onLanding, 0);
    EXPECT_GT(onApron, 0);
}

} // namespace
