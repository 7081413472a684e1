// The build's data copy keeps the player's saved settings: the shipped
// config.xml is copied only into a game folder that has none; otherwise its
// keys are merged into the saved file.

#include "ConfigTestSupport.h"

#include "engine/config/SettingsMerge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using configtest::freshFolder;
using configtest::readText;
using configtest::writeText;

std::string att(const char* type, const char* key, const char* value)
{
    return std::string("<att type=\"") + type + "\" key=\"" + key + "\" value=\"" + value + "\" />";
}

TEST(SettingsMerge, KeepsSavedValuesAndFollowsTheShippedKeysAndTypes)
{
    const fs::path dir = freshFolder();
    writeText(dir / "shipped.xml", "<config version=\"1\"><system>" + att("int", "width", "1280") +
                                       att("int", "volume", "7") + att("float", "gamma", "1.0") + "</system><camera>" +
                                       att("float", "distance", "6.5") + "</camera></config>");
    writeText(dir / "saved.xml", "<config version=\"1\"><system>" + att("int", "width", "1920") +
                                     att("float", "volume", "0.5") + att("bool", "oldKey", "1") + "</system><input>" +
                                     att("int", "x", "3") + "</input></config>");
    ConfigValues shipped, saved, merged;
    ASSERT_TRUE(shipped.load((dir / "shipped.xml").string()));
    ASSERT_TRUE(saved.load((dir / "saved.xml").string()));
    const SettingsMergeCounts counts = mergeSettings(shipped, saved, merged);

    struct Expect {
        const char* section;
        const char* key;
        Value::Type type;
        float value;
    } expects[] = {
        {"system", "width", Value::kInt, 1920},   // the player's
        {"system", "volume", Value::kInt, 7},     // retyped: the shipped type and value
        {"system", "gamma", Value::kFloat, 1.0f}, // added
        {"camera", "distance", Value::kFloat, 6.5f},
    };
    for (const Expect& e : expects) {
        const Value* v = merged.getValue(e.section, e.key);
        ASSERT_NE(v, nullptr) << e.key;
        EXPECT_EQ(v->getType(), e.type) << e.key;
        EXPECT_FLOAT_EQ(e.type == Value::kInt ? static_cast<float>(v->getInt()) : v->getFloat(), e.value) << e.key;
    }
    EXPECT_EQ(merged.getValue("system", "oldKey"), nullptr);
    EXPECT_EQ(merged.getValue("input", "x"), nullptr);
    EXPECT_EQ(merged.valueCount(), shipped.valueCount());
    EXPECT_EQ(counts.added, 2);
    EXPECT_EQ(counts.retyped, 1);
    EXPECT_EQ(counts.dropped, 2);
}

// Runs a program; its exit status, or -1.
int run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The build's own data step (the script and the tool the build runs), on a
// small source folder: a first build, the game saving a change, a rebuild,
// a key added to the source, and a rebuild that changes nothing.
TEST(SettingsMerge, RebuildKeepsTheSavedChangeAndGainsNewSourceKeys)
{
    const fs::path dir = freshFolder();
    const fs::path source = dir / "data";
    const fs::path game = dir / "game" / "data";
    fs::create_directories(source / "scripts");
    const std::string shippedText = "<config version=\"1\">\n\t<system>\n\t\t" + att("int", "width", "1280") +
                                    "\n\t\t" + att("int", "volume", "7") + "\n\t</system>\n</config>\n";
    writeText(source / "config.xml", shippedText);
    writeText(source / "scripts" / "a.lua", "x = 1\n");
    auto rebuild = [&] {
        return run({"cmake", "-DSOURCE=" + source.string(), "-DTARGET=" + game.string(),
                    "-DMERGE=" + std::string(NIMBRELS_BINARY_DIR) + "/tools/merge_config", "-P",
                    std::string(NIMBRELS_SOURCE_DIR) + "/scripts/copy_data.cmake"});
    };

    ASSERT_EQ(rebuild(), 0);
    EXPECT_EQ(readText(game / "config.xml"), shippedText); // first build: the shipped file as it is
    EXPECT_EQ(readText(game / "scripts" / "a.lua"), "x = 1\n");

    { // the game saves the player's change at exit
        ConfigValues store;
        ASSERT_TRUE(store.load((game / "config.xml").string()));
        ASSERT_TRUE(store.setInt("system", "volume", 3));
        ASSERT_TRUE(store.save());
    }
    writeText(source / "scripts" / "a.lua", "x = 2\n");
    ASSERT_EQ(rebuild(), 0);
    ConfigValues after;
    ASSERT_TRUE(after.load((game / "config.xml").string()));
    EXPECT_EQ(after.getInt("system", "volume"), 3);
    EXPECT_EQ(readText(game / "scripts" / "a.lua"), "x = 2\n"); // the rest of the data is copied as before

    std::string text = shippedText;
    text.insert(text.find("\t</system>"), "\t\t" + att("bool", "vsync", "1") + "\n");
    writeText(source / "config.xml", text);
    ASSERT_EQ(rebuild(), 0);
    ConfigValues gained;
    ASSERT_TRUE(gained.load((game / "config.xml").string()));
    EXPECT_TRUE(gained.getBool("system", "vsync"));
    EXPECT_EQ(gained.getInt("system", "volume"), 3);
    EXPECT_EQ(gained.getInt("system", "width"), 1280);
    EXPECT_EQ(gained.valueCount(), 3u);
    // Written through the store's save: the file before the merge is the backup.
    ConfigValues backup;
    ASSERT_TRUE(backup.load((game / "config_old.xml").string()));
    EXPECT_EQ(backup.getValue("system", "vsync"), nullptr);

    // Nothing to merge: the file is not rewritten.
    const std::string settled = readText(game / "config.xml");
    const auto stamp = fs::last_write_time(game / "config.xml");
    ASSERT_EQ(rebuild(), 0);
    EXPECT_EQ(readText(game / "config.xml"), settled);
    EXPECT_EQ(fs::last_write_time(game / "config.xml"), stamp);
}

// A saved file the store can not read is the player's to mend: it is left
// alone, and the game reports it at start; a read-only one is the player's
// choice. A broken shipped file fails the build.
TEST(SettingsMerge, UnreadableFilesAreLeftAloneOrFailTheStep)
{
    const fs::path dir = freshFolder();
    writeText(dir / "shipped.xml", "<config><system>" + att("int", "width", "1280") + "</system></config>");
    writeText(dir / "saved.xml", "<config><system>");
    std::string report;
    EXPECT_TRUE(updateSavedSettings((dir / "shipped.xml").string(), (dir / "saved.xml").string(), report));
    EXPECT_NE(report.find("left as they are"), std::string::npos) << report;
    EXPECT_EQ(readText(dir / "saved.xml"), "<config><system>");

    // Read-only: the player's choice, left as it is.
    const std::string mine = "<config><system>" + att("int", "width", "1920") + "</system></config>";
    writeText(dir / "saved.xml", mine);
    writeText(dir / "shipped.xml",
              "<config><system>" + att("int", "width", "1280") + att("int", "height", "720") + "</system></config>");
    fs::permissions(dir / "saved.xml", fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
    EXPECT_TRUE(updateSavedSettings((dir / "shipped.xml").string(), (dir / "saved.xml").string(), report));
    EXPECT_NE(report.find("read-only"), std::string::npos) << report;
    EXPECT_EQ(readText(dir / "saved.xml"), mine);
    fs::permissions(dir / "saved.xml", fs::perms::owner_all, fs::perm_options::add);

    writeText(dir / "shipped.xml", "<config>");
    writeText(dir / "saved.xml", "<config><system>" + att("int", "width", "1280") + "</system></config>");
    EXPECT_FALSE(updateSavedSettings((dir / "shipped.xml").string(), (dir / "saved.xml").string(), report));
    EXPECT_FALSE(report.empty());
    EXPECT_FALSE(fs::exists(dir / "config_old.xml"));
}

} // namespace
