// The shipped demo scripts load cleanly and define every function the game
// raises by name.
#include "FacadeFixture.h"

#include "platform/core/Log.h"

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

    const char* raised[] = {"handlePlayerEvent(NULL,4,false)",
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
                            "onExitdemo_start(\"father\")"};
    for (const char* code : raised) {
        log.clear();
        LogicManager::getInstance().executeScript(code, nullptr);
        EXPECT_FALSE(log.contains("SLB Exception")) << code;
    }
}

} // namespace
