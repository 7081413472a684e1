/*
 * Pins down the behaviour of the platform layer: path conversion, file reading and replacing,
 * folder listing, logging, time and message boxes. The file tests share a fixture that prepares a
 * data folder and restores its permissions afterwards, and they pass backslash paths to the
 * functions under test while checking the results on disk. The log, clock and message tests swap
 * in a capture or fake object whose scope bounds the substitution.
 */
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories("data/scripts"); }
    void TearDown() override
    {
        std::error_code ec;
        // Undoes the read-only state one test sets, before the folder member is destroyed; files
        // in a folder without write permission could not be deleted. The error_code form keeps a
        // failure here from throwing.
        fs::permissions("data", fs::perms::owner_all, ec);
    }
    static void write(const std::string& path, const std::string& text) { testsupport::writeText(path, text); }

    // The qualified name is needed because inside this class plain TempFolder means the fixture
    // itself.
    testsupport::TempFolder folder_{"nimbrels_core", true};
};

TEST(FilePaths, ConversionTable)
{
    // A leading "./" or ".\" is dropped and backslashes become slashes, while spaces and the empty
    // string pass through unchanged.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {".\\data\\config.xml", "data/config.xml"},
        {"data\\config_old.xml", "data/config_old.xml"},
        {"./data/x.lua", "data/x.lua"},
        {".\\data\\materials\\additional textures\\extraTextures.xml",
         "data/materials/additional textures/extraTextures.xml"},
        {"plain.txt", "plain.txt"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::nativePath(c.in), c.out) << c.in;
    // Both kinds of separator end the folder part.
    EXPECT_EQ(platform::fileNameOf(".\\data\\sounds\\x.ogg"), "x.ogg");
    EXPECT_EQ(platform::fileNameOf("data/anims/a.csf"), "a.csf");
    // The cut is made at the last separator of either kind, and what stands before it is returned
    // unconverted, backslash included.
    EXPECT_EQ(platform::folderOf("data\\x/y.xml"), "data\\x");
    EXPECT_EQ(platform::folderOf("y.xml"), "");
}

TEST_F(TempFolder, ReadsWholeFilesAndReportsMissingOnes)
{
    // The length is given explicitly because a bare literal would end at the zero byte; the read
    // has to return all 5 bytes.
    write("data/a.txt", std::string("ab\0cd", 5));
    std::vector<char> bytes;
    ASSERT_TRUE(platform::readWholeFile(".\\data\\a.txt", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("ab\0cd", 5));
    std::string error;
    EXPECT_FALSE(platform::readWholeFile(".\\data\\missing.txt", bytes, &error));
    // The message quotes the path as the caller wrote it, not the converted one.
    EXPECT_NE(error.find(".\\data\\missing.txt"), std::string::npos);
}

// A data path that names a folder (an empty file name behind a folder, say)
// fails like a missing file instead of reading a folder's bogus size.
TEST_F(TempFolder, AFolderIsNotAFile)
{
    std::vector<char> bytes;
    std::string error;
    EXPECT_FALSE(platform::readWholeFile(".\\data\\scripts\\", bytes, &error));
    EXPECT_NE(error.find("scripts"), std::string::npos);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(platform::readWholeFile("data\\scripts", bytes));
    // On Linux fopen can open a folder for reading, so a null result here needs a check of its own
    // inside openFile.
    EXPECT_EQ(platform::openFile(".\\data\\scripts", "rb"), nullptr);
    // Read straight after the failing call, since later library calls may overwrite errno.
    EXPECT_EQ(errno, EISDIR);
    write("data/scripts/a.lua", "x");
    // The counterpart: a file inside that same folder opens normally.
    std::FILE* f = platform::openFile(".\\data\\scripts\\a.lua", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}
TEST_F(TempFolder, AtomicWriteKeepsOldFileWhenWritingFails)
{
    write("data/config.xml", "old");
    ASSERT_TRUE(platform::writeFileAtomic("data\\config.xml", "new"));
    std::vector<char> bytes;
    ASSERT_TRUE(platform::readWholeFile("data\\config.xml", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");

    if (::geteuid() != 0) {
        // Root ignores permissions; the failing case is shown below instead.
        fs::permissions("data", fs::perms::owner_read | fs::perms::owner_exec);
        // With the folder read-only, no temporary file can be created beside the target, so the
        // write must fail before touching it.
        std::string error;
        EXPECT_FALSE(platform::writeFileAtomic("data\\config.xml", "broken", &error));
        // Write permission has to return before the next step creates a folder inside data.
        fs::permissions("data", fs::perms::owner_all);
    }
    // The temporary file cannot be made (its name is taken by a folder): the
    // write fails, names the file and leaves the old contents in place.
    fs::create_directories("data/config.xml.tmp");
    std::string error;
    EXPECT_FALSE(platform::writeFileAtomic("data\\config.xml", "broken", &error));
    EXPECT_NE(error.find("config.xml"), std::string::npos);
    ASSERT_TRUE(platform::readWholeFile("data\\config.xml", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
    // Removes the blocking folder, which the last check of this test would otherwise still find.
    fs::remove("data/config.xml.tmp");

    // A write into a folder that does not exist fails too.
    EXPECT_FALSE(platform::writeFileAtomic("nowhere\\config.xml", "x", &error));
    EXPECT_NE(error.find("nowhere"), std::string::npos);
    EXPECT_FALSE(fs::exists("data/config.xml.tmp"));
}

TEST_F(TempFolder, ListsFilesBySuffixCaseInsensitivelyInOrder)
{
    // Written out of order and in mixed case. "lua" has no dot and must not match the suffix.
    for (const char* name : {"b.lua", "A.LUA", "c.Lua", "notes.txt", "lua"})
        write(std::string("data/scripts/") + name, "x");
    // A folder whose name fits the suffix, to show that only files are listed.
    fs::create_directories("data/scripts/dir.lua");
    auto names = platform::listFiles(".\\data\\scripts\\", ".lua");
    EXPECT_EQ(names, (std::vector<std::string>{"A.LUA", "b.lua", "c.Lua"}));
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(platform::listFiles("data\\none", ".lua").empty());
}

TEST(Trace, CaptureSeesFormattedLinesAndNeverFails)
{
    platform::LogCapture capture;
    debugLog("ERROR SoundManager::playSound -> Sound not found %s", "x.ogg");
    // The percent signs arrive as an argument, so they must come out as text and not be formatted
    // a second time.
    debugLog("%s", "100% literal %s %n");
    // Long enough to expose truncation by a fixed-size line buffer.
    std::string longText(5000, 'a');
    debugLog("%s", longText.c_str());
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ERROR SoundManager::playSound -> Sound not found x.ogg");
    EXPECT_EQ(lines[1], "100% literal %s %n");
    EXPECT_EQ(lines[2].size(), 5000u);
}

TEST(Clock, FakeClockWrapsByUnsignedDifference)
{
    platform::FakeClock clock(0xFFFFFFF0u);
    // Declared after the clock, so it is destroyed first and never outlives the clock it refers
    // to.
    platform::ScopedClock scope(clock);
    uint32_t start = platform::timeGetTime();
    // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits. The unsigned difference 0x10 - 0xFFFFFFF0 is
    // still 0x20, so elapsed time must be computed by subtraction, not by comparing two readings.
    clock.advance(0x20);
    EXPECT_EQ(platform::timeGetTime() - start, 0x20u);
    EXPECT_LT(platform::timeGetTime(), start); // wrapped
}

TEST(Messages, HeadlessNeverBlocksAndCaptureRecords)
{
    {
        platform::MessageCapture capture;
        platform::showMessage("Dual monitor is not supported", "error");
        ASSERT_EQ(capture.messages().size(), 1u);
        EXPECT_EQ(capture.messages()[0].caption, "error");
    }
    // The final 1 overwrites an existing value, and the variable stays set for the rest of the
    // process. The capture's block has already ended, so the next message takes the ordinary path.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_TRUE(platform::isHeadless());
    platform::showMessage("headless message", "test"); // returns at once
}

} // namespace
