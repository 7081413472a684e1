// The game world on recording parts: the world update's order and its menu
// gates, the finish of loading and the camera set-up (once, in order), the
// switch of the current section, checkpoints, interest points and the
// new-game reset.

#include "GameWorldFixture.h"

#include "gameplay/ai/AIManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"

using namespace worldtest;

namespace {

constexpr float kDt = 1.0f / 60.0f;

TEST_F(GameWorldTest, FinishOfLoadingWaitsForEveryLoadAndTheUploadsThenRunsOnceInOrder)
{
    addSections(3);
    addGirl({0, 1, 0});
    world.addSpawnPoint(matrixTranslation(0, 1, 0), "S0_spawn01");
    world.addInterestPoint("S0_punto01", std::make_unique<FakeInterestPoint>(log, "p1"));
    world.addInterestPoint("S1_punto01", std::make_unique<FakeInterestPoint>(log, "p2"));

    world.init();
    ASSERT_GT(world.getPending(), 0) << "the sky's loads count against the world";
    world.update(kDt, false);
    loadAll();
    ASSERT_EQ(world.getPending(), 0);
    world.getScenes()[1]->incPending();
    drawUntilUploaded();
    world.update(kDt, false);
    EXPECT_FALSE(world.isFinishedLoading()) << "a section still waits";
    world.getScenes()[1]->decPending();
    log.clear();
    world.update(kDt, false);
    ASSERT_TRUE(world.isFinishedLoading());

    const std::vector<std::string> finishSteps = {
        "enablePhysics", "enableInput", "computeBounds:S0", "computeBounds:S1", "computeBounds:S2",
        // the camera set-up
        "loadInputConfig", "init:chica", "registerCollisionCallback:42860", "emittersOn:S0",
        "setScriptPlayerController",
        // the rest of the finish
        "loadSoundConfig", "spawnPendingBots:1", "runCinematicEvents", "initAfterLoad:S0", "initAfterLoad:S1",
        "initAfterLoad:S2", "initBots", "createEmitters:S0", "createEmitters:S1", "createEmitters:S2", "initTriggers",
        "clearLevelObjects", "setPlotScreen:64x64", "pushMenu:3", "setRandomCamera:1",
        "playSound:.\\data\\sounds\\nivelBaseTorre.ogg", "init:p1", "init:p2", "show:p1", "setActive0:S2"};
    std::vector<std::string> got = events();
    ASSERT_GE(got.size(), finishSteps.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + finishSteps.size()), finishSteps);

    // Set-up results that leave no line.
    PlayerController& girl = world.getPlayerControllerObject();
    EXPECT_EQ(world.getPlayerController(), &girl);
    EXPECT_EQ(girl.worldObject, world.getPlayer());
    EXPECT_EQ(girl.camera, &parts().camera);
    EXPECT_EQ(girl.currentSection, world.getScenes()[0].get());
    EXPECT_EQ(parts().orbit.getNode(), world.getPlayer()->getEntity());
    EXPECT_EQ(parts().tower.getNode(), world.getPlayer()->getEntity());
    EXPECT_EQ(parts().contactObject, world.getPlayer());
    EXPECT_EQ(parts().contactHandler, &girl);
    EXPECT_EQ(parts().scriptController, &girl);
    EXPECT_EQ(world.getCheckpointName(), "S0_spawn01");
    EXPECT_EQ(world.getShownInterestPoints(), std::vector<std::string>{"S0_punto01"});
    EXPECT_TRUE(world.getScenes()[0]->isActive());
    EXPECT_TRUE(world.getScenes()[1]->isActive());
    EXPECT_FALSE(world.getScenes()[2]->isActive());

    // Never again: not by later steps, a late load or a new game.
    world.getScenes()[0]->incPending();
    world.getScenes()[0]->decPending();
    world.reset();
    for (int i = 0; i < 5; ++i)
        world.update(kDt, i % 2 == 0);
    EXPECT_EQ(log.count("enablePhysics"), 1u);
    EXPECT_EQ(log.count("pushMenu:3"), 1u);
    world.finishLoading();
    EXPECT_EQ(log.count("initBots"), 1u);
}

TEST_F(GameWorldTest, UploadsAloneOrLoadsAloneDoNotFinish)
{
    addSections(1);
    world.init();
    loadAll();
    for (int i = 0; i < 3; ++i)
        world.update(kDt, false);
    EXPECT_FALSE(world.isFinishedLoading()) << "the renderer has not drawn its start-up frames";
    EXPECT_EQ(renderer.steps, 3) << "the renderer steps also while loading";
    EXPECT_EQ(events(), std::vector<std::string>{}) << "nothing else runs while loading";

    world.incPending(); // a late track of the world
    drawUntilUploaded();
    world.update(kDt, false);
    EXPECT_FALSE(world.isFinishedLoading());
    world.decPending();
    world.update(kDt, false);
    EXPECT_TRUE(world.isFinishedLoading());
}

TEST_F(GameWorldTest, TheUpdateRunsInItsOrderAndMenusStopAllButTriggersAndTheSkysFollowing)
{
    addSections(2);
    addGirl({0, 1, 0});
    world.getPlayer()->setCenterOffset({0, 0.8f, 0});
    finish();
    parts().camera.setPosition({3, 4, 5});
    platform::FakeClock clock(1234);
    platform::ScopedClock useClock(clock);

    struct Case {
        const char* name;
        bool menuMode;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"outside menus",
         false,
         {"renderer", "controller", "update:chica", "updateTriggers", "update:S0", "update:S1",
          "runDelayedCommands:1234", "updateBots", "updateCameras", "updateProjectiles"}},
        {"in menu mode", true, {"renderer", "updateTriggers"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.onUpdate = [this] { log.events.push_back("renderer"); };
        // The controller drains its messages in its update.
        auto message = std::make_unique<ControllerMessage>();
        world.getPlayerControllerObject().postMessage(std::move(message));
        log.clear();
        const Quaternion skyBefore = world.getSkybox()->getRotation();
        world.update(kDt, c.menuMode);
        std::vector<std::string> got = events();
        if (world.getPlayerControllerObject().messages.empty())
            got.insert(got.begin() + 1, "controller");
        world.getPlayerControllerObject().messages.clear();
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(world.getSkybox()->getRotation() == skyBefore, c.menuMode) << "the sky turns outside menus";
        const Vector3 p = world.getSkybox()->getPosition();
        EXPECT_EQ(p, Vector3(3, 4, 5)) << "the sky follows the camera also in menus";
    }
    const WorldObject& girl = *world.getPlayer();
    EXPECT_EQ(parts().triggerPoint, girl.getPosition() + girl.getCenterOffset())
        << "the girl's position plus her centre offset";
    EXPECT_EQ(parts().cameraPlayerPoint, girl.getPosition()) << "the girl's position alone";
}

TEST_F(GameWorldTest, AWorldWithoutTheGirlOrSpawnPointsStillLoadsAndRuns)
{
    addSections(1);
    finish();
    EXPECT_EQ(world.getCheckpoint(), nullptr);
    EXPECT_EQ(parts().contactObject, nullptr);
    EXPECT_EQ(log.count("updateTriggers"), 0u);
    world.update(kDt, false);
    world.reset();
    EXPECT_EQ(world.getCheckpoint(), nullptr);
    EXPECT_EQ(world.findObject(MultiSceneNimbrel::kPlayerName), nullptr);
}

TEST_F(GameWorldTest, WalkingFromSection3To4SleepsAndWakesTheNeighboursAndSetsTheQualityBands)
{
    addSections(8);
    world.createRenderNodes();
    world.switchCurrentScene(world.getScenes()[3].get());
    log.clear();
    world.switchCurrentScene(world.getScenes()[4].get());

    // S3 was awake already and stays so; S4, the old section's neighbour, is
    // the new current: it is not put to sleep only to be woken again in the
    // same step (its air currents' bodies would stay out of the world).
    EXPECT_EQ(events(), (std::vector<std::string>{"sleep:S2", "wake:S5"}));
    EXPECT_EQ(world.getCurrentScene(), world.getScenes()[4].get());
    for (int i = 0; i < 8; ++i) {
        const Scene& s = *world.getScenes()[static_cast<size_t>(i)];
        const bool full = i >= 1 && i <= 6;
        EXPECT_EQ(s.getRenderNode()->isLowQuality(), !full) << s.getName();
        EXPECT_EQ(s.isAwake(), i >= 3 && i <= 5) << s.getName();
        if (i == 4) {
            EXPECT_NE(s.getRenderNode()->getRenderModeMask() & 1u, 0u) << "the woken section draws its woken mode";
        }
    }

    // A section never woken is left alone by the sleep.
    log.clear();
    world.sleepSection(world.getScenes()[0].get());
    EXPECT_TRUE(log.events.empty());
    world.switchCurrentScene(nullptr);
    EXPECT_EQ(world.getCurrentScene(), nullptr);
}

TEST_F(GameWorldTest, TheCameraMovesTheCurrentSection)
{
    addSections(3);
    finish();
    for (int i : {0, 1, 2, 1}) {
        parts().camera.setPosition({20.0f * static_cast<float>(i), 0, 0});
        world.update(kDt, false);
        EXPECT_EQ(world.getCurrentScene(), world.getScenes()[static_cast<size_t>(i)].get()) << i;
    }
    // In menus it stays where it is.
    parts().camera.setPosition({0, 0, 0});
    world.update(kDt, true);
    EXPECT_EQ(world.getCurrentScene(), world.getScenes()[1].get());
}

TEST_F(GameWorldTest, SceneLookUpsFallBackToTheNearestCentre)
{
    addSection("A", 0);
    addSection("B", 40);
    auto* sky = addSection("sky", 100, true);
    sky->computeBounds();
    EXPECT_EQ(world.getSceneAt({1, 0, 0}), world.getScenes()[0].get()) << "inside";
    EXPECT_EQ(world.getSceneAt({30, 900, 0}), world.getScenes()[1].get()) << "nearest in x and z: height ignored";
    EXPECT_EQ(world.getSceneAt({20, 0, 0}), world.getScenes()[0].get()) << "a tie keeps the earlier section";
    EXPECT_EQ(world.getSceneAt({100, 0, 0}), world.getScenes()[1].get()) << "never the noContains section";

    addGirl({30, 900, 0});
    std::vector<Scene*> out;
    world.getPlayerScenes(out);
    EXPECT_EQ(out, std::vector<Scene*>{world.getScenes()[1].get()}) << "none contains her: the nearest";
    world.getPlayer()->setPosition({2, 0, 0});
    out.clear();
    world.getPlayerScenes(out);
    EXPECT_EQ(out, std::vector<Scene*>{world.getScenes()[0].get()});

    MultiSceneNimbrel empty(nullptr);
    EXPECT_EQ(empty.getSceneAt({}), nullptr);
    std::vector<Scene*> none;
    empty.getPlayerScenes(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(GameWorldTest, CheckpointsOnlyMoveToLaterNamesUnlessForced)
{
    world.addSpawnPoint(matrixTranslation(1, 0, 0), "A");
    world.addSpawnPoint(matrixTranslation(2, 0, 0), "B");
    struct Step {
        const char* name;
        bool force;
        const char* expected;
    };
    const Step steps[] = {
        {"A", false, "A"}, {"B", false, "B"},      {"A", false, "B"},
        {"A", true, "A"},  {"missing", true, "A"}, {"B", false, "B"},
    };
    for (const Step& s : steps) {
        world.setCheckpoint(s.name, s.force);
        EXPECT_EQ(world.getCheckpointName(), s.expected) << s.name << (s.force ? " forced" : "");
        EXPECT_EQ(world.getCheckpoint(), &world.getSpawnPoints().at(s.expected));
    }
    world.clearCheckpointName();
    world.setCheckpoint("A", false);
    EXPECT_EQ(world.getCheckpointName(), "A") << "after clearing, any spawn point is taken";
}

TEST_F(GameWorldTest, InterestPointsAreShownInGroupsFromTheCursor)
{
    addSections(1);
    for (const char* name : {"p1", "p2", "p3"})
        world.addInterestPoint(name, std::make_unique<FakeInterestPoint>(log, name));
    finish();
    ASSERT_EQ(world.getShownInterestPoints(), std::vector<std::string>{"p1"});
    const std::string sound = std::string("playStream:") + MultiSceneNimbrel::kInterestSound;

    log.clear();
    world.showNextInterestPoint(2);
    EXPECT_EQ(events(), (std::vector<std::string>{"hide:p1", sound, "show:p2", "show:p3"}));
    log.clear();
    world.showNextInterestPoint(2);
    EXPECT_EQ(events(), (std::vector<std::string>{"hide:p2", "hide:p3", sound})) << "the cursor is at the end";
    log.clear();
    world.showNextInterestPoint(0);
    EXPECT_EQ(events(), std::vector<std::string>{}) << "0 hides silently";

    world.reset();
    EXPECT_EQ(world.getShownInterestPoints(), std::vector<std::string>{"p1"}) << "a new game shows the first again";
    log.clear();
    world.hideInterestPoint("p1");
    world.hideInterestPoint("nothing");
    EXPECT_EQ(events(), (std::vector<std::string>{sound, "hide:p1", sound}));
    EXPECT_TRUE(world.getShownInterestPoints().empty());
}

TEST_F(GameWorldTest, ANewGameResetsInOrder)
{
    addSections(2);
    addGirl({0, 1, 0});
    world.addSpawnPoint(matrixTranslation(0, 1, 0), "S0_a");
    world.addSpawnPoint(matrixTranslation(20, 1, 0), "S1_b");
    finish();
    world.setCheckpoint("S1_b", false);
    log.clear();
    world.reset();
    EXPECT_EQ(events(), (std::vector<std::string>{"resetAllCameras", "resetTriggers", "setRandomCamera:1",
                                                  "resetObjects:S0", "resetObjects:S1", "resetDebugController",
                                                  "stopAllSoundEffects", "stopAllPlots"}));
    EXPECT_EQ(world.getCheckpointName(), "S0_a") << "forced back to the first spawn point";
}

TEST_F(GameWorldTest, TheGolemGoesToItsSectionAndTheRenderer)
{
    addSections(2);
    auto* golem = new FakeObject(log, "golem");
    RenderObject* record = golem->withRecord();
    golem->setPosition({20, 0, 0});
    ASSERT_TRUE(world.addIslandObject("golem", golem, 1));
    renderer.update(kDt);
    EXPECT_EQ(renderer.getPosGolem(), Vector3(20, 0, 0)) << "the renderer follows the golem";
    EXPECT_EQ(renderer.getGolemQueue().getPending(), std::vector<RenderObject*>{record});
    EXPECT_EQ(renderer.getEdgeList().getPending(), std::vector<RenderObject*>{record});

    FakeObject stranger(log, "stranger");
    EXPECT_FALSE(world.removeIslandObject(&stranger));
    EXPECT_EQ(renderer.getGolemQueue().getPending(), std::vector<RenderObject*>{record})
        << "a refused removal leaves the renderer alone";

    golem->setPosition({0, 0, 0}); // walked into the first section
    EXPECT_TRUE(world.removeIslandObject(golem));
    EXPECT_TRUE(log.has("deleted:golem"));
    renderer.update(kDt); // follows no golem any more
    EXPECT_TRUE(renderer.getGolemQueue().getPending().empty());
    EXPECT_TRUE(renderer.getEdgeList().getPending().empty());

    FakeObject nowhere(log, "nowhere");
    nowhere.setPosition({500, 0, 0});
    EXPECT_FALSE(world.addIslandObject("nowhere", &nowhere, 1));
    EXPECT_TRUE(renderer.getGolemQueue().getPending().empty());
}

TEST(GameWorldLifetime, TheWorldLeavesTheRendererAndTheBotRegistryClean)
{
    EventLog log;
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    RecordingRender renderer;
    {
        MultiSceneNimbrel world(&renderer);
        world.setParts(std::make_unique<RecordingParts>(log, cache));
        AIManager::getInstance()->setWorld(&world);
        auto girl = std::make_unique<FakeObject>(log, "chica");
        girl->withRecord();
        world.setPlayer(girl.get());
        world.adoptObject(std::move(girl));
        world.init();
        EXPECT_EQ(renderer.getPlayerQueue().getPending().size(), 1u);
        EXPECT_EQ(world.findObject("chica"), world.getPlayer());
        EXPECT_EQ(world.getPlayerObject(), world.getPlayer());
    }
    EXPECT_TRUE(log.has("deleted:chica")) << "the world deletes the girl it adopted";
    EXPECT_TRUE(renderer.getPlayerQueue().getPending().empty());
    EXPECT_EQ(AIManager::getInstance()->getWorld(), nullptr);
    for (RenderObject* sky : renderer.added)
        EXPECT_NE(std::find(renderer.removed.begin(), renderer.removed.end(), sky), renderer.removed.end())
            << "every sky record leaves the renderer";
    // Neither the girl nor the world's flag is touched any more.
    for (int i = 0; i < 3; ++i) {
        renderer.update(kDt);
        renderer.render();
    }
}

} // namespace

TEST_F(GameWorldTest, TheGirlAsksWhetherTheTutorialsRunThroughTheWorld)
{
    const PlayerWorld& girls = world;
    EXPECT_FALSE(girls.isTutorialEnabled());
    parts().tutorials = true;
    EXPECT_TRUE(girls.isTutorialEnabled());
}

TEST_F(GameWorldTest, ALoadThatDoesNotFinishIsListed30sAfterTheLastFileArrived)
{
    platform::FakeClock clock(1000);
    platform::ScopedClock scoped(clock);
    FakeSection* island = addSection("S0", 0);
    island->incPending();
    parts().lastFileArrival = 1000;
    parts().unfinishedFiles = {".\\data\\meshes\\roca.mesh"};
    platform::LogCapture trace;

    world.update(kStep, false); // the watch starts
    clock.advance(MultiSceneNimbrel::kLoadWatchMs - 1);
    world.update(kStep, false);
    EXPECT_FALSE(trace.contains("Loading:"));
    clock.advance(1);
    world.update(kStep, false);
    EXPECT_TRUE(trace.contains("Loading: no finish 30 s after the last file arrived"));
    EXPECT_TRUE(trace.contains("Loading: still waiting for the loads of section S0 (1)"));
    EXPECT_TRUE(trace.contains("Loading: still waiting for the file .\\data\\meshes\\roca.mesh"));
    EXPECT_TRUE(trace.contains("Loading: still waiting for the renderer's uploads"));

    // Once per quiet spell; a file that arrives starts a new one.
    clock.advance(60000);
    world.update(kStep, false);
    EXPECT_EQ(trace.count("Loading: no finish"), 1u);
    parts().lastFileArrival = clock.now();
    world.update(kStep, false);
    clock.advance(MultiSceneNimbrel::kLoadWatchMs);
    world.update(kStep, false);
    EXPECT_EQ(trace.count("Loading: no finish"), 2u);
    EXPECT_FALSE(world.isFinishedLoading());
    island->decPending();
}
