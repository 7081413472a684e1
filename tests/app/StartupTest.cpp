/*
 * Calls the real start-up in a temporary game folder and checks two ways in which it refuses: a
 * monitor count other than one and a missing configuration. A refusal returns 1 and shows exactly
 * one message, which a capture object collects. The hooks replace the monitor count, and the files
 * on disk show whether anything was written.
 */
#include "app/Startup.h"

#include "engine/config/ConfigValues.h"
#include "engine/loading/ThreadsManager.h"
#include "platform/core/MessageSink.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

using testsupport::readText;

// A game folder holding only the demo configuration.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories("data");
        fs::copy_file(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "config.xml", "data/config.xml");
        // Kept so that a test can show that a refused start leaves the configuration unchanged.
        original_ = readText("data/config.xml");
    }
    void TearDown() override { ConfigValues::getInstance().clear(); }

    testsupport::TempFolder folder_{"nimbrels_startup", true};
    std::string original_;
};

TEST_F(StartupTest, AnyMonitorCountButOneRefusesBeforeAnythingStarts)
{
    // Zero and a negative count are refused too, with the same message, so the condition is "not
    // one" and not "more than one".
    for (int monitors : {0, 2, -1}) {
        platform::MessageCapture messages;
        StartupHooks hooks;
        hooks.countMonitors = [monitors] { return monitors; };
        EXPECT_EQ(runGame(hooks), 1) << monitors;
        ASSERT_EQ(messages.messages().size(), 1u) << monitors;
        EXPECT_EQ(messages.messages()[0].text, "Dual monitor is not supported");
        EXPECT_EQ(messages.messages()[0].caption, "error");
        EXPECT_FALSE(ThreadsManager::getInstance().isRunning()) << monitors;
        EXPECT_FALSE(fs::exists("data/config_old.xml")) << monitors;
        EXPECT_EQ(readText("data/config.xml"), original_) << monitors;
    }
}

TEST_F(StartupTest, ConfigurationErrorRefusesWithItsMessage)
{
    fs::remove("data/config.xml");
    platform::MessageCapture messages;
    StartupHooks hooks;
    // Staying false proves that the configuration is read before the monitors are counted.
    bool counted = false;
    hooks.countMonitors = [&] {
        counted = true;
        return 1;
    };
    EXPECT_EQ(runGame(hooks), 1);
    EXPECT_FALSE(counted);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].text.find("config.xml"), std::string::npos);
    // The refusal does not write a new configuration in place of the missing one.
    EXPECT_FALSE(fs::exists("data/config.xml"));
}

} // namespace
