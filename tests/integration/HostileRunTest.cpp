// The real game against hostile surroundings, each case on a fresh copy of
// the game folder, headless: a stderr nobody reads, saves that can not be
// made, configuration files that are no plain readable files, and a start
// from outside the game folder. Every failure says what happened, and the
// exit status tells a failed run from a good one.

#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::GameFolder;
using testsupport::GameOptions;
using testsupport::GameProcess;
using testsupport::readText;

// Runs the game until its configuration is read, lets `during` act on the
// folder, then quits it; the exit status.
int runAndQuit(GameProcess& game, const GameFolder& folder, const std::function<void(const GameFolder&)>& during = {})
{
    if (!game.waitForText(testsupport::kConfigReadLine, 60s)) {
        ADD_FAILURE() << "the game did not start: " << game.stderrText();
        return -1;
    }
    if (during)
        during(folder);
    return game.quit();
}

TEST(HostileRun, ClosedStderrPipeDoesNotKillTheGame)
{
    GameFolder folder;
    GameOptions options;
    options.trace = true; // a line at once, and many after
    options.closedStderrPipe = true;
    GameProcess game(folder, options);
    EXPECT_EQ(game.waitFor(2s), -1) << "the game ended early";
    EXPECT_EQ(game.quit(), 0);
    EXPECT_TRUE(fs::exists(folder.data() / "config_old.xml")); // it saved
}

TEST(HostileRun, FailedSavesSayWhyAndEndWithStatusOne)
{
    struct Case {
        const char* name;
        bool needsPermissions;
        std::function<void(const GameFolder&)> before; // on the folder before the start
        std::function<void(const GameFolder&)> during; // while it runs
        int status;
        const char* message; // on stderr
        bool configChanged;  // the configuration file was rewritten
    };
    const Case cases[] = {
        {"read-only folder",
         true,
         [](const GameFolder& f) {
             fs::permissions(f.data(), fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
         },
         {},
         1,
         "error: Can not save data/config.xml.tmp: Permission denied",
         false},
        {"stale temporary folder",
         false,
         [](const GameFolder& f) { fs::create_directory(f.data() / "config.xml.tmp"); },
         {},
         1,
         "error: Can not save data/config.xml.tmp: Is a directory",
         false},
        {"a folder in the file's place",
         false,
         {},
         [](const GameFolder& f) {
             fs::rename(f.config(), f.data() / "kept.xml");
             fs::create_directory(f.config());
         },
         1,
         "error: Can not save data/config.xml: Is a directory",
         false},
        {"backup can not be written",
         false,
         [](const GameFolder& f) { fs::create_directory(f.data() / "config_old.xml.tmp"); },
         {},
         0,
         "error: Can not save data/config_old.xml.tmp: Is a directory",
         true},
    };
    for (const Case& c : cases) {
        GameFolder folder;
        const std::string original = readText(folder.config());
        GameOptions options;
        options.trace = true;
        if (c.needsPermissions) {
            if (!testsupport::runsUnderPermissions(folder.path()))
                continue;
            options.asNobody = true;
        }
        if (c.before)
            c.before(folder);
        GameProcess game(folder, options);
        EXPECT_EQ(runAndQuit(game, folder, c.during), c.status) << c.name;
        fs::permissions(folder.data(), fs::perms::owner_all, fs::perm_options::add);
        const std::string said = game.stderrText();
        EXPECT_NE(said.find(std::string(c.message) + "\n"), std::string::npos) << c.name << ": " << said;
        const fs::path kept = fs::is_directory(folder.config()) ? folder.data() / "kept.xml" : folder.config();
        if (c.configChanged) {
            EXPECT_NE(readText(kept), original) << c.name; // rewritten in the store's own layout
            EXPECT_NE(readText(kept).find("key=\"width\""), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(readText(kept), original) << c.name; // nothing lost
        }
    }
}

TEST(HostileRun, SaveWritesWhereTheUsersFileIs)
{
    // A symlink to a file elsewhere: the target takes the save, with its own
    // permissions; the link stays; the target's old text is the backup.
    {
        GameFolder folder;
        const std::string original = readText(folder.config());
        fs::create_directory(folder.path() / "settings");
        fs::rename(folder.config(), folder.path() / "settings" / "mine.xml");
        fs::permissions(folder.path() / "settings" / "mine.xml", fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
        fs::create_symlink("../settings/mine.xml", folder.config());
        GameOptions options;
        options.trace = true;
        GameProcess game(folder, options);
        EXPECT_EQ(runAndQuit(game, folder), 0) << game.stderrText();
        EXPECT_TRUE(fs::is_symlink(folder.config()));
        EXPECT_EQ(readText(folder.data() / "config_old.xml"), original);
        EXPECT_NE(readText(folder.path() / "settings" / "mine.xml"), original);
        EXPECT_EQ(fs::status(folder.path() / "settings" / "mine.xml").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    // A read-only file is the user's choice: untouched, one line, status 0.
    {
        GameFolder folder;
        const std::string original = readText(folder.config());
        fs::permissions(folder.config(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace);
        GameOptions options;
        options.trace = true;
        GameProcess game(folder, options);
        EXPECT_EQ(runAndQuit(game, folder), 0);
        EXPECT_NE(game.stderrText().find("The settings were not saved: data/config.xml is read-only\n"),
                  std::string::npos)
            << game.stderrText();
        EXPECT_EQ(readText(folder.config()), original);
        EXPECT_FALSE(fs::exists(folder.data() / "config_old.xml"));
        EXPECT_EQ(fs::status(folder.config()).permissions(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
}

TEST(HostileRun, EveryOpenFailureOfTheConfigurationSaysWhatHappened)
{
    struct Case {
        const char* name;
        bool needsPermissions;
        std::function<void(const GameFolder&)> breakIt;
        const char* message;
        bool outside = false; // started from another folder
    };
    const Case cases[] = {
        {"missing", false, [](const GameFolder& f) { fs::remove(f.config()); },
         "XML File .\\data\\config.xml not found"},
        {"a folder", false,
         [](const GameFolder& f) {
             fs::remove(f.config());
             fs::create_directory(f.config());
         },
         "XML File .\\data\\config.xml can not be read: Is a directory"},
        {"a symlink loop", false,
         [](const GameFolder& f) {
             fs::remove(f.config());
             fs::create_symlink("config.xml", f.config());
         },
         "XML File .\\data\\config.xml can not be read: Too many levels of symbolic links"},
        {"unreadable", true, [](const GameFolder& f) { fs::permissions(f.config(), fs::perms::none); },
         "XML File .\\data\\config.xml can not be read: Permission denied"},
        {"a FIFO", false,
         [](const GameFolder& f) {
             fs::remove(f.config());
             ASSERT_EQ(::mkfifo(f.config().c_str(), 0644), 0);
         },
         "XML File .\\data\\config.xml can not be read: not a regular file"},
        {"started outside the game folder",
         false,
         {},
         "XML File .\\data\\config.xml not found; the game reads its "
         "data from the working directory ",
         true},
    };
    for (const Case& c : cases) {
        GameFolder folder;
        GameOptions options;
        if (c.needsPermissions) {
            if (!testsupport::runsUnderPermissions(folder.path()))
                continue;
            options.asNobody = true;
        }
        if (c.breakIt)
            c.breakIt(folder);
        testsupport::TempFolder elsewhere("nimbrels_elsewhere");
        if (c.outside)
            options.workingDir = elsewhere.path();
        GameProcess game(folder, options);
        EXPECT_EQ(game.waitFor(60s), 1) << c.name; // a FIFO no longer blocks the start
        const std::string said = game.stderrText();
        EXPECT_NE(said.find(c.message), std::string::npos) << c.name << ": " << said;
        if (c.outside) {
            EXPECT_NE(said.find(elsewhere.path().string() + ", which must be its game folder " +
                                fs::canonical(folder.path()).string()),
                      std::string::npos)
                << said;
        }
        EXPECT_FALSE(fs::exists(folder.data() / "config_old.xml")) << c.name;
    }
}

TEST(HostileRun, ConfigurationValuesAreKeptOrRefused)
{
    // A value that is no int: stopped, named, file untouched.
    {
        GameFolder folder;
        std::string text = readText(folder.config());
        const std::string good = "key=\"width\" value=\"1280\"";
        ASSERT_NE(text.find(good), std::string::npos);
        text.replace(text.find(good), good.size(), "key=\"width\" value=\"abc\"");
        testsupport::writeText(folder.config(), text);
        GameProcess game(folder);
        EXPECT_EQ(game.waitFor(60s), 1);
        EXPECT_NE(game.stderrText().find("data/config.xml: section \"system\" key \"width\" (int) at line 3: \"abc\" "
                                         "is not an int"),
                  std::string::npos)
            << game.stderrText();
        EXPECT_EQ(readText(folder.config()), text);
        EXPECT_FALSE(fs::exists(folder.data() / "config_old.xml"));
    }
    // A comment the save would drop: said at start-up with its line.
    {
        GameFolder folder;
        std::string text = readText(folder.config());
        text.insert(text.find('\n') + 1, "<!-- my own notes -->\n");
        testsupport::writeText(folder.config(), text);
        GameOptions options;
        options.trace = true;
        GameProcess game(folder, options);
        EXPECT_EQ(runAndQuit(game, folder), 0);
        EXPECT_NE(game.stderrText().find("data/config.xml: the next save drops what the game does not keep: a "
                                         "comment (line 2)\n"),
                  std::string::npos)
            << game.stderrText();
    }
}

// `while true do end` in a level script at load: one SIGINT interrupts it,
// and the game quits in order, saving its configuration.
TEST(HostileRun, RunawayLevelScriptEndsOnOneQuitSignal)
{
    GameFolder folder;
    testsupport::writeText(folder.data() / "scripts" / "zz_runaway.lua",
                           "SLB.LogicManager.getInstance():print('spinning now')\nwhile true do end\n");
    GameOptions options;
    options.trace = true;
    GameProcess game(folder, options);
    ASSERT_TRUE(game.waitForText("spinning now", 60s)) << game.stderrText();
    EXPECT_EQ(game.waitFor(300ms), -1); // it spins
    game.signal(SIGINT);
    EXPECT_EQ(game.waitFor(60s), 0);
    EXPECT_NE(game.stderrText().find("Script error in data/scripts/zz_runaway.lua:2: interrupted\n"), std::string::npos)
        << game.stderrText();
    EXPECT_TRUE(fs::exists(folder.data() / "config_old.xml")); // saved
}

// Script errors reach stderr without the trace, naming file and line; a
// missing scripts folder is said too.
TEST(HostileRun, ScriptProblemsAreSaidWithoutTheTrace)
{
    struct Case {
        const char* name;
        std::function<void(const GameFolder&)> breakIt;
        const char* said;
    };
    const Case cases[] = {
        {"error in a level script",
         [](const GameFolder& f) {
             testsupport::writeText(f.data() / "scripts" / "broken.lua", "local a = 1\nnoSuchFunction(a)\n");
         },
         "Script error in data/scripts/broken.lua:2: attempt to call global 'noSuchFunction' (a nil value)\n"},
        {"no scripts folder", [](const GameFolder& f) { fs::remove_all(f.data() / "scripts"); },
         "The scripts folder data/scripts/ can not be read: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        GameFolder folder;
        c.breakIt(folder);
        GameProcess game(folder);
        EXPECT_TRUE(game.waitForText(c.said, 60s)) << c.name << ": " << game.stderrText();
        EXPECT_EQ(game.quit(), 0) << c.name;
    }
}

} // namespace
