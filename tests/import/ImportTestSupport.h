#pragma once
// A scratch game folder for the level readers: the test runs in it (the
// readers name ".\data\map.xml" and ".\data\levels\..." as the game does),
// with its own load queues and cache, a world without renderer, a fresh
// physics world and every registry the readers fill emptied before and
// after.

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
}

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::path(NIMBRELS_BINARY_DIR) / "import_scratch" /
                  (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "data" / "levels");
        std::filesystem::create_directories(folder_ / "data" / "meshes");
        FileBuffer::setSleepFunction([](uint32_t) {}); // a missing file fails at once
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        // The orbit camera reads section "camera" of the shipped configuration.
        ASSERT_TRUE(ConfigValues::getInstance().load(std::string(NIMBRELS_SOURCE_DIR) + "/data/config.xml"));
        PhysicsSettings settings;
        PhysicsManager::getInstance().setSettings(settings);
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
        std::filesystem::current_path(previous_);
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
    void writeLevel(const std::string& section, const std::string& xml) { write("levels/" + section + ".xml", xml); }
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
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

} // namespace importtest
