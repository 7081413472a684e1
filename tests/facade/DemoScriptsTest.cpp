// The shipped demo scripts load cleanly and define every function the game
// raises by name.
#include "FacadeFixture.h"

#include "platform/core/Log.h"

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <regex>
#include <string>

namespace {

using DemoScriptsTest = FacadeTest;

// Loads the shipped scripts into a fresh Lua state and checks them from three sides. The first
// test runs the code strings the game raises, the second takes the trigger names from the level
// file and asks Lua for their functions, and the third swaps the global lm for a recorder and
// compares the calls made. Script errors don't reach C++ as exceptions here; they are found by
// reading the captured log. Each test must release the host and init it again, because the fixture
// starts it on an empty folder.
TEST_F(DemoScriptsTest, LoadCleanlyAndDefineTheRaisedFunctions)
{
    platform::LogCapture log;
    ScriptingManager& host = ScriptingManager::getInstance();
    host.release();
    ASSERT_TRUE(host.init(std::string(NIMBRELS_SOURCE_DIR) + "/data/scripts/"));
    EXPECT_FALSE(log.contains("SLB Exception")) << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_FALSE(log.contains("[SLB]"));

    // Written as the game writes them, some with a closing semicolon and one with NULL, which Lua
    // reads as an ordinary global name.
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
        // Empties the log before each string, so an error is reported against the code that raised
        // it and not against a later one.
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
    // Kept in a named string because the regex iterators point into it for the whole loop.
    const std::string text((std::istreambuf_iterator<char>(level)), std::istreambuf_iterator<char>());
    // Matches only when objType and name stand next to each other in this order, with one space
    // between. An element written another way is not counted, which is why the total is checked
    // after the loop.
    const std::regex trigger("objType=\"trigger\" name=\"([^\"]+)\"");
    int triggers = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), trigger), end; it != end; ++it) {
        const std::string name = (*it)[1];
        ++triggers;
        // A new capture for each trigger: a passing assert logs nothing, so one line is enough to
        // fail that trigger.
        platform::LogCapture log;
        // The function names are the edge plus the trigger's name as it stands: tVivaD needs
        // onEntertVivaD and onExittVivaD. The assert only looks at their types and does not call
        // them.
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

// The shared functions the game raises make the calls the level needs, in
// their order: each is run against a stand-in facade that records every call.
TEST_F(DemoScriptsTest, TheSharedFunctionsMakeTheirCallsInOrder)
{
    ScriptingManager& host = ScriptingManager::getInstance();
    host.release();
    ASSERT_TRUE(host.init(std::string(NIMBRELS_SOURCE_DIR) + "/data/scripts/"));
    // Must run after init, so that this lm replaces the one the scripts would use. Looking up any
    // method on the empty table goes to __index, which returns a function that notes the method's
    // name and arguments. Strings are quoted to tell "nil" from nil, and select('#') keeps nil
    // arguments that a plain table length could lose. The recorder looks up the global calls each
    // time it runs, so callsOf can start a new list by assigning a new table.
    run(R"(
        calls = {}
        local function text(v) return type(v) == 'string' and ('"' .. v .. '"') or tostring(v) end
        lm = setmetatable({}, {__index = function(_, method)
          return function(self, ...)
            local args = {}
            for i = 1, select('#', ...) do args[#args + 1] = text((select(i, ...))) end
            calls[#calls + 1] = method .. '(' .. table.concat(args, ', ') .. ')'
          end
        end})
        function callsOf(code)
          calls = {}
          load(code)()
          return table.concat(calls, '\n')
        end)");
    // The long brackets let the code hold both kinds of quotes without escapes, but it must not
    // contain two closing square brackets in a row. Nothing is returned by a recorded call, so a
    // script under test gets no value back from lm.
    const auto callsOf = [](const std::string& code) {
        run("recorded = callsOf([[" + code + "]])");
        return global("recorded");
    };
    // Joins with newlines as table.concat does in callsOf, so the two texts compare whole: a
    // missing, extra or swapped call fails. An empty list gives an empty string.
    const auto lines = [](std::initializer_list<std::string> calls) {
        std::string joined;
        for (const std::string& call : calls)
            joined += (joined.empty() ? "" : "\n") + call;
        return joined;
    };
    // D ends in an underscore and J does not: J is used alone as a scene name and gets its
    // underscore where an object's name follows.
    const std::string D = "Nimbrels_D_asteroidesBalistas_";
    const std::string J = "Nimbrels_J_PuenteYEntradaTorre";
    const std::string intro = "\"" + D + "camIntro\"";
    EXPECT_EQ(callsOf("showIntro()"), lines({
                                          "print(\"showIntro\")",
                                          "setMenuMode(false)",
                                          "enableScenePhysics(\"" + J + "\", true)",
                                          "enableScenePhysics(\"Nimbrels_K_torre\", true)",
                                          "activateSound3D()",
                                          "activateWorldObjectByName(\"" + D + "corriente01\")",
                                          "activateWorldObjectByName(\"" + J + "_CorrientePuente\")",
                                          "activateWorldObjectByName(\"" + J + "_CorrienteLateralPuente\")",
                                          "activateWorldObjectByName(\"Nimbrels_K_torre_corrienteTorre\")",
                                          "setPlayerActive(false)",
                                          "setCinematicActive(true)",
                                          "setActiveCamera(" + intro + ", true)",
                                          "showPlot(\"monologoIntro\")",
                                          "executePlayerAnimation(\"chicaIntro\", false, false)",
                                      }));
    // The cameras are switched on only after the intro's has been switched off, and the player is
    // given back after them.
    EXPECT_EQ(callsOf("onExit" + D + "camIntro()"), lines({
                                                        "setActiveCamera(" + intro + ", false)",
                                                        "setCinematicActive(false)",
                                                        "forceCameraPosition(\"controler_camera_orbit\")",
                                                        "setMenuMode(false)",
                                                        "setActiveCamera(\"" + D + "camZona01\", true)",
                                                        "setActiveCamera(\"" + D + "camZonaObjetivo01\", true)",
                                                        // added to the list by the island's own script
                                                        "setActiveCamera(\"" + D + "camFija01\", true)",
                                                        "setPlayerActive(true)",
                                                        "print(\"intro: done\")",
                                                        "print(\"checkpoint chica\")",
                                                    }));
    // Disabling the camera only ends the cinematic state; the camera changes and the player's
    // return belong to the exit function above.
    EXPECT_EQ(callsOf("onDisable" + D + "camIntro(" + intro + ")"), "setCinematicActive(false)");
    EXPECT_EQ(callsOf("afterDeath();"),
              lines({"handlePlayerEvent(nil, 3, true)", "removeFade()", "setPlayerActive(true)"}));
    EXPECT_EQ(callsOf("activeCamera(\"controler_camera_orbit\")"),
              lines({"setActiveCamera(\"controler_camera_orbit\", true)",
                     "forceCameraPosition(\"controler_camera_orbit\")"}));
    // The glide lesson: shown by its trigger, ended a few seconds into the
    // first glide (a lesson left pushed stays on the screen for good), and
    // not shown again by the trigger or by a later glide.
    EXPECT_EQ(callsOf("showTutorial(\"glide\")"), "pushTutorial(\"glide\")");
    // The Lua state is kept from one callsOf to the next, so the order of these checks matters:
    // the lesson is already up and a second push must not happen.
    EXPECT_EQ(callsOf("showTutorial(\"glide\")"), "");
    // The recorder only notes the delayed command and never runs it, so the next check calls
    // endTutorial by hand.
    EXPECT_EQ(callsOf("handleTutorial(\"glide\");"), "delayCommand(\"tutorial\", \"endTutorial('glide')\", 4000, nil)");
    EXPECT_EQ(callsOf("endTutorial('glide')"), "popTutorial()");
    // A second end must not pop again, since it would take away something other than this lesson.
    EXPECT_EQ(callsOf("endTutorial('glide')"), "");
    EXPECT_EQ(callsOf("handleTutorial(\"glide\");"), "");
    EXPECT_EQ(callsOf("showTutorial(\"glide\")"), "");
    // A glide without the trigger before it shows the lesson itself.
    run("tutorialsLearnt = {}");
    // Emptying tutorialsLearnt above makes the lesson new again. Without that, this glide would
    // record nothing, as the one before it did.
    EXPECT_EQ(callsOf("handleTutorial(\"glide\");"),
              lines({"pushTutorial(\"glide\")", "delayCommand(\"tutorial\", \"endTutorial('glide')\", 4000, nil)"}));
    // NULL is not defined in Lua, so it arrives as nil.
    EXPECT_EQ(callsOf("handlePlayerEvent(NULL,4,false)"), "handlePlayerEvent(nil, 4, false)");
    EXPECT_EQ(callsOf("deActivateTravel()"), lines({"print(\"deActivateTravel\")", "clearTrack(\"golem\")"}));
    EXPECT_EQ(callsOf("activateWaypoint15();"), "print(\"activateWaypoint15\")");
}

} // namespace
