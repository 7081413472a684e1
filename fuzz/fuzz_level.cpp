// libFuzzer target for the level-section readers: any bytes become the
// level file and the low-detail file of one section of a map, read as the
// game reads them (objects of every kind, materials, levels of detail,
// splines, triggers, cameras), then every load task and physics build they
// queued runs (the meshes they name are missing, so each load fails and the
// builds see no triangles), and the world goes. Nothing may crash, leak or
// touch freed memory.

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
#include "platform/core/MessageSink.h"
#include "resources/LoadManager.h"
#include "scene/animation/SplineManager.h"
#include "scene/import/XMLImporterMap.h"
#include "scene/world/MultiSceneNimbrel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || (size && std::fwrite(data, 1, size, out) != size))
        std::abort();
    std::fclose(out);
}

// A game folder of this process (data/map.xml and data/levels/) made the
// working directory, with the shipped configuration's camera keys.
void prepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/fuzz_level_XXXXXX";
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0)
        std::abort();
    if (system("mkdir -p data/levels data/meshes") != 0)
        std::abort();
    const std::string map = "<map><section name=\"F\" position=\"1 2 3\"/><section name=\"G\"/></map>";
    writeFile("data/map.xml", reinterpret_cast<const uint8_t*>(map.data()), map.size());
    if (const char* config = std::getenv("NIMBRELS_FUZZ_CONFIG"))
        ConfigValues::getInstance().load(config);
    ConfigValues::setErrorHandler([](const std::string&) {});
    FileBuffer::setSleepFunction([](uint32_t) {});
}

void clearRegistries()
{
    CameraManager::getInstance().clear();
    TriggerManager::getInstance().clear();
    WayPointManager::getInstance().clear();
    SplineManager::getInstance().clear();
    PrototypeManager::getInstance()->clear();
    AIManager::getInstance()->clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    prepare();
    static platform::MessageCapture messages; // "Error loading" boxes stay quiet
    messages.clear();
    writeFile("data/levels/F.xml", data, size);
    writeFile("data/levels/F_low.xml", data, size);
    writeFile("data/levels/G.xml", data, size / 2);

    {
        TaskQueue pending, finished;
        LoadManager cache(pending, finished);
        auto world = std::make_unique<MultiSceneNimbrel>(nullptr);
        XMLImporterMap map(&cache);
        map.setWorld(world.get());
        map.setVerbose(false);
        map.parseFile(XMLImporterMap::kMapFile);
        map.setWorld(nullptr);
        while (ThreadTask::runOne(pending, finished) || finished.size() > 0)
            cache.processFinishedTasks();
        world.reset();
        clearRegistries();
        cache.clear();
    }
    PhysicsManager::getInstance().reset(); // runs the deferred body deletions
    deleteDefaultWorldObject();
    return 0;
}
