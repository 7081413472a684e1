// The golem island's leg of the demo on the real data and the shipped
// scripts, in a game world with the renderer's stand-in, on a fixed 16 ms
// step: landing takes the island's checkpoint; a strike in the altar's zone
// opens the altar under its camera with the girl's input off; four seconds
// later the golem wakes, breaks its chains and walks to its first
// waypoint; the camera's end gives the girl back. Also what the island's
// set-up must hold for that: the golem strictly inside its section, its
// chains and body parts, the moving island's passengers, the cannon and the
// wisp of the start island.

#include "../import/ImportTestSupport.h"
#include "WorldFakes.h"

#include "app/GameWorldParts.h"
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
#include "logic/facade/LogicManager.h"
#include "logic/scripting/ScriptingManager.h"
#include "particles/InterfaceParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "render/device/ContextRender.h"
#include "render/frame/RenderObject.h"
#include "render/lights/LightEmitter.h"
#include "render/menu/MenuManager.h"
#include "scene/world/CinematicManager.h"
#include "scene/world/CurrentWorld.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr uint32_t kStepMs = 16;
constexpr const char* kIsland = "Nimbrels_I_islaPinguino";
constexpr int kStepBudget = 20; // steps in which the demo must finish loading

std::string onIsland(const std::string& name) { return std::string(kIsland) + "_" + name; }

// The girl's own effects, which the particle files would bring (this world
// reads no particle files): stand-ins that emit nothing.
const char* const kGirlEmitters[] = {"superSalto",          "impactoChica",       "impactoChicaCemento",
                                     "superSaltoOndaSuelo", "superSaltoLineas",   "chicaVolteretaAro",
                                     "saltoLineas",         "vientoEnCaraLineas", "vientoEnCaraNubes",
                                     "chicaVoltereta",      "golpeVarka"};

class QuietEmitter : public InterfaceParticleEmitter {
public:
    void update(float) override { }
    std::unique_ptr<InterfaceParticleEmitter> clone() const override { return std::make_unique<QuietEmitter>(); }
    void setNumParticles(unsigned) override { }
    unsigned allocateParticles(unsigned n) override { return n; }
    void computeNumParticles() override { }
    void releaseParticles() override { }
    void start() override { active = true; }
    void stop() override { active = false; }
    void setPosition(const Vector3& p) override { position_ = p; }
    Vector3 getPosition() const override { return position_; }
    void setDirection(const Vector3&) override { }
    void setParticleType(InterfaceParticleType*, bool) override { }

private:
    Vector3 position_;
};

class IslandParts final : public GameWorldParts {
public:
    explicit IslandParts(LoadManager& cache) : cache_(cache) { }
    LoadManager& getCache() override { return cache_; }
    void clearLevelObjects() override { cache_.clearLevelObjects(); }

private:
    LoadManager& cache_;
};

class GolemIslandTest : public importtest::ReaderFixture {
protected:
    void SetUp() override
    {
        enter(NIMBRELS_GAME_DIR, std::string(NIMBRELS_GAME_DIR) + "/data/config.xml");
        ScriptingManager& host = ScriptingManager::getInstance();
        host.release();
        ASSERT_TRUE(host.init(std::string(NIMBRELS_GAME_DIR) + "/data/scripts/"));
        LogicManager::getInstance().restart();
        ParticleManager::getInstance()->clear();
        for (const char* name : kGirlEmitters)
            ParticleManager::getInstance()->addEmitterTemplate(new QuietEmitter, name);

        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, 64, 64, false}, gpu::Backend::Null));
        renderer = std::make_unique<worldtest::RecordingRender>();
        renderer->init(&context);
        world = std::make_unique<MultiSceneNimbrel>(renderer.get());
        world->setParts(std::make_unique<IslandParts>(cache));
        ASSERT_TRUE(readMap());
        current = world.get();
        setCurrentMultiScene(std::move(world));
        current->init();
        renderer->setCamera(CameraManager::getInstance().getCamera());
        ASSERT_TRUE(loadWorld()) << "the demo did not finish loading";
        ASSERT_TRUE(current->isPlayerReady()) << "the girl cannot play";
        // As the intro's end leaves it: no menu view behind the game.
        ScriptingManager::getInstance().doString("lm:setMenuMode(false)");
    }
    void TearDown() override
    {
        setCurrentMultiScene(nullptr);
        CinematicManager::getInstance().clear();
        MenuManager::getInstance().clear();
        LogicManager::getInstance().restart();
        ScriptingManager::getInstance().release();
        ReaderFixture::TearDown();
        renderer.reset();
        ParticleManager::getInstance()->clear();
    }
    bool loadWorld()
    {
        LoadManager& global = LoadManager::getInstance();
        for (int step = 1; step <= kStepBudget; ++step) {
            loadAll();
            while (ThreadTask::runOne(global.getPendingQueue(), global.getFinishedQueue()) ||
                   global.getFinishedQueue().size() > 0)
                global.processFinishedTasks();
            renderer->render();
            current->update(kDt, false);
            if (current->isFinishedLoading())
                return true;
        }
        return false;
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
    ContextRender context;
    std::unique_ptr<worldtest::RecordingRender> renderer;
    MultiSceneNimbrel* current = nullptr;
};

TEST_F(GolemIslandTest, TheIslandHoldsWhatItsLegNeeds)
{
    // The golem: the bot, standing strictly inside its island, with its
    // chains and the body parts that follow its bones.
    ASSERT_NE(golem(), nullptr);
    EXPECT_FALSE(golem()->isAwake());
    WorldObject* body = golem()->worldObject;
    EXPECT_EQ(current->getSceneByPosition(body->getPosition()), current->getSceneByName(kIsland));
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
