// The golem island's script: every trigger its level file reads has both of
// its functions, the altar's functions and its camera's pair are defined,
// and the altar's reset puts the island's scene back.
#include "FacadeFixture.h"

#include "platform/core/Log.h"

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

class ScriptsLoaded : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        ScriptingManager& host = ScriptingManager::getInstance();
        host.release();
        ASSERT_TRUE(host.init(std::string(NIMBRELS_SOURCE_DIR) + "/data/scripts/"));
    }
    // Runs `code`; the error line it raised, or "".
    static std::string failureOf(const std::string& code)
    {
        platform::LogCapture log;
        LogicManager::getInstance().executeScript(code, nullptr);
        return log.contains("SLB Exception") ? log.lines().back() : "";
    }
};

TEST_F(ScriptsLoaded, EveryTriggerOfTheGolemIslandHasBothFunctions)
{
    std::ifstream level(std::string(NIMBRELS_SOURCE_DIR) + "/data/levels/Nimbrels_I_islaPinguino.xml");
    ASSERT_TRUE(level.good());
    const std::string text((std::istreambuf_iterator<char>(level)), std::istreambuf_iterator<char>());
    const std::regex trigger("objType=\"trigger\" name=\"([^\"]+)\"");
    int triggers = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), trigger), end; it != end; ++it, ++triggers) {
        const std::string name = (*it)[1];
        EXPECT_EQ(
            failureOf("assert(type(onEnter" + name + ") == 'function' and type(onExit" + name + ") == 'function')"), "")
            << name;
    }
    EXPECT_EQ(triggers, 5); // checkpoint, alive, warning, the altar's strike zone, the cannon's view
}

TEST_F(ScriptsLoaded, TheAltarAndItsCameraHaveTheirFunctionsAndTheStrikeIsNoLongerShared)
{
    for (const char* function :
         {"OnAirshockAltar", "despertarGolem", "deActivate_altar01", "onExitNimbrels_I_islaPinguino_altar01Camera",
          "onDisableNimbrels_I_islaPinguino_altar01Camera"})
        EXPECT_EQ(failureOf(std::string("assert(type(") + function + ") == 'function')"), "") << function;
    // The altar's functions run without the world: the names find nothing.
    for (const char* code :
         {"OnAirshockAltar(\"Nimbrels_I_islaPinguino_altar01\")", "despertarGolem()", "deActivate_altar01()",
          "onExitNimbrels_I_islaPinguino_altar01Camera()", "onDisableNimbrels_I_islaPinguino_altar01Camera(\"x\")"})
        EXPECT_EQ(failureOf(code), "") << code;
    std::ifstream core(std::string(NIMBRELS_SOURCE_DIR) + "/data/scripts/core.lua");
    const std::string text((std::istreambuf_iterator<char>(core)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("function OnAirshockAltar"), std::string::npos) << "the island's script defines it";
}

TEST_F(ScriptsLoaded, AStruckAltarWaitsForItsResetBeforeItCountsAgain)
{
    const char* struck = "struck = tostring(altarsStruck['Nimbrels_I_islaPinguino_altar01'])";
    run("OnAirshockAltar('Nimbrels_I_islaPinguino_altar01')");
    run(struck);
    EXPECT_EQ(global("struck"), "true");
    run("deActivate_altar01()");
    run(struck);
    EXPECT_EQ(global("struck"), "nil");
}

} // namespace
