// The demo level loaded into a game world with the game's own parts and the
// renderer's stand-in: it finishes loading once, switching on what waits for
// it (physics, input, the girl's controller for the scripts, the delayed
// commands), keeps the current section with the camera and starts anew.

#include "DemoWorldFixture.h"

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

using namespace demoworld;

using DemoWorldTest = DemoWorldFixture;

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

// Each section's warning zone (tAviso<X>) covers the safe area inside its
// alive zone (tViva<X>): the warning shows once she has left every warning
// zone, so the sections the route crosses each need one, and a warning zone
// poking out of its alive zone would leave her unwarned where she dies.
TEST(DemoWarningZones, EachSectionOnTheRouteHasAWarningZoneInsideItsAliveZone)
{
    struct Box {
        float lo[3], hi[3];
    };
    const std::regex trigger("objType=\"trigger\" name=\"t(Aviso|Viva)([A-Z])\" mtx=\"([^\"]+)\" aabb=\"([^\"]+)\"");
    for (const char* section : {"Nimbrels_D_asteroidesBalistas", "Nimbrels_I_islaPinguino",
                                "Nimbrels_J_PuenteYEntradaTorre", "Nimbrels_K_torre"}) {
        std::ifstream level(std::string(NIMBRELS_GAME_DIR) + "/data/levels/" + section + ".xml");
        ASSERT_TRUE(level) << section;
        const std::string text((std::istreambuf_iterator<char>(level)), std::istreambuf_iterator<char>());
        std::map<std::string, Box> zones; // "Aviso" or "Viva", in section space
        for (std::sregex_iterator it(text.begin(), text.end(), trigger), end; it != end; ++it) {
            std::istringstream mtx((*it)[3].str()), aabb((*it)[4].str());
            float m[12] = {}, b[6] = {};
            for (float& v : m)
                mtx >> v;
            for (float& v : b)
                aabb >> v;
            ASSERT_TRUE(mtx && aabb) << section << " t" << (*it)[1] << (*it)[2];
            Box box;
            for (int a = 0; a < 3; ++a) {
                box.lo[a] = b[a] + m[9 + a];
                box.hi[a] = b[3 + a] + m[9 + a];
            }
            zones[(*it)[1].str()] = box;
        }
        ASSERT_EQ(zones.count("Viva"), 1u) << section << ": no alive zone";
        ASSERT_EQ(zones.count("Aviso"), 1u) << section << ": no warning zone";
        const Box& alive = zones["Viva"];
        const Box& warning = zones["Aviso"];
        for (int a = 0; a < 3; ++a) {
            EXPECT_GT(warning.lo[a], alive.lo[a]) << section << ", axis " << a;
            EXPECT_LT(warning.hi[a], alive.hi[a]) << section << ", axis " << a;
        }
    }
}

} // namespace
