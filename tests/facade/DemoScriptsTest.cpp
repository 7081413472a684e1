// The shipped demo scripts load cleanly and define every function the game
// raises by name.
#include "FacadeFixture.h"

#include "platform/core/Log.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

using DemoScriptsTest = FacadeTest;

TEST_F(DemoScriptsTest, LoadCleanlyAndDefineTheRaisedFunctions)
{
    platform::LogCapture log;
    ScriptingManager& host = ScriptingManager::getInstance();
    host.release();
    ASSERT_TRUE(host.init(std::string(NIMBRELS_SOURCE_DIR) + "/data/scripts/"));
    EXPECT_FALSE(log.contains("SLB Exception")) << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_FALSE(log.contains("[SLB]"));

    const char* raised[] = {
        "handlePlayerEvent(NULL,4,false)",
        "afterDeath();",
        "activeCamera(\"controler_camera_orbit\")",
        "showIntro()",
        "handleTutorial(\"glide\");",
        "deActivateTravel()",
        "activateWaypoint0();",
        "activateWaypoint3();",
        "OnAirshockAltar(\"altar_1\")",
        "onResetNimbrels_J_PuenteYEntradaTorre()",
        "onEnterdemo_start(\"father\")",
        "onExitdemo_start(\"father\")",
        "onDisableNimbrels_D_asteroidesBalistas_camIntro(\"Nimbrels_D_asteroidesBalistas_camIntro\")",
        "onExitNimbrels_D_asteroidesBalistas_camIntro()"};
    for (const char* code : raised) {
        log.clear();
        LogicManager::getInstance().executeScript(code, nullptr);
        EXPECT_FALSE(log.contains("SLB Exception")) << code;
    }
}

// Every trigger the start island reads has both of its functions in the
// shipped scripts (a missing one would only show when the girl walks in).
TEST_F(DemoScriptsTest, EveryTriggerOfTheStartIslandHasBothFunctions)
{
    ScriptingManager& host = ScriptingManager::getInstance();
    host.release();
    ASSERT_TRUE(host.init(std::string(NIMBRELS_SOURCE_DIR) + "/data/scripts/"));
    std::ifstream level(std::string(NIMBRELS_SOURCE_DIR) + "/data/levels/Nimbrels_D_asteroidesBalistas.xml");
    ASSERT_TRUE(level.good());
    const std::string text((std::istreambuf_iterator<char>(level)), std::istreambuf_iterator<char>());
    const std::regex trigger("objType=\"trigger\" name=\"([^\"]+)\"");
    int triggers = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), trigger), end; it != end; ++it) {
        const std::string name = (*it)[1];
        ++triggers;
        platform::LogCapture log;
        LogicManager::getInstance().executeScript(
            "assert(type(onEnter" + name + ") == 'function' and type(onExit" + name + ") == 'function')", nullptr);
        EXPECT_TRUE(log.lines().empty()) << name << ": " << (log.lines().empty() ? "" : log.lines().front());
    }
    // The island grows; the pattern must at least find the volumes the
    // route relies on (the checkpoint, the alive and the warning zone).
    EXPECT_GE(triggers, 9);
    for (const char* needed : {"tCheckpointD01", "tVivaD", "tAvisoD"})
        EXPECT_NE(text.find(std::string("name=\"") + needed + "\""), std::string::npos) << needed;
}

} // namespace
