#pragma once
// The game world over recording parts: the parts and sections write every
// call into one event log; the fixture builds sections along x, the girl,
// and completes the loads the world asks for.

#include "../player/GirlRig.h"
#include "WorldFakes.h"

#include "engine/loading/FileBuffer.h"
#include "engine/loading/TaskQueue.h"
#include "engine/loading/ThreadTask.h"
#include "gameplay/camera/Camera.h"
#include "gameplay/camera/NimbrelCameraController.h"
#include "gameplay/camera/TowerCameraController.h"
#include "platform/core/MessageSink.h"
#include "render/device/ContextRender.h"
#include "resources/LoadManager.h"
#include "scene/world/MultiSceneNimbrel.h"
#include "scene/world/SceneNimbrel.h"
#include "scene/world/WorldParts.h"

#include <gtest/gtest.h>

namespace worldtest {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kUploadFrames = 10; // the renderer's start-up states pass in a few frames

// Every call the world makes of its parts, as "what[:argument]".
class RecordingParts final : public WorldParts {
public:
    RecordingParts(EventLog& log, LoadManager& cache) : log_(log), cache_(cache) { }

    void enablePhysics() override { add("enablePhysics"); }
    void enableInput() override { add("enableInput"); }
    void loadInputConfig() override { add("loadInputConfig"); }
    void loadSoundConfig() override { add("loadSoundConfig"); }
    void playSound(const std::string& path) override { add("playSound", path); }
    void playStream(const std::string& path) override { add("playStream", path); }
    void stopAllSoundEffects() override { add("stopAllSoundEffects"); }
    void registerCollisionCallback(InterfacePhysicsOwner* object, InterfaceCollisionHandler* handler,
                                   uint32_t mask) override
    {
        contactObject = object;
        contactHandler = handler;
        add("registerCollisionCallback", std::to_string(mask));
    }
    LoadManager& getCache() override { return cache_; }
    void clearLevelObjects() override { add("clearLevelObjects"); }
    void spawnPendingBots(bool firstSpawn) override { add("spawnPendingBots", firstSpawn ? "1" : "0"); }
    void initBots() override { add("initBots"); }
    void updateBots(float) override { add("updateBots"); }
    void runCinematicEvents() override { add("runCinematicEvents"); }
    void initTriggers() override { add("initTriggers"); }
    void updateTriggers(const Vector3& point) override
    {
        triggerPoint = point;
        add("updateTriggers");
    }
    void resetTriggers() override { add("resetTriggers"); }
    CameraController* getCameraController(const std::string& name) override
    {
        if (name == MultiSceneNimbrel::kOrbitCamera)
            return &orbit;
        if (name == MultiSceneNimbrel::kTowerCamera)
            return &tower;
        return nullptr;
    }
    Camera* getRenderCamera() override { return &camera; }
    bool hasRandomCameras() override { return randomCameras; }
    bool isTutorialEnabled() override { return tutorials; }
    void setRandomCamera(bool on) override { add("setRandomCamera", on ? "1" : "0"); }
    void resetAllCameras() override { add("resetAllCameras"); }
    void updateCameras(float, const Vector3& playerPosition) override
    {
        cameraPlayerPoint = playerPosition;
        add("updateCameras");
    }
    void updateProjectiles(float) override { add("updateProjectiles"); }
    void resetDebugController() override { add("resetDebugController"); }
    void runDelayedCommands(uint32_t nowMs) override { add("runDelayedCommands", std::to_string(nowMs)); }
    void setScriptPlayerController(Controller* controller) override
    {
        scriptController = controller;
        add("setScriptPlayerController");
    }
    void setPlotScreen(uint32_t width, uint32_t height) override
    {
        add("setPlotScreen", std::to_string(width) + "x" + std::to_string(height));
    }
    void stopAllPlots() override { add("stopAllPlots"); }
    void pushMenu(int id) override { add("pushMenu", std::to_string(id)); }
    bool setScreenColor(Effect*, const Vector3&) override { return false; }
    void reportError(const std::string& message) override { add("error", message); }
    uint32_t getLastFileArrival() override { return lastFileArrival; }
    std::vector<std::string> getUnfinishedFiles() override { return unfinishedFiles; }

    uint32_t lastFileArrival = 0;
    std::vector<std::string> unfinishedFiles;
    Camera camera{75, 1280, 720, 0.1f, 3950, {}, {}, {}, 0.35f};
    NimbrelCameraController orbit{&camera};
    TowerCameraController tower{{}, {}, {}, 1};
    bool randomCameras = true;
    bool tutorials = false;
    InterfacePhysicsOwner* contactObject = nullptr;
    InterfaceCollisionHandler* contactHandler = nullptr;
    Controller* scriptController = nullptr;
    Vector3 triggerPoint;
    Vector3 cameraPlayerPoint;

private:
    void add(const std::string& what, const std::string& argument = {})
    {
        log_.events.push_back(argument.empty() ? what : what + ":" + argument);
    }
    EventLog& log_;
    LoadManager& cache_;
};

// A section that writes its slots into the log.
class FakeSection final : public SceneNimbrel {
public:
    FakeSection(EventLog& log, const std::string& name, bool noContains = false)
        : SceneNimbrel(name, noContains), log_(log)
    {
    }
    void computeBounds() override
    {
        log_.add("computeBounds", getName());
        SceneNimbrel::computeBounds();
    }
    void initAfterLoad() override
    {
        log_.add("initAfterLoad", getName());
        SceneNimbrel::initAfterLoad();
    }
    void createEmitters() override
    {
        log_.add("createEmitters", getName());
        SceneNimbrel::createEmitters();
    }
    void setActive(bool on) override
    {
        log_.add(on ? "setActive1" : "setActive0", getName());
        SceneNimbrel::setActive(on);
    }
    void update(float dt) override
    {
        log_.add("update", getName());
        SceneNimbrel::update(dt);
    }
    void resetObjects() override
    {
        log_.add("resetObjects", getName());
        SceneNimbrel::resetObjects();
    }
    void setEmittersActive(bool on) override
    {
        log_.add(on ? "emittersOn" : "emittersOff", getName());
        SceneNimbrel::setEmittersActive(on);
    }
    // The wake and the sleep switch the air currents.
    void enableObjectsOfType(int type, bool on) override
    {
        log_.add(on ? "wake" : "sleep", getName());
        SceneNimbrel::enableObjectsOfType(type, on);
    }

private:
    EventLog& log_;
};

class FakeInterestPoint final : public InterfaceWorldObject {
public:
    FakeInterestPoint(EventLog& log, std::string label) : log_(log), label_(std::move(label)) { }
    void init() override { log_.add("init", label_); }
    void setEnable(bool on) override
    {
        log_.add(on ? "show" : "hide", label_);
        InterfaceWorldObject::setEnable(on);
    }

private:
    EventLog& log_;
    std::string label_;
};

// A world of sections along x, 20 units apart (section i spans
// [20i - 5, 20i + 5]), the girl and, after init, the sky's loads completed
// (their files are missing, so they load without data) and the uploads
// done.
class GameWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileBuffer::setSleepFunction([](uint32_t) {}); // a missing file fails at once
        girlsSetUp();
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, 64, 64, false}, gpu::Backend::Null));
        renderer.init(&context);
        world.setParts(std::make_unique<RecordingParts>(log, cache));
        renderer.setCamera(&parts().camera);
    }
    void TearDown() override
    {
        FileBuffer::setSleepFunction(nullptr);
        ParticleManager::getInstance()->clear();
        PrototypeManager::getInstance()->clear();
        CameraManager::getInstance().clear();
    }
    // What the girl's controller finds at its set-up: her air current, the
    // strike camera and her emitter templates.
    static void girlsSetUp()
    {
        PrototypeManager::getInstance()->clear();
        PrototypeManager::getInstance()->addPrototype(PlayerController::kCurrentPrototype,
                                                      std::make_unique<AirCurrent>(AirCurrent::Settings()));
        CameraManager::getInstance().clear();
        CameraManager::getInstance().addController(PlayerController::kStrikeCamera,
                                                   std::make_unique<AirshockCameraController>(10.0f));
        ParticleManager::getInstance()->clear();
        for (const char* name : girlrig::kEmitterTemplates)
            ParticleManager::getInstance()->addEmitterTemplate(
                new girlrig::RecordingEmitter(std::make_shared<girlrig::EmitterLog>()), name);
    }

    FakeSection* addSection(const std::string& name, float x, bool noContains = false)
    {
        auto section = std::make_unique<FakeSection>(log, name, noContains);
        auto* ground = new FakeObject(log, name + "_ground", true);
        ground->box = Box{{x - 5, -5, -5}, {x + 5, 5, 5}};
        section->addObject(name + "_ground", ground, false);
        section->SceneNimbrel::computeBounds();
        FakeSection* raw = section.get();
        world.addScene(std::move(section));
        return raw;
    }
    void addSections(int count)
    {
        for (int i = 0; i < count; ++i)
            addSection("S" + std::to_string(i), 20.0f * static_cast<float>(i));
    }
    void addGirl(const Vector3& at)
    {
        auto girl = std::make_unique<FakeObject>(log, "chica");
        girl->withRecord();
        girl->setPosition(at);
        world.setPlayer(girl.get());
        world.adoptObject(std::move(girl));
    }
    // Runs every queued load task, the fixture's and the process-wide cache's
    // (the renderer's own), and completes it, as the loader thread and the
    // game steps would.
    void loadAll()
    {
        LoadManager& global = LoadManager::getInstance();
        while (ThreadTask::runOne(pending, finished) || finished.size() > 0 ||
               ThreadTask::runOne(global.getPendingQueue(), global.getFinishedQueue()) ||
               global.getFinishedQueue().size() > 0) {
            cache.processFinishedTasks();
            global.processFinishedTasks();
        }
    }
    // Frames until the renderer has left its upload state (or a bound).
    void drawUntilUploaded()
    {
        for (int i = 0; i < kUploadFrames && !renderer.isUploadDone(); ++i) {
            loadAll();
            renderer.render();
        }
        ASSERT_TRUE(renderer.isUploadDone())
            << "still in " << renderer.getStateName() << " with " << renderer.getShaderRequestCount() << " shaders, "
            << renderer.getPendingMeshCount() << " meshes, " << renderer.getPendingTextureCount() << " textures, "
            << renderer.getPlayerQueue().getPending().size() << "+" << renderer.getObjectQueue().getPending().size()
            << "+" << renderer.getGolemQueue().getPending().size() << "+" << renderer.getEdgeList().getPending().size()
            << " records waiting";
    }
    // init, every load completed, one frame: the next update finishes loading.
    void readyToFinish()
    {
        world.init();
        loadAll();
        drawUntilUploaded();
    }
    void finish()
    {
        readyToFinish();
        world.update(kStep, false);
        ASSERT_TRUE(world.isFinishedLoading());
    }
    RecordingParts& parts() { return static_cast<RecordingParts&>(world.getParts()); }
    // The log without the section grounds' own lines.
    std::vector<std::string> events() const
    {
        std::vector<std::string> kept;
        for (const std::string& e : log.events) {
            if (e.size() < 7 || e.compare(e.size() - 7, 7, "_ground") != 0)
                kept.push_back(e);
        }
        return kept;
    }

    // The shipped configuration (the girl's sections), read ahead of the renderer.
    struct ShippedConfig {
        ShippedConfig() { ConfigValues::getInstance().load(std::string(NIMBRELS_SOURCE_DIR) + "/data/config.xml"); }
    } config_;
    platform::MessageCapture messages; // the sky's missing files
    EventLog log;
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    ContextRender context; // over the recording device
    RecordingRender renderer;
    MultiSceneNimbrel world{&renderer};
};

} // namespace worldtest
