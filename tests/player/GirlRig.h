#pragma once
// The girl rig: a headless world in which her controller runs as in the
// game. A real physics world with a flat box of island ground (top at
// y = 0), the girl (`Dorvik`) with her kinematic capsule and the demo's
// animation set, the demo configuration, her input through the input
// layer's test feed, a fake millisecond clock, the render camera, the
// strike and orbit cameras, the prototype "player_current", the eleven
// emitter templates (recording), a world that records the screen effects
// and sections, and Lua with the script facade. One game step is: input,
// physics, the controller.

#include "../animation/AnimationFixture.h"
#include "engine/config/ConfigValues.h"
#include "engine/input/InputManager.h"
#include "engine/physics/KinematicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/ShapeAttributes.h"
#include "engine/xml/CollisionGroup.h"
#include "gameplay/camera/AirshockCameraController.h"
#include "gameplay/camera/Camera.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/camera/NimbrelCameraController.h"
#include "gameplay/objects/AirCurrent.h"
#include "gameplay/objects/Dorvik.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/player/PlayerWorld.h"
#include "gameplay/triggers/PrototypeManager.h"
#include "logic/facade/LogicManager.h"
#include "logic/scripting/ScriptingManager.h"
#include "particles/InterfaceParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "platform/core/Clock.h"
#include "platform/input/InputSystem.h"
#include "platform/input/VirtualKeys.h"
#include "scene/animation/XMLImporterAnimations.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace girlrig {

namespace fs = std::filesystem;
namespace vk = platform::vk;

constexpr float kStep = 1.0f / 60.0f;
constexpr float kMeshHeight = 1.7f;     // her mesh box; the centre offset is half of it down
constexpr float kCapsuleRadius = 0.3f;  // her body, a little shorter than the mesh box
constexpr float kCapsuleHeight = 1.0f;  // its cylindrical part
constexpr uint32_t kStartTime = 100000; // ms on the fake clock

// The emitter templates the controller asks for.
inline const char* const kEmitterTemplates[] = {
    "superSalto",        "impactoChica",      "impactoChicaCemento", "superSaltoOndaSuelo",
    "superSaltoLineas",  "chicaVolteretaAro", "saltoLineas",         "vientoEnCaraLineas",
    "vientoEnCaraNubes", "chicaVoltereta",    "golpeVarka",
};

// What happens to an emitter and its clones.
struct EmitterLog {
    int starts = 0;
    int stops = 0;
    Vector3 position;
    Vector3 direction;
};

class RecordingEmitter : public InterfaceParticleEmitter {
public:
    explicit RecordingEmitter(std::shared_ptr<EmitterLog> log) : log_(std::move(log)) { }
    void update(float) override { }
    std::unique_ptr<InterfaceParticleEmitter> clone() const override
    {
        return std::make_unique<RecordingEmitter>(std::make_shared<EmitterLog>());
    }
    void setNumParticles(unsigned) override { }
    unsigned allocateParticles(unsigned n) override { return n; }
    void computeNumParticles() override { }
    void releaseParticles() override { }
    void start() override
    {
        ++log_->starts;
        active = true;
    }
    void stop() override
    {
        ++log_->stops;
        active = false;
    }
    void setPosition(const Vector3& p) override { log_->position = p; }
    Vector3 getPosition() const override { return log_->position; }
    void setDirection(const Vector3& d) override { log_->direction = d; }
    void setParticleType(InterfaceParticleType*, bool) override { }
    const EmitterLog& log() const { return *log_; }

private:
    std::shared_ptr<EmitterLog> log_;
};

// The world and renderer as the girl sees them; records what she asks.
class RigWorld : public PlayerWorld {
public:
    struct EffectCall {
        std::string name;
        std::string op; // "restart" or "color"
        Vector3 color;
        float duration, fadeIn, fadeOut;
    };

    Scene* getSceneAt(const Vector3& point) override
    {
        for (auto& [section, box] : sections)
            if (point.x >= box.first.x && point.x < box.second.x)
                return section;
        return nullptr;
    }
    void setSceneEmittersActive(Scene* section, bool on) override { emitterSwitches.push_back({names[section], on}); }
    const std::string& getSceneName(const Scene* section) const override
    {
        static const std::string none;
        auto it = names.find(const_cast<Scene*>(section));
        return it == names.end() ? none : it->second;
    }
    void setCheckpoint(const std::string& name, bool force) override { checkpoints.push_back({name, force}); }
    void addDynamicObject(WorldObject* object, const std::string& name) override { dynamic[name] = object; }
    bool hasScreenEffect(const std::string& name) const override { return effects.count(name) != 0; }
    void restartScreenEffect(const std::string& name, float d, float fi, float fo) override
    {
        effectCalls.push_back({name, "restart", Vector3(), d, fi, fo});
    }
    void showScreenColor(const std::string& name, const Vector3& c, float d, float fi, float fo) override
    {
        effectCalls.push_back({name, "color", c, d, fi, fo});
    }

    // A section covering x in [minX, maxX).
    Scene* addSection(const std::string& name, float minX, float maxX)
    {
        tags_.push_back(std::make_unique<char>());
        Scene* section = reinterpret_cast<Scene*>(tags_.back().get());
        sections[section] = {Vector3(minX, 0, 0), Vector3(maxX, 0, 0)};
        names[section] = name;
        return section;
    }

    std::map<Scene*, std::pair<Vector3, Vector3>> sections;
    std::map<Scene*, std::string> names;
    std::vector<std::pair<std::string, bool>> emitterSwitches;
    std::vector<std::pair<std::string, bool>> checkpoints;
    std::map<std::string, WorldObject*> dynamic;
    std::set<std::string> effects{PlayerController::kWarningEffect, PlayerController::kColorEffect};
    std::vector<EffectCall> effectCalls;

private:
    std::vector<std::unique_ptr<char>> tags_; // stand-in section identities
};

inline void keepGoing(const std::string& message) { ADD_FAILURE() << "configuration error: " << message; }

// The demo's animation sets copied once per process to a writable place
// (the mesh cache is written beside them).
inline const fs::path& animationCopy()
{
    static const fs::path copy = [] {
        fs::path to = fs::temp_directory_path() / ("girl_rig_anims_" + std::to_string(::getpid()));
        fs::remove_all(to);
        fs::create_directories(to);
        fs::copy(fs::path(NIMBRELS_GAME_DIR) / "data" / "anims" / "chica", to / "chica", fs::copy_options::recursive);
        fs::copy_file(fs::path(NIMBRELS_GAME_DIR) / "data" / "anims" / "chica.xml", to / "chica.xml");
        fs::remove(to / "chica" / "chica.mesh");
        return to;
    }();
    return copy;
}

class GirlRig {
public:
    // `attach`: set the girl up as the world does (setPlayer, init).
    explicit GirlRig(bool attach = true)
    {
        ConfigValues::setErrorHandler(&keepGoing);
        ConfigValues& config = ConfigValues::getInstance();
        std::string error;
        EXPECT_TRUE(config.load((fs::path(NIMBRELS_SOURCE_DIR) / "data" / "config.xml").string(), &error)) << error;

        ScriptingManager& host = ScriptingManager::getInstance();
        host.release();
        fs::path empty = fs::path(NIMBRELS_BINARY_DIR) / "girl_rig_scripts";
        fs::create_directories(empty);
        host.init(empty.string() + "/");
        LogicManager::getInstance().restart();
        run("ran = ''\n"
            "function record(what) ran = ran .. (ran == '' and '' or ' ') .. what end\n"
            "function afterDeath() record('afterDeath') end\n"
            "function activeCamera(name) record('activeCamera:' .. name) end\n"
            "function onResetNimbrels_J_PuenteYEntradaTorre() record('onResetBridge') end");

        PhysicsManager& physics = PhysicsManager::getInstance();
        PhysicsSettings settings;
        readPhysicsSettings(settings);
        physics.setSettings(settings);
        physics.reset();
        physics.enable();

        ground = std::make_unique<WorldObject>("island");
        ground->setName("ground");
        auto box = std::make_unique<BoxShapeAttributes>();
        box->halfExtents = Vector3(50, 1, 50);
        physics.createRigidObject("ground", ground.get(), Vector3(0, -1, 0), std::move(box), 0.0f,
                                  CollisionGroups::kIsland, CollisionGroups::kAll, true, true);

        AnimationManager::getInstance().clear();
        XMLImporterAnimations reader(cache, &AnimationManager::getInstance());
        reader.basePath = animationCopy().string() + "/";
        reader.targetObject = &target;
        EXPECT_TRUE(reader.parseFile(reader.setFile("chica")));

        girl = std::make_unique<Dorvik>();
        girl->setName("chica");
        girl->setAnimationInstance(std::move(target.instance));
        auto capsule = std::make_unique<CapsuleShapeAttributes>();
        capsule->radius = kCapsuleRadius;
        capsule->height = kCapsuleHeight;
        physics.createKinematicObject(girl.get(), Vector3(0, kMeshHeight * 0.5f, 0), Quaternion(), std::move(capsule),
                                      CollisionGroups::kPlayer, CollisionGroups::kAll, true);
        girl->setCenterOffset(Vector3(0, -kMeshHeight * 0.5f, 0));
        girl->setPosition(Vector3(0, kMeshHeight * 0.5f, 0));
        girl->init();

        CameraManager& cameras = CameraManager::getInstance();
        cameras.clear();
        cameras.setCamera(std::make_unique<Camera>(60.0f, 800, 600, 0.1f, 1000.0f, Vector3(0, 2, -10), Vector3(0, 2, 0),
                                                   Vector3(0, 1, 0), 0.5f));
        cameras.addController(PlayerController::kStrikeCamera, std::make_unique<AirshockCameraController>(10.0f));
        cameras.addController(PlayerController::kOrbitCamera,
                              std::make_unique<NimbrelCameraController>(cameras.getCamera()));

        PrototypeManager::getInstance()->clear();
        AirCurrent::Settings current;
        current.up = Vector3(0, 1, 0);
        current.force = 20.0f;
        PrototypeManager::getInstance()->addPrototype(PlayerController::kCurrentPrototype,
                                                      std::make_unique<AirCurrent>(current));

        ParticleManager::getInstance()->clear();
        for (const char* name : kEmitterTemplates)
            ParticleManager::getInstance()->addEmitterTemplate(new RecordingEmitter(std::make_shared<EmitterLog>()),
                                                               name);

        input = std::make_unique<InputManager>(&system);
        input->initDevices();
        controller = std::make_unique<PlayerController>();
        controller->setInput(input.get());
        controller->setWorld(&world);
        controller->camera = cameras.getCamera();
        if (attach) {
            EXPECT_TRUE(controller->setPlayer(girl.get())) << controller->getSetupError();
            controller->setInput(input.get());
            controller->init();
            EXPECT_EQ(controller->getSetupError(), "");
        }
    }

    ~GirlRig()
    {
        controller.reset();
        input.reset();
        girl.reset();
        ground.reset();
        ParticleManager::getInstance()->clear();
        PrototypeManager::getInstance()->clear();
        CameraManager::getInstance().clear();
        PhysicsManager::getInstance().reset();
        AnimationManager::getInstance().clear();
        LogicManager::getInstance().restart();
        ConfigValues::getInstance().clear();
        ConfigValues::setErrorHandler(nullptr);
    }

    // Keys held from now on; the first query of each registers it, so a
    // step with the keys down comes before the one that should see them.
    void press(uint32_t key) { system.keyEvent(key, true); }
    // Pressed and registered: the next step sees it held (and pressed).
    void hold(uint32_t key)
    {
        system.keyEvent(key, true);
        input->isKeyDown(key);
        input->isKeyPressed(key);
    }
    void release(uint32_t key) { system.keyEvent(key, false); }
    // Input, physics, the controller; the clock moves one step.
    void step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            input->update();
            PhysicsManager::getInstance().update(kStep);
            controller->update(kStep);
            clock.advance(16);
            LogicManager::getInstance().getSequencer()->update(platform::timeGetTime());
        }
    }
    // Lets the physics settle her on the ground without the controller.
    void settle(int steps = 30)
    {
        for (int i = 0; i < steps; ++i)
            PhysicsManager::getInstance().update(kStep);
        girl->move(Vector3());
    }

    static void run(const std::string& code) { ScriptingManager::getInstance().doString(code); }
    static std::string ran()
    {
        lua_State* L = ScriptingManager::getInstance().luaState();
        lua_getglobal(L, "ran");
        std::string text = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
        lua_settop(L, 0);
        return text;
    }
    const EmitterLog& emitterLog(InterfaceParticleEmitter* emitter) const
    {
        return static_cast<RecordingEmitter*>(emitter)->log();
    }

    platform::FakeClock clock{kStartTime};
    platform::ScopedClock scopedClock{clock};
    platform::InputSystem system;
    animtest::FakeCache cache;
    animtest::FakeTarget target;
    RigWorld world;
    std::unique_ptr<WorldObject> ground;
    std::unique_ptr<Dorvik> girl;
    std::unique_ptr<InputManager> input;
    std::unique_ptr<PlayerController> controller;
};

} // namespace girlrig
