// The golem island's leg of the demo on the real data and the shipped
// scripts, in a game world with the renderer's stand-in, on a fixed 16 ms
// step: landing takes the island's checkpoint; a strike in the altar's zone
// opens the altar under its camera with the girl's input off; four seconds
// later the golem wakes, breaks its chains and walks to its first
// waypoint; the camera's end gives the girl back. Also what the island's
// set-up must hold for that: the golem strictly inside its section, its
// chains and body parts, the moving island's passengers, the cannon and the
// wisp of the start island.

#include "DemoWorldFixture.h"

#include "engine/physics/PhysicsManager.h"
#include "gameplay/ai/AIDefender.h"
#include "gameplay/ai/AIManager.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/camera/CinematicCameraController.h"
#include "gameplay/objects/Altar.h"
#include "gameplay/objects/AltarRay.h"
#include "gameplay/objects/CannonAuto.h"
#include "gameplay/objects/Handcuff.h"
#include "gameplay/objects/MovingIsland.h"
#include "gameplay/objects/Wisp.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/triggers/TriggerManager.h"
#include "platform/core/Log.h"
#include "render/frame/RenderObject.h"
#include "render/lights/LightEmitter.h"

namespace {

using demoworld::kDt;
using demoworld::kGolemIsland;
constexpr uint32_t kStepMs = 16;

std::string onIsland(const std::string& name) { return std::string(kGolemIsland) + "_" + name; }

class GolemIslandTest : public demoworld::DemoWorldFixture {
protected:
    demoworld::DemoContent content() const override { return {true, true}; }
    void SetUp() override
    {
        DemoWorldFixture::SetUp();
        ASSERT_GT(stepUntilLoaded(), 0) << "the demo did not finish loading";
        ASSERT_TRUE(current->isPlayerReady()) << "the girl cannot play";
        // As the intro's end leaves it: no menu view behind the game.
        ScriptingManager::getInstance().doString("lm:setMenuMode(false)");
    }
    // Game steps on the fake clock, out of the menus, in the shell's order:
    // physics, cinematics, then the world.
    void play(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            clock.advance(kStepMs);
            PhysicsManager::getInstance().update(kDt);
            CinematicManager::getInstance().update(kDt);
            renderer->render();
            current->update(kDt, false);
        }
    }
    // Stands the girl at a point of the island (section coordinates) facing
    // +z, and lets the world see her there.
    void standGirlAt(const Vector3& local)
    {
        WorldObject* girl = current->getPlayer();
        girl->setRotation(Quaternion());
        girl->setPosition(local + Vector3(0, 0, 260));
        play(2);
    }
    PlayerController& girl() { return current->getPlayerControllerObject(); }
    AIDefender* golem() const
    {
        return dynamic_cast<AIDefender*>(AIManager::getInstance()->getBotByName(onIsland("golem")));
    }
    template <class T> T* find(const std::string& name) const
    {
        return dynamic_cast<T*>(current->findObject(onIsland(name)));
    }

    platform::FakeClock clock{100000};
    platform::ScopedClock useClock{clock};
};

TEST_F(GolemIslandTest, TheIslandHoldsWhatItsLegNeeds)
{
    // The golem: the bot, standing strictly inside its island, with its
    // chains and the body parts that follow its bones.
    ASSERT_NE(golem(), nullptr);
    EXPECT_FALSE(golem()->isAwake());
    WorldObject* body = golem()->worldObject;
    EXPECT_EQ(current->getSceneByPosition(body->getPosition()), current->getSceneByName(kGolemIsland));
    auto* chains = find<Handcuff>("golemHandcuff");
    ASSERT_NE(chains, nullptr);
    EXPECT_EQ(chains->getParts().size(), 8u) << "its eight links, found at its init";
    for (const char* part : {"RightArm01", "RightArm02", "RightArm03", "LeftArm01", "LeftArm02", "LeftArm03",
                             "RightFoot", "LeftFoot", "golemEstatua_colision"})
        EXPECT_NE(find<WorldObject>(part), nullptr) << part;
    // Its path over the island.
    ASSERT_GE(golem()->getWaypoints().size(), 4u);

    // The altar with its two stones, its ray (dark and hidden), its camera.
    auto* altar = find<Altar>("altar01");
    ASSERT_NE(altar, nullptr);
    EXPECT_EQ(altar->getParts().size(), 2u);
    EXPECT_EQ(altar->getAltarTarget(), find<AltarRay>("altar01Rayo"));
    auto* ray = find<AltarRay>("altar01Rayo");
    ASSERT_NE(ray, nullptr);
    EXPECT_FALSE(ray->isVisible());
    EXPECT_NE(
        dynamic_cast<CinematicCameraController*>(CameraManager::getInstance().getController(onIsland("altar01Camera"))),
        nullptr);
    ASSERT_NE(TriggerManager::getInstance().getTrigger("tGolpeAltar01"), nullptr);
    for (const char* cinematic :
         {"altar01_idle", "altar01_activate", "altar01_activeIdle", "Nimbrels_I_islaPinguino_altar01Camera",
          "Nimbrels_I_islaPinguino_islaPinguino", "canonSalir_Nimbrels_I_islaPinguino_canon02"})
        EXPECT_NE(CinematicManager::getInstance().getId(cinematic), -1) << cinematic;

    // The penguin island carries its tree, the golem and the wall.
    auto* raft = find<MovingIsland>("islaPinguino");
    ASSERT_NE(raft, nullptr);
    EXPECT_EQ(raft->getGolem(), body);
    EXPECT_EQ(raft->getWall(), find<WorldObject>("muroInvisible"));
    EXPECT_EQ(raft->getCarried(), std::vector<InterfaceWorldObject*>{find<WorldObject>("arbolPinguino")});

    // The automatic cannon and its view, off until she comes near.
    ASSERT_NE(find<CannonAuto>("canon02"), nullptr);
    CameraController* view = CameraManager::getInstance().getController(onIsland("canon02_camera"));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isEnabled());

    // The start island's wisp, with its light.
    auto* wisp = dynamic_cast<Wisp*>(current->findObject("Nimbrels_D_asteroidesBalistas_wisp01"));
    ASSERT_NE(wisp, nullptr);
    EXPECT_FALSE(wisp->isStatic());
    ASSERT_NE(wisp->getLight(), nullptr);
    EXPECT_EQ(dynamic_cast<LightEmitter*>(wisp->getLight()),
              current->getSceneByName("Nimbrels_D_asteroidesBalistas")
                  ->findLight("Nimbrels_D_asteroidesBalistas_light_wisp01"));
}

TEST_F(GolemIslandTest, AStrikeOnTheAltarWakesTheGolemWhichWalksItsWaypoints)
{
    platform::LogCapture trace;
    // Landing on the south half takes the island's checkpoint.
    standGirlAt(Vector3(0, 2.4f, -22));
    EXPECT_EQ(current->getCheckpointName(), onIsland("spawn_I01"));
    EXPECT_TRUE(trace.contains("checkpoint spawn_I01"));

    // Into the altar's zone, facing the altar: her strike reaches it.
    standGirlAt(Vector3(5, 1, -0.5f));
    ASSERT_EQ(girl().airshockZone, TriggerManager::getInstance().getTrigger("tGolpeAltar01"));
    girl().applyAirshockHits();
    EXPECT_FALSE(trace.contains("SLB Exception")) << trace.lines().back();

    auto* altar = find<Altar>("altar01");
    EXPECT_TRUE(altar->isActivated());
    CameraController* camera = CameraManager::getInstance().getController(onIsland("altar01Camera"));
    EXPECT_TRUE(camera->isEnabled()) << "the altar's camera takes the view";
    EXPECT_FALSE(girl().isActive()) << "the girl takes no input while it runs";
    EXPECT_TRUE(find<AltarRay>("altar01Rayo")->isVisible());
    // A second strike changes nothing.
    girl().applyAirshockHits();

    // Four seconds later the golem wakes (and only once).
    play(3900 / kStepMs);
    EXPECT_FALSE(golem()->isAwake());
    play(200 / kStepMs);
    EXPECT_TRUE(golem()->isAwake());
    EXPECT_EQ(trace.count("golem: awake"), 1u);
    EXPECT_EQ(golem()->getWaypointIndex(), 0u);

    // The camera's end gives her back; the golem walks to golem01 and on.
    const Vector3 start = golem()->worldObject->getPosition();
    int steps = 0;
    while (!trace.contains("activateWaypoint0") && steps < 60 * 60) {
        play(1);
        ++steps;
    }
    EXPECT_TRUE(trace.contains("altar: camera done"));
    EXPECT_FALSE(camera->isEnabled());
    EXPECT_TRUE(girl().isActive());
    ASSERT_TRUE(trace.contains("activateWaypoint0"))
        << "the golem never reached golem01; it stands at " << golem()->worldObject->getPosition().z;
    const Vector3 first = golem()->getWaypoints()[0];
    EXPECT_LT(vec3Length(golem()->worldObject->getPosition() - first), 1.5f);
    EXPECT_GT(vec3Length(golem()->worldObject->getPosition() - start), 5.0f);
    play(120);
    EXPECT_EQ(golem()->getWaypointIndex(), 2u) << "on its way to golem02";
    EXPECT_FALSE(trace.contains("SLB Exception"));
}

} // namespace

TEST_F(GolemIslandTest, ANewGameAfterTheStrikePutsTheAltarBackAndDropsThePendingWake)
{
    platform::LogCapture trace;
    standGirlAt(Vector3(5, 1, -0.5f));
    girl().applyAirshockHits();
    ASSERT_TRUE(find<Altar>("altar01")->isActivated());
    play(1000 / kStepMs);

    current->reset(); // a new game, a second before the golem would wake
    ScriptingManager::getInstance().doString("lm:setMenuMode(false)");
    play(2);
    EXPECT_EQ(trace.count("SLB Exception"), 0u);
    EXPECT_FALSE(find<Altar>("altar01")->isActivated());
    EXPECT_FALSE(find<AltarRay>("altar01Rayo")->isVisible()) << "its ray goes out";
    EXPECT_FALSE(
        CinematicManager::getInstance().isPlaying(CinematicManager::getInstance().getId("altar01_activeIdle")));
    play(5000 / kStepMs);
    EXPECT_FALSE(golem()->isAwake()) << "the wake the strike queued was dropped";
    EXPECT_EQ(trace.count("golem: awake"), 0u);

    // The altar counts again: a strike opens it once more.
    standGirlAt(Vector3(5, 1, -0.5f));
    ASSERT_EQ(girl().airshockZone, TriggerManager::getInstance().getTrigger("tGolpeAltar01"));
    girl().applyAirshockHits();
    EXPECT_TRUE(find<Altar>("altar01")->isActivated());
    EXPECT_EQ(trace.count(" struck"), 2u);
}
