#include "engine/app/Startup.h"

#include "engine/config/ConfigValues.h"
#include "engine/loading/ThreadsManager.h"
#include "platform/core/MessageSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A game folder holding only the demo configuration.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("nimbrels_startup_" + std::to_string(::getpid()) + "_"
                                            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        fs::copy_file(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "config.xml", dir_ / "data" / "config.xml");
        fs::current_path(dir_);
        original_ = readText("data/config.xml");
    }
    void TearDown() override
    {
        fs::current_path(old_);
        fs::remove_all(dir_);
        ConfigValues::getInstance().clear();
    }

    fs::path old_, dir_;
    std::string original_;
};

TEST_F(StartupTest, AnyMonitorCountButOneRefusesBeforeAnythingStarts)
{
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
    bool counted = false;
    hooks.countMonitors = [&] {
        counted = true;
        return 1;
    };
    EXPECT_EQ(runGame(hooks), 1);
    EXPECT_FALSE(counted);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].text.find("config.xml"), std::string::npos);
    EXPECT_FALSE(fs::exists("data/config.xml"));
}

} // namespace
