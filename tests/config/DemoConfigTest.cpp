// The demo configuration holds every key the game reads, typed as it is read.
#include "engine/config/ConfigKeys.h"
#include "engine/config/ConfigValues.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// Checks the shipped data/config.xml against configKeys(), the table of sections, keys and types.
// One test walks the table and looks each key up in the file, the next compares counts to find
// extra values, and the last removes one key from a copy and expects loadAndCheck to refuse it.
const std::string kDemoConfig = std::string(NIMBRELS_SOURCE_DIR) + "/data/config.xml";

TEST(DemoConfig, HoldsEveryKeyOfTheTableWithItsType)
{
    ConfigValues store;
    std::string error;
    ASSERT_TRUE(store.load(kDemoConfig, &error)) << error;
    for (const ConfigKey& k : configKeys()) {
        const Value* v = store.getValue(k.section, k.key);
        ASSERT_NE(v, nullptr) << k.section << "/" << k.key;
        EXPECT_EQ(v->getType(), k.type) << k.section << "/" << k.key << " is " << v->getTypeName();
    }
    EXPECT_EQ(store.checkKeys(configKeys()), "");
    EXPECT_TRUE(store.loadAndCheck(kDemoConfig, error)) << error;
}

TEST(DemoConfig, TableAndFileAgreeBothWays)
{
    ConfigValues store;
    ASSERT_TRUE(store.load(kDemoConfig));
    std::set<std::string> table;
    for (const ConfigKey& k : configKeys())
        EXPECT_TRUE(table.insert(std::string(k.section) + "/" + std::string(k.key)).second)
            << "listed twice: " << k.section << "/" << k.key;
    // Every value in the file is one the game reads (no stale keys).
    EXPECT_EQ(store.valueCount(), table.size());
    EXPECT_EQ(store.sectionCount(), 8u);
    // Spot checks of values whose meaning depends on their sign or range.
    EXPECT_LT(store.getFloat("physics", "gravity"), 0.0f);
    EXPECT_LT(store.getFloat("player", "minFloorVelocity"), 0.6f);
    EXPECT_NE(store.getInt("player", "velXDelta"), 0);
    EXPECT_EQ(store.getString("render", "meshLight"), ".\\data\\meshes\\lightSphere.mesh");
}

TEST(DemoConfig, StartUpWithAMissingKeyStopsAndLeavesTheFileAlone)
{
    const std::filesystem::path dir = std::filesystem::path(NIMBRELS_BINARY_DIR) / "tests_config" / "MissingKey";
    // A config_old.xml left by an earlier run would fail the last check.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    std::ifstream in(kDemoConfig, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string demo = text.str();
    const std::string line = "<att type=\"float\" key=\"groundAcceleration\" value=\"20.0\" />";
    const size_t at = demo.find(line);
    // The erased text must match the file character for character; if that line was edited, find
    // returns npos and the test stops here before erase throws.
    ASSERT_NE(at, std::string::npos);
    demo.erase(at, line.size());
    const std::filesystem::path file = dir / "data" / "config.xml";
    // The temporary stream closes at the end of this statement, so the whole text is written
    // before loadAndCheck opens the file.
    std::ofstream(file, std::ios::binary) << demo;

    ConfigValues store;
    std::string error;
    EXPECT_FALSE(store.loadAndCheck(file.string(), error));
    EXPECT_EQ(error, file.string() + ": section \"player\" has no float key \"groundAcceleration\"");
    // After the failed check save must refuse too, leaving neither a rewritten file nor a backup.
    EXPECT_FALSE(store.save());
    std::ifstream after(file, std::ios::binary);
    std::stringstream afterText;
    afterText << after.rdbuf();
    EXPECT_EQ(afterText.str(), demo);
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "config_old.xml"));
}

} // namespace
