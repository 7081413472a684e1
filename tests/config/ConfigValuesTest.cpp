// The configuration store: reading, typed access, errors and loss-free saving.
#include "engine/config/ConfigValues.h"

#include "ConfigTestSupport.h"
#include "engine/config/XMLImporterConfig.h"
#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

using namespace configtest;
namespace fs = std::filesystem;

// Checks the configuration store from XML text to typed values and back to disk. XMLImporterConfig
// fills a ConfigValues by section and key, the typed getters read it and report a missing key or a
// wrong type through the error handler, and toXml() and save() write it out again. The tests on
// files work in a folder from freshFolder(), and check that a save which can not be made, or one
// after a failed load, leaves the user's file as it was. ErrorRecorder and the capture objects
// collect what is reported while they live.
TEST(ConfigValues, ReadsEveryTypeWithTheReaderDefaults)
{
    ConfigValues store;
    XMLImporterConfig reader(store);
    ASSERT_TRUE(reader.parseBuffer(R"(<config version="1">
	<player>
		<att type="int" key="i" value="-12" />
		<att type="bool" key="b" value="Yes" />
		<att type="bool" key="no" value="False" />
		<att type="float" key="f" value="2.5" />
		<att key="untyped" value="0.25" />
		<att type="float" value="3" />
		<att type="string" key="s" value="a&amp;b &#xF1;" />
		<att type="string" key="bare" />
		<att type="vec3" key="v" value=" 1 2  0 " />
		<att type="char" key="c" value="x" />
		<att type="double" key="d" value="1" />
		<att type="int" key="twice" value="1" />
		<att type="int" key="twice" value="2" />
	</player>
</config>)"));
    // The reader's defaults show in this list: an att without a type is a float, and one without a
    // key is stored under "--", which is also the text of a string without a value.
    struct Case {
        const char* key;
        Value::Type type;
    } cases[] = {{"i", Value::kInt},         {"b", Value::kBool},   {"no", Value::kBool},  {"f", Value::kFloat},
                 {"untyped", Value::kFloat}, {"--", Value::kFloat}, {"s", Value::kString}, {"bare", Value::kString},
                 {"v", Value::kVec3},        {"twice", Value::kInt}};
    for (const Case& c : cases) {
        const Value* v = store.getValue("player", c.key);
        ASSERT_NE(v, nullptr) << c.key;
        EXPECT_EQ(v->getType(), c.type) << c.key;
    }
    EXPECT_EQ(store.getInt("player", "i"), -12);
    EXPECT_TRUE(store.getBool("player", "b"));
    EXPECT_FALSE(store.getBool("player", "no"));
    EXPECT_EQ(store.getFloat("player", "untyped"), 0.25f);
    EXPECT_EQ(store.getFloat("player", "--"), 3.0f);
    // The character reference for F1 is kept as that single Latin-1 byte, not as the two bytes of
    // UTF-8.
    EXPECT_EQ(store.getString("player", "s"), "a&b \xF1");
    EXPECT_EQ(store.getString("player", "bare"), "--");
    EXPECT_EQ(store.getVec3("player", "v"), Vector3(1, 2, 0));
    // A key given twice keeps the last value and is not counted as skipped.
    EXPECT_EQ(store.getInt("player", "twice"), 2);
    // A type the reader does not take leaves no value behind, not even an empty one; c and d are
    // the 2 skipped atts.
    EXPECT_EQ(store.getValue("player", "c"), nullptr);
    EXPECT_EQ(store.getValue("player", "d"), nullptr);
    EXPECT_EQ(reader.skippedCount(), 2);
}

TEST(ConfigValues, AttsOutsideAKnownSectionAreSkipped)
{
    ConfigValues store;
    XMLImporterConfig reader(store);
    ASSERT_TRUE(reader.parseBuffer(R"(<config>
	<att type="int" key="beforeAnySection" value="1" />
	<player><att type="int" key="inside" value="2" /></player>
	<att type="int" key="afterPlayer" value="3" />
	<graphics><att type="int" key="unknownSection" value="4" /></graphics>
	<player><group><att type="int" key="nested" value="5" /></group></player>
</config>)"));
    // Only "inside" gets in. An att needs a known section as its direct parent: the end of player
    // ends the section, and a group inside player does not pass it on.
    EXPECT_EQ(store.valueCount(), 1u);
    EXPECT_EQ(store.sectionCount(), 1u);
    EXPECT_NE(store.getValue("player", "inside"), nullptr);
    EXPECT_EQ(store.getValue("", "beforeAnySection"), nullptr);
    EXPECT_EQ(store.getValue("player", "afterPlayer"), nullptr);
    EXPECT_EQ(store.getValue("player", "unknownSection"), nullptr);
    // Only beforeAnySection and afterPlayer count. Atts inside an unknown element are dropped with
    // it, which is why the text below names graphics and group but not their atts.
    EXPECT_EQ(reader.skippedCount(), 2);
    // Every one of them is named with its line before a save drops it.
    EXPECT_EQ(reader.notKeptText(), "the att \"beforeAnySection\" outside a section (line 2); "
                                    "the att \"afterPlayer\" outside a section (line 4); "
                                    "the element <graphics> (line 5); the element <group> (line 6)");
}

TEST(ConfigValues, MissingKeyAndWrongTypeAreConfigurationErrors)
{
    ConfigValues store;
    store.setPath(".\\data\\config.xml");
    // Value(3) is an int, and a float read of it is an error rather than a conversion.
    store.setValue("player", "groundAcceleration", std::make_unique<Value>(3));
    store.setValue("player", "ok", std::make_unique<Value>(1.5f));
    ErrorRecorder errors;
    // Each failed read reports one message and then returns a default: 0, false, an empty string
    // or Vector3(). When the key exists under another type, the message names that type as well.
    struct Case {
        const char* name;
        std::function<void()> read;
        const char* message;
    } cases[] = {
        {"wrong type", [&] { EXPECT_EQ(store.getFloat("player", "groundAcceleration"), 0.0f); },
         "data/config.xml: section \"player\" has no float key \"groundAcceleration\" (its type is int)"},
        {"missing key", [&] { EXPECT_FALSE(store.getBool("player", "nothing")); },
         "data/config.xml: section \"player\" has no bool key \"nothing\""},
        {"missing section", [&] { EXPECT_EQ(store.getString("wisp", "x"), ""); },
         "data/config.xml: section \"wisp\" has no string key \"x\""},
        {"vec3", [&] { EXPECT_EQ(store.getVec3("player", "ok"), Vector3()); },
         "data/config.xml: section \"player\" has no vec3 key \"ok\" (its type is float)"},
        {"int", [&] { EXPECT_EQ(store.getInt("player", "ok"), 0); },
         "data/config.xml: section \"player\" has no int key \"ok\" (its type is float)"},
    };
    for (const Case& c : cases) {
        // The recorder's list is static and shared by all the cases, so it is emptied before each
        // read; otherwise the count of 1 would hold only for the first.
        ErrorRecorder::messages().clear();
        c.read();
        ASSERT_EQ(ErrorRecorder::messages().size(), 1u) << c.name;
        EXPECT_EQ(ErrorRecorder::messages()[0], c.message) << c.name;
    }
    ErrorRecorder::messages().clear();
    EXPECT_EQ(store.getFloat("player", "ok"), 1.5f);
    EXPECT_TRUE(ErrorRecorder::messages().empty());

    const ConfigKey keys[] = {{"player", "ok", Value::kFloat}, {"player", "groundAcceleration", Value::kFloat}};
    EXPECT_EQ(store.checkKeys(keys),
              "data/config.xml: section \"player\" has no float key \"groundAcceleration\" (its type is int)");
    EXPECT_EQ(store.checkKeys(std::span(keys, 1)), "");
    // Writes go only to keys that exist.
    EXPECT_FALSE(store.setBool("input", "useGamePad", true));
    EXPECT_EQ(store.getValue("input", "useGamePad"), nullptr);
}

TEST(ConfigValues, PayloadAddressesSurviveSettersAndRereads)
{
    ConfigValues store;
    XMLImporterConfig reader(store);
    ASSERT_TRUE(reader.parseBuffer(R"(<config><render>
	<att type="vec3" key="lightColorSun" value="1 2 3" />
	<att type="float" key="intensitySun" value="0.5" />
	<att type="bool" key="fxaa" value="1" />
	<att type="vec3" key="lightColorSun" value="4 5 6" />
</render></config>)"));
    // These addresses are taken once and compared after each way of writing: setters, a raw
    // payload pointer and a second read must change the stored object, not replace it.
    Value* sun = store.getValue("render", "lightColorSun");
    Value* intensity = store.getValue("render", "intensitySun");
    ASSERT_TRUE(sun && intensity);
    const Vector3* colour = sun->getVec3();
    const float* level = intensity->floatPayload();
    bool* fxaa = store.getValue("render", "fxaa")->boolPayload();
    EXPECT_EQ(*colour, Vector3(4, 5, 6));

    store.setVec3("render", "lightColorSun", {7, 8, 9});
    store.setFloat("render", "intensitySun", 2.0f);
    *fxaa = false;
    EXPECT_EQ(store.getValue("render", "lightColorSun"), sun);
    EXPECT_EQ(sun->getVec3(), colour);
    EXPECT_EQ(*colour, Vector3(7, 8, 9));
    EXPECT_EQ(*level, 2.0f);
    // The store sees what was written through the pointer, so the payload is the value's own
    // storage, not a copy.
    EXPECT_FALSE(store.getBool("render", "fxaa"));

    // A value read again under the same key is rewritten in place.
    XMLImporterConfig again(store);
    ASSERT_TRUE(
        again.parseBuffer("<config><render><att type='float' key='intensitySun' value='3'/></render></config>"));
    EXPECT_EQ(store.getValue("render", "intensitySun"), intensity);
    EXPECT_EQ(*level, 3.0f);

    // A value that no longer holds a vector says so; its storage stays valid.
    sun->setString("x");
    EXPECT_EQ(sun->getVec3(), nullptr);
    // getVec3() checks the type and gives null once the value is a string; vec3Payload() does not
    // check, and returns the same address as before. Code that kept the pointer can still read it,
    // but is not told that the type changed.
    EXPECT_EQ(sun->vec3Payload(), colour);
}

TEST(ConfigValues, SaveWritesSortedSectionsAndKeysInTheFileFormat)
{
    ConfigValues store;
    XMLImporterConfig reader(store);
    // Shuffled order; the saved file is sorted by byte order.
    ASSERT_TRUE(reader.parseBuffer(R"(<config version="1">
	<wisp><att type="float" key="b" value="0.1"/></wisp>
	<camera>
		<att type="vec3" key="v" value="1 -0.5 3e-7"/>
		<att type="bool" key="Zed" value="true"/>
		<att type="int" key="a" value="7"/>
		<att type="string" key="s" value="x"/>
	</camera>
</config>)"));
    // Byte order puts Zed before a, since Z is 5A and a is 61. Numbers come out in the store's own
    // form, 3e-7 as 3e-07 and true as 1, and a vec3 line has no space before its end.
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<config version=\"1\">\n"
                                 "\t<camera>\n"
                                 "\t\t<att type=\"bool\" key=\"Zed\" value=\"1\" />\n"
                                 "\t\t<att type=\"int\" key=\"a\" value=\"7\" />\n"
                                 "\t\t<att type=\"string\" key=\"s\" value=\"x\" />\n"
                                 "\t\t<att type=\"vec3\" key=\"v\" value=\"1 -0.5 3e-07\"/>\n"
                                 "\t</camera>\n"
                                 "\t<wisp>\n"
                                 "\t\t<att type=\"float\" key=\"b\" value=\"0.1\" />\n"
                                 "\t</wisp>\n"
                                 "</config>\n";
    EXPECT_EQ(store.toXml(), expected);

    Value unset;
    EXPECT_EQ(unset.toXml("k"), "ERROR");
    Value c('<');
    EXPECT_EQ(c.toXml("k"), "<att type=\"char\" key=\"k\" value=\"&lt;\" />");
    // A value in a section that can not be an element name is left out.
    store.setValue("", "lost", std::make_unique<Value>(1));
    EXPECT_EQ(store.toXml(), expected);
}

TEST(ConfigValues, SaveAndReadBackGivesTheSameValues)
{
    const fs::path dir = freshFolder();
    const std::string path = (dir / "config.xml").string();
    // Markup characters and both quotes need care in an attribute. A tab or a line end written
    // plainly there would be read back as a space, by XML's own rules, so both must go out as
    // character references.
    const std::string tricky = "a&b<c>d\"e' \xF1\xE9\xAC\tline\nend";
    // Chosen for the ends of the float range and for values without a short decimal form. 16777217
    // is 2 to the 24 plus 1, which a float can not hold, so the array already has 16777216.
    const float floats[] = {0.1f, -9.81f, 1.0f / 3.0f, 1e-7f, 3.4028235e38f, 1.17549435e-38f, 16777217.0f, 0.0f};
    {
        // The writing store is gone before the file is read, so nothing below can come from its
        // memory.
        ConfigValues store;
        // The lowest int is written this way because 2147483648 alone does not fit an int.
        store.setValue("system", "width", std::make_unique<Value>(-2147483647 - 1));
        store.setValue("system", "yes", std::make_unique<Value>(true));
        store.setValue("system", "no", std::make_unique<Value>(false));
        store.setValue("render", "meshLight", std::make_unique<Value>(tricky));
        store.setValue("render", "v", std::make_unique<Value>(Vector3(1.0f / 3.0f, -0.3f, 123456.79f)));
        for (size_t i = 0; i < std::size(floats); ++i)
            store.setValue("player", "f" + std::to_string(i), std::make_unique<Value>(floats[i]));
        ASSERT_TRUE(store.saveAs(path));
    }
    ConfigValues back;
    std::string error;
    ASSERT_TRUE(back.load(path, &error)) << error;
    EXPECT_EQ(back.getInt("system", "width"), -2147483647 - 1);
    EXPECT_TRUE(back.getBool("system", "yes"));
    EXPECT_FALSE(back.getBool("system", "no"));
    EXPECT_EQ(back.getString("render", "meshLight"), tricky);
    EXPECT_EQ(back.getVec3("render", "v"), Vector3(1.0f / 3.0f, -0.3f, 123456.79f));
    // Floats are compared exactly: the text must carry enough digits to give back the same value.
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(back.getFloat("player", "f" + std::to_string(i)), floats[i]) << floats[i];
    // The file is UTF-8: the Latin-1 n with tilde is written as C3 B1.
    EXPECT_NE(readText(path).find("\xC3\xB1"), std::string::npos);
    // Saving what was read gives the same bytes.
    const std::string first = readText(path);
    ASSERT_TRUE(back.save());
    EXPECT_EQ(readText(path), first);
}

TEST(ConfigValues, FirstSaveKeepsTheFileThatWasReadAsTheBackup)
{
    const fs::path dir = freshFolder();
    // Its line ends and spacing differ from what toXml() writes, so the backup can match only if
    // the old file's own bytes are kept.
    const std::string original =
        "<config version=\"1\">\r\n <input>  <att type=\"bool\" key=\"useGamePad\" value=\"0\"/>"
        "</input>\r\n</config>";
    writeText(dir / "config.xml", original);
    ConfigValues store;
    ASSERT_TRUE(store.load((dir / "config.xml").string()));
    store.setBool("input", "useGamePad", true);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(readText(dir / "config_old.xml"), original);
    const std::string firstSave = readText(dir / "config.xml");
    EXPECT_NE(firstSave.find("key=\"useGamePad\" value=\"1\""), std::string::npos);

    store.setBool("input", "useGamePad", false);
    ASSERT_TRUE(store.save());
    // The backup is one step deep: the second save puts the first save's text there, and the
    // original is gone from the folder.
    EXPECT_EQ(readText(dir / "config_old.xml"), firstSave);
    EXPECT_NE(readText(dir / "config.xml").find("value=\"0\""), std::string::npos);
    // The new text is first written to this temporary name, which must not stay behind.
    EXPECT_FALSE(fs::exists(dir / "config.xml.tmp"));
}

// Every save that can not be made says why, naming the file that failed,
// returns false and leaves the user's file as it was.
TEST(ConfigValues, FailedSaveKeepsThePreviousFileAndSaysWhy)
{
    struct Case {
        const char* name;
        std::function<bool(const fs::path& dir)> breakFolder; // false: can not break it here
        const char* failedFile;
        const char* reason;
    } cases[] = {
        {"read-only folder",
         [](const fs::path& dir) {
             // Without write permission no file can be created in the folder; read and search
             // permission still let the old file be opened.
             fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
             std::ofstream probe(dir / "probe");
             return !probe.is_open(); // the superuser writes anyway
         },
         "config.xml.tmp", "Permission denied"},
        {"temporary name taken by a folder",
         [](const fs::path& dir) {
             fs::create_directory(dir / "config.xml.tmp");
             return true;
         },
         "config.xml.tmp", "Is a directory"},
        {"a folder in the file's place",
         [](const fs::path& dir) {
             // The user's file is moved aside, not deleted, so that its text can still be compared
             // at the end.
             fs::rename(dir / "config.xml", dir / "kept.xml");
             fs::create_directory(dir / "config.xml");
             return true;
         },
         "config.xml", "Is a directory"},
    };
    for (const Case& c : cases) {
        const fs::path dir = freshFolder();
        writeText(dir / "config.xml", "<config><system><att type='int' key='width' value='640'/></system></config>");
        const std::string before = readText(dir / "config.xml");
        ConfigValues store;
        ASSERT_TRUE(store.load((dir / "config.xml").string()));
        store.setInt("system", "width", 800);
        // Where the folder can not be made unwritable the case is skipped, but its permissions are
        // put back first.
        if (!c.breakFolder(dir)) {
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
            continue;
        }
        platform::MessageCapture boxes;
        EXPECT_FALSE(store.save()) << c.name;
        EXPECT_EQ(store.lastSave(), platform::WriteStatus::Failed) << c.name;
        // Write permission comes back before the checks, as the next freshFolder() has to empty
        // this same folder.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        const fs::path kept = fs::is_directory(dir / "config.xml") ? dir / "kept.xml" : dir / "config.xml";
        EXPECT_EQ(readText(kept), before) << c.name;
        ASSERT_FALSE(boxes.messages().empty()) << c.name;
        const std::string wanted = "Can not save " + (dir / c.failedFile).string() + ": " + c.reason;
        // The last message names the file the save stopped at: the temporary one in the first two
        // cases and config.xml itself in the third.
        EXPECT_EQ(boxes.messages().back().text, wanted) << c.name;
        EXPECT_EQ(boxes.messages().back().caption, "error") << c.name;
    }
}

// The save writes where the user's file is, as the user keeps it.
TEST(ConfigValues, SaveFollowsSymlinksKeepsPermissionsAndLeavesReadOnlyFilesAlone)
{
    const std::string original = "<config><system><att type='int' key='width' value='640'/></system></config>";
    auto loadAndChange = [](ConfigValues& store, const fs::path& file) {
        ASSERT_TRUE(store.load(file.string()));
        store.setInt("system", "width", 800);
    };

    // A symlink: its target takes the new text, the link stays a link, and
    // the target's old text becomes the backup beside the link.
    {
        const fs::path dir = freshFolder();
        fs::create_directory(dir / "real");
        writeText(dir / "real" / "settings.xml", original);
        // Narrow permissions, which a newly created file would not normally have, so that the
        // check below shows they were carried over to the new text.
        fs::permissions(dir / "real" / "settings.xml", fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
        fs::create_symlink("real/settings.xml", dir / "config.xml");
        ConfigValues store;
        loadAndChange(store, dir / "config.xml");
        ASSERT_TRUE(store.save());
        // Renaming a new file over the link itself would have replaced it with a plain file, so
        // the save has to find the target first.
        EXPECT_TRUE(fs::is_symlink(dir / "config.xml"));
        EXPECT_NE(readText(dir / "real" / "settings.xml").find("value=\"800\""), std::string::npos);
        EXPECT_EQ(readText(dir / "config_old.xml"), original);
        EXPECT_EQ(fs::status(dir / "real" / "settings.xml").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(fs::exists(dir / "real" / "settings.xml.tmp"));
    }
    // A read-only file is the user's choice: untouched, said in one line,
    // and no failure.
    {
        const fs::path dir = freshFolder();
        writeText(dir / "config.xml", original);
        // A marker text: it would change if the save made its backup before it noticed the
        // read-only file.
        writeText(dir / "config_old.xml", "older");
        ConfigValues store;
        loadAndChange(store, dir / "config.xml");
        // Set after the load, and for owner and group reading only, so the later check can tell
        // these exact permissions from a default.
        fs::permissions(dir / "config.xml", fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
        platform::MessageCapture boxes;
        platform::LogCapture lines;
        // save() returns false here too, and lastSave() tells this case from a failure.
        EXPECT_FALSE(store.save());
        EXPECT_EQ(store.lastSave(), platform::WriteStatus::ReadOnly);
        EXPECT_TRUE(boxes.messages().empty());
        EXPECT_EQ(lines.count("The settings were not saved: " + (dir / "config.xml").string() + " is read-only"), 1u);
        EXPECT_EQ(readText(dir / "config.xml"), original);
        EXPECT_EQ(readText(dir / "config_old.xml"), "older");
        EXPECT_EQ(fs::status(dir / "config.xml").permissions(), fs::perms::owner_read | fs::perms::group_read);
    }
    // A backup that can not be written is said; the settings are saved.
    {
        const fs::path dir = freshFolder();
        writeText(dir / "config.xml", original);
        // The backup has a temporary name of its own; a folder there makes the backup fail while
        // config.xml can still be written.
        fs::create_directory(dir / "config_old.xml.tmp");
        ConfigValues store;
        loadAndChange(store, dir / "config.xml");
        platform::MessageCapture boxes;
        EXPECT_TRUE(store.save());
        EXPECT_EQ(store.lastSave(), platform::WriteStatus::Written);
        ASSERT_EQ(boxes.messages().size(), 1u);
        EXPECT_EQ(boxes.messages()[0].text,
                  "Can not save " + (dir / "config_old.xml.tmp").string() + ": Is a directory");
        EXPECT_NE(readText(dir / "config.xml").find("value=\"800\""), std::string::npos);
    }
}

// A value that does not read as its type, or a string the game can not
// hold, is a configuration error naming the key and the value; the file is
// never rewritten. (Other data files keep their lenient number readers.)
TEST(ConfigValues, ValuesThatDoNotReadAsTheirTypeAreConfigurationErrors)
{
    // The whole text has to read as the type: 12abc and 1,5 fail although they begin with a
    // number, and 99999999999 is beyond an int. Spaces around an int, a plus sign, an exponent and
    // the capital in No are accepted. The euro sign and the emoji lie outside Latin-1, the n with
    // tilde inside it.
    struct Case {
        const char* type;
        const char* value;
        const char* why; // nullptr: the value is good
    } cases[] = {
        {"int", "abc", "is not an int"},
        {"int", "12abc", "is not an int"},
        {"int", "1.5", "is not an int"},
        {"int", "99999999999", "is not an int"},
        {"int", "", "is not an int"},
        {"int", " -7 ", nullptr},
        {"float", "fast", "is not a float"},
        {"float", "1,5", "is not a float"},
        {"float", "+2.5e1", nullptr},
        {"bool", "nope", "is not a bool"},
        {"bool", "No", nullptr},
        {"vec3", "1 2", "is not three numbers"},
        {"vec3", "1 2 3 4", "is not three numbers"},
        {"vec3", "1 x 3", "is not three numbers"},
        {"vec3", "1\t2 3", nullptr},
        {"string", "price \xE2\x82\xAC", "holds characters the game can not keep"},
        {"string", "smile \xF0\x9F\x98\x80", "holds characters the game can not keep"},
        {"string", "ni\xC3\xB1o", nullptr},
    };
    for (const Case& c : cases) {
        const fs::path dir = freshFolder();
        const std::string text = std::string("<config>\n<system>\n<att type=\"") + c.type + "\" key=\"k\" value=\"" +
                                 c.value + "\" />\n</system>\n</config>\n";
        writeText(dir / "config.xml", text);
        ConfigValues store;
        std::string error;
        const bool loaded = store.load((dir / "config.xml").string(), &error);
        const std::string label = std::string(c.type) + " \"" + c.value + "\"";
        if (!c.why) {
            EXPECT_TRUE(loaded) << label << ": " << error;
            continue;
        }
        EXPECT_FALSE(loaded) << label;
        const std::string wanted = (dir / "config.xml").string() + ": section \"system\" key \"k\" (" + c.type +
                                   ") at line 3: \"" + c.value + "\" " + c.why;
        EXPECT_EQ(error.rfind(wanted, 0), 0u) << label << ": " << error;
        // A failed load blocks saving, or the save would replace the user's text with a store that
        // lacks the bad value.
        EXPECT_FALSE(store.save()) << label;
        EXPECT_EQ(readText(dir / "config.xml"), text) << label;
    }
}

// What the store does not keep is named, with its lines, in one line.
TEST(ConfigValues, ContentTheStoreDoesNotKeepIsListedWithItsLines)
{
    const fs::path dir = freshFolder();
    writeText(dir / "config.xml", "<config version=\"1\">\n"
                                  "<!-- my notes -->\n"
                                  "<system><att type=\"int\" key=\"width\" value=\"640\" /></system>\n"
                                  "<mods>\n<att type=\"int\" key=\"speed\" value=\"2\" />\n</mods>\n"
                                  "<att type=\"int\" key=\"loose\" value=\"1\" />\n"
                                  "<system><att type=\"char\" key=\"c\" value=\"x\" />\n"
                                  "<att type=\"int\" key=\"width\" value=\"800\" /></system>\n"
                                  "</config>\n");
    ConfigValues store;
    platform::LogCapture trace;
    ASSERT_TRUE(store.load((dir / "config.xml").string()));
    EXPECT_EQ(store.notKeptMessage(),
              (dir / "config.xml").string() +
                  ": the next save drops what the game does not keep: a comment (line 2); the element <mods> "
                  "(line 4); the att \"loose\" outside a section (line 7); the att \"c\" of type \"char\" (line 8); "
                  "the earlier \"width\" of section \"system\", given again (line 9)");
    // speed goes with its element, so mods is named once and its content is not listed apart.
    EXPECT_FALSE(trace.contains("\"speed\" outside a section"));
    EXPECT_EQ(store.getInt("system", "width"), 800);

    writeText(dir / "plain.xml", "<config><system><att type=\"int\" key=\"width\" value=\"640\" /></system></config>");
    ASSERT_TRUE(store.load((dir / "plain.xml").string()));
    // The list belongs to the last load: it is made anew for plain.xml, not added to.
    EXPECT_EQ(store.notKeptMessage(), "");
}

TEST(ConfigValues, BrokenOrMissingFileFailsAndIsNeverOverwritten)
{
    struct Case {
        const char* name;
        const char* contents; // nullptr: no file
        const char* message;
    } cases[] = {
        {"missing", nullptr, "config.xml not found"},
        {"truncated", "<config>\n<system><att type='int' key='width' value='1", "unclosed token' at line 2"},
        {"unclosed element", "<config>\n<system>\n", "no element found' at line 3 column 0"},
        {"wrong encoding", "<config>\n<system><att type='string' key='s' value='\xE9t\xE9'/></system></config>",
         "not well-formed (invalid token)' at line 2"},
    };
    for (const Case& c : cases) {
        const fs::path dir = freshFolder();
        const fs::path file = dir / "config.xml";
        if (c.contents)
            writeText(file, c.contents);
        ConfigValues store;
        std::string error;
        EXPECT_FALSE(store.load(file.string(), &error)) << c.name;
        EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << c.name << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
        EXPECT_TRUE(store.loadFailed());
        EXPECT_FALSE(store.save()) << c.name;
        // The refused save must not create a file that was missing either.
        EXPECT_EQ(fs::exists(file), c.contents != nullptr) << c.name;
        if (c.contents) {
            EXPECT_EQ(readText(file), c.contents) << c.name;
        }
        EXPECT_FALSE(fs::exists(dir / "config_old.xml")) << c.name;
    }
}

} // namespace
