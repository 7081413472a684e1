// The demo level loaded into a game world with the game's own parts and the
// renderer's stand-in: it finishes loading once, switching on what waits for
// it (physics, input, the girl's controller for the scripts, the delayed
// commands), keeps the current section with the camera and starts anew.

#include "../import/ImportTestSupport.h"
#include "WorldFakes.h"

#include "app/GameWorldParts.h"
#include "engine/input/InputManager.h"
#include "engine/sound/SoundManager.h"
#include "logic/facade/LogicManager.h"
#include "logic/scripting/ScriptingManager.h"
#include "platform/core/Clock.h"
#include "render/device/ContextRender.h"
#include "render/menu/MenuManager.h"
#include "scene/world/CinematicManager.h"
#include "scene/world/CurrentWorld.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kStart = "Nimbrels_D_asteroidesBalistas";
constexpr int kStepBudget = 20; // steps in which the demo must finish loading

// The game's parts over the fixture's resource cache.
class DemoParts final : public GameWorldParts {
public:
    explicit DemoParts(LoadManager& cache) : cache_(cache) { }
    LoadManager& getCache() override { return cache_; }
    void clearLevelObjects() override { cache_.clearLevelObjects(); }

private:
    LoadManager& cache_;
};

class DemoWorldTest : public importtest::ReaderFixture {
protected:
    void SetUp() override
    {
        enter(NIMBRELS_GAME_DIR, std::string(NIMBRELS_GAME_DIR) + "/data/config.xml");
        ScriptingManager& host = ScriptingManager::getInstance();
        host.release();
        const std::filesystem::path empty = std::filesystem::path(NIMBRELS_BINARY_DIR) / "world_fixtures" / "scripts";
        std::filesystem::create_directories(empty);
        host.init(empty.string() + "/"); // no scripts: the state and the published classes
        LogicManager::getInstance().restart();

        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, 64, 64, false}, gpu::Backend::Null));
        renderer = std::make_unique<worldtest::RecordingRender>(); // after the configuration is read
        renderer->init(&context);
        world = std::make_unique<MultiSceneNimbrel>(renderer.get());
        world->setParts(std::make_unique<DemoParts>(cache));
        ASSERT_TRUE(readMap());
        current = world.get();
        setCurrentMultiScene(std::move(world));
        current->init();
        renderer->setCamera(CameraManager::getInstance().getCamera());
        ASSERT_NE(renderer->getCamera(), nullptr);
    }
    void TearDown() override
    {
        setCurrentMultiScene(nullptr);
        CinematicManager::getInstance().clear(); // its events name the tracks of this test's cache
        MenuManager::getInstance().clear();
        LogicManager::getInstance().restart();
        ScriptingManager::getInstance().release();
        ReaderFixture::TearDown();
        renderer.reset();
    }
    // Loads, frames and steps until the world has finished loading.
    int stepUntilLoaded()
    {
        LoadManager& global = LoadManager::getInstance(); // the renderer's own loads
        for (int step = 1; step <= kStepBudget; ++step) {
            loadAll();
            while (ThreadTask::runOne(global.getPendingQueue(), global.getFinishedQueue()) ||
                   global.getFinishedQueue().size() > 0)
                global.processFinishedTasks();
            renderer->render();
            current->update(kDt, false);
            if (current->isFinishedLoading())
                return step;
        }
        return -1;
    }

    ContextRender context; // over the recording device
    std::unique_ptr<worldtest::RecordingRender> renderer;
    MultiSceneNimbrel* current = nullptr;
};

TEST_F(DemoWorldTest, TheDemoFinishesLoadingOnceAndSwitchesOnWhatWaitsForIt)
{
    platform::LogCapture trace;
    ConfigValues::getInstance().setInt("system", "volume", 4); // read again by the finish
    EXPECT_FALSE(PhysicsManager::getInstance().isEnabled());
    EXPECT_EQ(AIManager::getInstance()->getWorld(), current) << "the current world takes the bots";

    ASSERT_GT(stepUntilLoaded(), 0) << "the demo did not finish loading";
    for (int i = 0; i < 10; ++i) {
        renderer->render();
        current->update(kDt, i % 2 == 0);
    }
    EXPECT_EQ(trace.count("finished loading"), 1u);
    for (const auto& m : messages.messages())
        ADD_FAILURE() << m.caption << ": " << m.text;

    EXPECT_TRUE(PhysicsManager::getInstance().isEnabled());
    EXPECT_TRUE(InputManager::getInstance().isEnabled());
    EXPECT_FLOAT_EQ(SoundManager::getInstance().getVolume(), 0.4f);
    // The scripts address the girl's controller when her set-up is complete
    // (otherwise the finish said what it lacks).
    EXPECT_EQ(LogicManager::getInstance().getPlayerController(),
              current->isPlayerReady() ? current->getPlayerController() : nullptr);
    EXPECT_EQ(trace.count("The girl cannot play"), current->isPlayerReady() ? 0u : 1u);
    EXPECT_EQ(MenuManager::getInstance().topMenu(), 3) << "the main menu";
    ASSERT_NE(current->getPlayer(), nullptr);
    EXPECT_EQ(current->getPlayerControllerObject().worldObject, current->getPlayer());
    EXPECT_EQ(current->getCheckpointName(), std::string(kStart) + "_chica") << "the first spawn point by name";
    EXPECT_EQ(current->getShownInterestPoints(), std::vector<std::string>{std::string(kStart) + "_punto01"});
    for (const auto& section : current->getScenes())
        EXPECT_EQ(section->isActive(), section->getIndex() < 2) << section->getName() << ": the first two stay active";

    // The sun's light comes from where the level put it.
    const Vector3 sun = renderer->getInvDirSun(); // towards the sun
    EXPECT_NEAR(sun.x, 400.0f / std::sqrt(740000.0f), 1e-5f);
    EXPECT_NEAR(sun.y, 700.0f / std::sqrt(740000.0f), 1e-5f);

    // The delayed script commands fall due in the world update.
    platform::FakeClock clock(5000);
    platform::ScopedClock useClock(clock);
    LogicManager::getInstance().delayCommand("demo", "demoWorldRan = 1", 100, nullptr);
    current->update(kDt, false);
    EXPECT_EQ(LogicManager::getInstance().getSequencer()->pendingCount(), 1u) << "not due yet";
    clock.advance(101);
    current->update(kDt, true);
    EXPECT_EQ(LogicManager::getInstance().getSequencer()->pendingCount(), 1u) << "menus hold them";
    current->update(kDt, false);
    EXPECT_EQ(LogicManager::getInstance().getSequencer()->pendingCount(), 0u);
}

TEST_F(DemoWorldTest, TheCurrentSectionFollowsTheCameraAndANewGameStartsAtTheFirstSpawn)
{
    ASSERT_GT(stepUntilLoaded(), 0);
    Scene* start = current->getSceneByName(kStart);
    EXPECT_EQ(current->getCurrentScene(), start);
    EXPECT_TRUE(start->isAwake());
    // The camera manager places the camera each step (in menus it stays);
    // the sky stands where the camera is.
    for (const Vector3& at : {Vector3(0, 1, 0), Vector3(5000, 300, -5000)}) {
        CameraManager::getInstance().getCamera()->setPosition(at);
        current->update(kDt, true);
        EXPECT_EQ(current->getCurrentScene(), start) << "the sky section is never current";
        EXPECT_EQ(current->getSkybox()->getPosition(), renderer->getCamera()->getEyePosition());
        current->update(kDt, false);
        EXPECT_EQ(current->getCurrentScene(), start);
        EXPECT_EQ(current->getSkybox()->getPosition(), renderer->getCamera()->getEyePosition());
    }

    current->setCheckpoint(std::string(kStart) + "_spawn_D02", false);
    current->showNextInterestPoint(1);
    current->reset();
    EXPECT_EQ(current->getCheckpointName(), std::string(kStart) + "_chica");
    EXPECT_EQ(current->getShownInterestPoints(), std::vector<std::string>{std::string(kStart) + "_punto01"});
    EXPECT_TRUE(current->isFinishedLoading());
}

} // namespace
