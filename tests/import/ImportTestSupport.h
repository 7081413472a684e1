#pragma once
// Fixtures for the level readers: the game folder's demo data, or a scratch
// game folder per test.

#include "engine/config/ConfigValues.h"
#include "engine/loading/FileBuffer.h"
#include "engine/loading/TaskQueue.h"
#include "engine/loading/ThreadTask.h"
#include "engine/physics/PhysicsManager.h"
#include "gameplay/ai/AIManager.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/triggers/PrototypeManager.h"
#include "gameplay/triggers/TriggerManager.h"
#include "gameplay/triggers/WayPointManager.h"
#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"
#include "resources/LoadManager.h"
#include "scene/animation/AnimationManager.h"
#include "scene/animation/SplineManager.h"
#include "scene/import/XMLImporterMap.h"
#include "scene/world/MultiSceneNimbrel.h"
#include "scene/world/SceneNimbrel.h"

#include "../loading/MeshFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>

namespace importtest {

inline std::string scene(const std::string& body) { return "<scene version=\"1\">" + body + "</scene>"; }

inline bool isBack(const std::list<std::unique_ptr<WorldObject>>& list, const WorldObject* object)
{
    return !list.empty() && list.back().get() == object;
}

inline void clearRegistries()
{
    CameraManager::getInstance().clear();
    TriggerManager::getInstance().clear();
    WayPointManager::getInstance().clear();
    SplineManager::getInstance().clear();
    PrototypeManager::getInstance()->clear();
    AIManager::getInstance()->clear();
    AnimationManager::getInstance().clear();
}

// Runs the readers in a game folder (made the working directory, as the
// data name their files relative to it) with load queues and a cache of its
// own, a world without renderer, a fresh physics world and every registry
// the readers fill emptied before and after.
class ReaderFixture : public ::testing::Test {
protected:
    void enter(const std::filesystem::path& folder, const std::string& config)
    {
        // The orbit camera reads section "camera" of the configuration.
        ASSERT_TRUE(ConfigValues::getInstance().load(config));
        FileBuffer::setSleepFunction([](uint32_t) {}); // a missing file fails at once
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        PhysicsManager::getInstance().setSettings(PhysicsSettings());
        PhysicsManager::getInstance().reset();
        clearRegistries();
        world = std::make_unique<MultiSceneNimbrel>(nullptr);
    }

    void TearDown() override
    {
        world.reset();
        clearRegistries();
        cache.clear();
        PhysicsManager::getInstance().reset();
        deleteDefaultWorldObject();
        FileBuffer::setSleepFunction(nullptr);
        if (!previous_.empty())
            std::filesystem::current_path(previous_);
    }

    bool readMap()
    {
        XMLImporterMap map(&cache);
        map.setWorld(world.get());
        map.setWindowSize(1280, 720);
        const bool ok = map.parseFile(XMLImporterMap::kMapFile);
        map.setWorld(nullptr);
        return ok;
    }
    SceneNimbrel* section(const std::string& name = "S") const
    {
        return static_cast<SceneNimbrel*>(world->getSceneByName(name));
    }
    WorldObject* object(const std::string& name, const std::string& sectionName = "S") const
    {
        const auto& objects = section(sectionName)->getObjects();
        auto it = objects.find(name);
        return it == objects.end() ? nullptr : it->second;
    }
    // Runs every queued load task and completes it, as the loader thread and
    // the game steps would.
    void loadAll()
    {
        while (ThreadTask::runOne(pending, finished) || finished.size() > 0)
            cache.processFinishedTasks();
    }

    platform::MessageCapture messages;
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    std::unique_ptr<MultiSceneNimbrel> world;

private:
    std::filesystem::path previous_;
};

// A scratch game folder per test with data/levels and data/meshes.
class ImportTest : public ReaderFixture {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::path(NIMBRELS_BINARY_DIR) / "import_scratch" /
                  (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "data" / "levels");
        std::filesystem::create_directories(folder_ / "data" / "meshes");
        enter(folder_, std::string(NIMBRELS_SOURCE_DIR) + "/data/config.xml");
    }

    void TearDown() override
    {
        ReaderFixture::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Writes data/<relative> in the game folder.
    void write(const std::string& relative, const std::string& bytes)
    {
        const std::filesystem::path p = folder_ / "data" / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void writeLevel(const std::string& sectionName, const std::string& xml)
    {
        write("levels/" + sectionName + ".xml", xml);
    }
    void writeMesh(const std::string& name)
    {
        const std::vector<char> bytes = loadingtest::quadMesh();
        write("meshes/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // One section "S" at `position` whose level file is `xml`.
    void readSection(const std::string& xml, const std::string& position = "0 0 0")
    {
        write("map.xml", "<map><section name=\"S\" position=\"" + position + "\"/></map>");
        writeLevel("S", xml);
        readMap();
    }

private:
    std::filesystem::path folder_;
};

} // namespace importtest
