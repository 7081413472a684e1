// Runs the real game executable headless in a copy of the game folder and
// checks that it starts, runs, ends cleanly on SIGINT and saves its
// configuration.

#include "engine/config/ConfigValues.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using testsupport::readText;

class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(NIMBRELS_GAME_DIR, dir_, fs::copy_options::recursive);
        // The game as shipped: the source's settings, not a developer's saved ones.
        fs::copy_file(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "config.xml", dir_ / "data" / "config.xml",
                      fs::copy_options::overwrite_existing);
        fs::remove(dir_ / "data" / "config_old.xml");
    }

    // Starts the game; returns its pid. A null driver leaves SDL to pick
    // one; `stderrFile` (when given) receives the game's stderr.
    pid_t start(const char* videoDriver = "offscreen", const char* stderrFile = nullptr)
    {
        pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir_.c_str()) != 0)
                ::_exit(127);
            if (stderrFile && !::freopen(stderrFile, "w", stderr))
                ::_exit(127);
            if (videoDriver)
                ::setenv("SDL_VIDEODRIVER", videoDriver, 1);
            else
                ::unsetenv("SDL_VIDEODRIVER");
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::execl("./nimbrels", "nimbrels", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }

    // Waits up to `limit` for the process; -1 when it is still running.
    static int waitFor(pid_t pid, std::chrono::seconds limit)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    // Runs the game for two seconds, sends it the quit signals `signals` with
    // `gap` between them, and checks an orderly end: status 0, the previous
    // file kept as the backup byte for byte, the new one holding the same
    // values.
    void runUntilSignalled(std::initializer_list<int> signals, std::chrono::milliseconds gap)
    {
        fs::remove(dir_ / "data" / "config_old.xml");
        const std::string original = readText(dir_ / "data" / "config.xml");
        ASSERT_FALSE(original.empty());

        pid_t pid = start();
        ASSERT_GT(pid, 0);
        // Still running after two seconds: it neither refused to start nor crashed.
        EXPECT_EQ(waitFor(pid, std::chrono::seconds(2)), -1);
        bool first = true;
        for (int sig : signals) {
            if (!first)
                std::this_thread::sleep_for(gap);
            first = false;
            ::kill(pid, sig);
        }
        int status = waitFor(pid, std::chrono::seconds(60));
        if (status == -1) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ASSERT_EQ(status, 0);

        ASSERT_TRUE(fs::exists(dir_ / "data" / "config_old.xml"));
        EXPECT_EQ(readText(dir_ / "data" / "config_old.xml"), original);

        ConfigValues before, after;
        std::string error;
        ASSERT_TRUE(before.load((dir_ / "data" / "config_old.xml").string(), &error)) << error;
        ASSERT_TRUE(after.load((dir_ / "data" / "config.xml").string(), &error)) << error;
        EXPECT_EQ(after.toXml(), before.toXml());
        EXPECT_GT(after.valueCount(), 0u);
    }

    testsupport::TempFolder folder_{"nimbrels_run"};
    const fs::path& dir_ = folder_.path();
};

TEST_F(HeadlessRun, RunsUntilSigintAndSavesItsConfiguration)
{
    runUntilSignalled({SIGINT}, std::chrono::milliseconds(0));
}

// `timeout`, shells and service managers signal the process and its group
// at once: the repeat is the same request, not a kill.
TEST_F(HeadlessRun, TwoQuitSignalsAMillisecondApartStillSave)
{
    runUntilSignalled({SIGINT, SIGINT}, std::chrono::milliseconds(1));
}

TEST_F(HeadlessRun, RefusesToStartWithoutExactlyOneMonitor)
{
    // The dummy video driver reports no usable display for a GL window, and a
    // driver that does not exist reports none at all.
    const std::string original = readText(dir_ / "data" / "config.xml");
    pid_t pid = start("no_such_driver");
    int status = waitFor(pid, std::chrono::seconds(60));
    if (status == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(dir_ / "data" / "config_old.xml"));
    EXPECT_EQ(readText(dir_ / "data" / "config.xml"), original);
}

TEST_F(HeadlessRun, MissingConfigurationStopsWithStatusOne)
{
    fs::remove(dir_ / "data" / "config.xml");
    pid_t pid = start();
    int status = waitFor(pid, std::chrono::seconds(60));
    if (status == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(dir_ / "data" / "config.xml"));
}

// A display without GL (SDL's dummy driver) stops the game in order before
// anything loads: its message, status 1, nothing saved.
TEST_F(HeadlessRun, DeviceFailureStopsWithItsMessage)
{
    const std::string original = readText(dir_ / "data" / "config.xml");
    const std::string err = (dir_ / "stderr.txt").string();
    pid_t pid = start("dummy", err.c_str());
    int status = waitFor(pid, std::chrono::seconds(60));
    if (status == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(status, 1);
    EXPECT_NE(readText(err).find("error: Could not create the graphics device: "), std::string::npos) << readText(err);
    EXPECT_FALSE(fs::exists(dir_ / "data" / "config_old.xml"));
    EXPECT_EQ(readText(dir_ / "data" / "config.xml"), original);
}

// Both headless and on a desktop (whose box can not open here), a key the
// game reads but the file lacks stops it with status 1 and one stderr line
// naming file, section, key and type; the file stays as it was.
TEST_F(HeadlessRun, MissingKeyStopsWithItsLineAndLeavesTheFileAlone)
{
    std::string text = readText(dir_ / "data" / "config.xml");
    const std::string line = "<att type=\"float\" key=\"groundAcceleration\" value=\"20.0\" />";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    text.erase(at, line.size());
    testsupport::writeText((dir_ / "data" / "config.xml").string(), text);
    const std::string expected = "data/config.xml: section \"player\" has no float key \"groundAcceleration\"";

    struct Run {
        const char* videoDriver;
        const char* display;
    } runs[] = {{"offscreen", nullptr}, {nullptr, ":97"}};
    for (const Run& run : runs) {
        const std::string err = (dir_ / "stderr.txt").string();
        if (run.display)
            ::setenv("DISPLAY", run.display, 1);
        pid_t pid = start(run.videoDriver, err.c_str());
        ::unsetenv("DISPLAY");
        int status = waitFor(pid, std::chrono::seconds(60));
        if (status == -1) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        const char* name = run.display ? "desktop" : "headless";
        EXPECT_EQ(status, 1) << name;
        // Headless, the message sink's line ("error: ...") is the one line;
        // a desktop prints the bare line whatever becomes of the box.
        const std::string said = "\n" + readText(err);
        const std::string wanted = (run.display ? "\n" : "\nerror: ") + expected + "\n";
        EXPECT_NE(said.find(wanted), std::string::npos) << name << ": " << said;
        EXPECT_EQ(readText(dir_ / "data" / "config.xml"), text) << name;
        EXPECT_FALSE(fs::exists(dir_ / "data" / "config_old.xml")) << name;
    }
}

} // namespace
