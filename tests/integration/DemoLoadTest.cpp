// The real game in a fresh copy of its folder loads the demo data to a
// finished world within a time budget, runs, and quits on SIGINT with its
// configuration saved; no load failed on the way.

#include "engine/config/ConfigValues.h"
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using testsupport::GameFolder;
using testsupport::GameOptions;
using testsupport::GameProcess;

// Completing at most two loads a step, the demo's loads take tens of seconds
// (more under the sanitizers and a busy machine).
constexpr auto kLoadBudget = std::chrono::seconds(150);
constexpr const char* kFinishedLine = "MultiSceneNimbrel: finished loading";

TEST(DemoLoad, TheDemoLoadsToARunningWorldAndQuitsInOrder)
{
    GameFolder folder;
    GameOptions options;
    options.trace = true;
    GameProcess game(folder, options);
    ASSERT_TRUE(game.waitForText(kFinishedLine, kLoadBudget)) << game.stderrText();
    // It keeps running on the loaded world.
    EXPECT_EQ(game.waitFor(std::chrono::milliseconds(500)), -1);
    ASSERT_EQ(game.quit(), 0) << game.stderrText();

    const std::string err = game.stderrText();
    EXPECT_EQ(err.find("Error loading"), std::string::npos) << err;
    EXPECT_EQ(err.find("Data file"), std::string::npos) << "a data file of the sequence did not read:\n" << err;
    EXPECT_EQ(err.find("The level has no girl"), std::string::npos) << err;
    // Her set-up found every animation, template, camera and her own current.
    EXPECT_EQ(err.find("The girl cannot play"), std::string::npos) << err;
    // None of the data faults the readers can see: a missing file an object,
    // material, effect, menu or particle type names, a technique without its
    // "USE_" entry, a template of the wrong kind, a golem outside its island.
    for (const char* report : {"which is missing", "has no useMap", "kind its name chooses", "its name chooses no kind",
                               "not inside its section's box", "not in the extra-texture list"})
        EXPECT_EQ(err.find(report), std::string::npos) << report << ":\n" << err;
    // The map's sections were read: the world holds more than none.
    EXPECT_EQ(err.find("finished loading (0 sections)"), std::string::npos) << err;
    EXPECT_NE(err.find("main loop: "), std::string::npos);

    ConfigValues saved;
    std::string error;
    EXPECT_TRUE(saved.load(folder.config().string(), &error)) << error;
    EXPECT_TRUE(std::filesystem::exists(folder.data() / "config_old.xml")) << "the configuration was saved at exit";
}

} // namespace
