// The demo configuration holds every key the game reads, typed as it is read.
#include "engine/config/ConfigKeys.h"
#include "engine/config/ConfigValues.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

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

} // namespace
