// One game step of the girl's controller: her state machine, probes,
// animation and kinematic body, over 10,000 steps of a scripted run (runs
// and turns, sprints, skids, jumps and glides) on a wide box of ground,
// against the physics step alone, timed in the same run. The controller's
// own cost (the step minus its physics) should stay below the physics
// step's. Prints microseconds per step for both and their ratio.
// Usage: bench_girl [anims folder]   (default: the build's game folder)

#include "engine/config/ConfigValues.h"
#include "engine/input/InputManager.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/ShapeAttributes.h"
#include "engine/xml/CollisionGroup.h"
#include "gameplay/camera/Camera.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/AirCurrent.h"
#include "gameplay/objects/Dorvik.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/triggers/PrototypeManager.h"
#include "particles/InterfaceParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "platform/core/Clock.h"
#include "platform/core/FileSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/input/VirtualKeys.h"
#include "scene/animation/AnimationManager.h"
#include "scene/animation/AnimationTarget.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/SkeletalAnimation.h"
#include "scene/animation/XMLImporterAnimations.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace vk = platform::vk;

// The measured steps are ten whole passes of the script, so each of its phases weighs the same in
// the averages. Change this by multiples of kCycleSteps to keep it so.
constexpr int kSteps = 10000;
// Steps run before counting starts. The first pass is 600 steps in by then, so measuring begins at
// the running jumps of phase 3 and ends, ten passes later, at the same point.
constexpr int kWarmSteps = 600;
constexpr int kCycleSteps = 1000; // one pass of the script
constexpr float kStep = 1.0f / 60.0f;
constexpr float kMeshHeight = 1.7f;
using Clock = std::chrono::steady_clock;

const char* const kTemplates[] = {"superSalto",          "impactoChica",       "impactoChicaCemento",
                                  "superSaltoOndaSuelo", "superSaltoLineas",   "chicaVolteretaAro",
                                  "saltoLineas",         "vientoEnCaraLineas", "vientoEnCaraNubes",
                                  "chicaVoltereta",      "golpeVarka"};

// An emitter that does nothing: the bench times the girl, not particles.
class QuietEmitter : public InterfaceParticleEmitter {
public:
    void update(float) override { }
    // The clone starts afresh: neither the position nor the active flag is carried over.
    std::unique_ptr<InterfaceParticleEmitter> clone() const override { return std::make_unique<QuietEmitter>(); }
    void setNumParticles(unsigned) override { }
    // Grants the full request without reserving anything, so a caller sees its emitter fully
    // supplied.
    unsigned allocateParticles(unsigned n) override { return n; }
    void computeNumParticles() override { }
    void releaseParticles() override { }
    void start() override { active = true; }
    void stop() override { active = false; }
    void setPosition(const Vector3& p) override { position_ = p; }
    Vector3 getPosition() const override { return position_; }
    void setDirection(const Vector3&) override { }
    void setParticleType(InterfaceParticleType*, bool) override { }

private:
    Vector3 position_;
};

// Owns the imported animations by name. Map nodes do not move, so the raw pointers handed out stay
// valid while the cache lives, even as more animations are added.
struct Cache : SkeletonCache {
    SkeletalAnimation* addSkeletalAnimation(const std::string& name, std::unique_ptr<SkeletalAnimation> a) override
    {
        // The first animation under a name wins: a duplicate is dropped and the caller gets the
        // one already stored, so use the returned pointer and not the one passed in.
        return types.try_emplace(name, std::move(a)).first->second.get();
    }
    SkeletalAnimation* getSkeletalAnimation(const std::string& name) const override
    {
        auto it = types.find(name);
        return it == types.end() ? nullptr : it->second.get();
    }
    std::map<std::string, std::unique_ptr<SkeletalAnimation>> types;
};

// Catches the animation instance that the importer delivers, until main moves it into the girl. A
// second delivery would replace the first. Mesh requests are ignored, as nothing is drawn here.
struct Target : AnimationTarget {
    void setAnimationInstance(std::unique_ptr<InstanceSkeletalAnimation> i) override { instance = std::move(i); }
    void setSkinnedMesh(const std::string&, LoaderCounter*) override { }
    std::unique_ptr<InstanceSkeletalAnimation> instance;
};

// The keys of one step of the script, in 200-step phases: running with
// turns, sprinting, letting go, running jumps, and a sprint into a super
// jump whose glide is closed before it lands.
void scriptKeys(int step, platform::InputSystem& keys)
{
    // Step 850 gives phase 4 and local 50, which is the sprint; step 905 gives local 105, which is
    // the glide with W and shift released.
    const int phase = (step / 200) % 5;
    const int local = step % 200;
    const bool glide = phase == 4 && local >= 100;
    // In phase 0 the turns repeat every 80 steps: A for 30, straight on for 20, D for 30. In phase
    // 3 jump is pressed at local 0, 60, 120 and 180 and held for 20 steps each time. In phase 4
    // jump is held for four steps from 100, and the wings are closed from 150 to 159.
    const std::pair<uint32_t, bool> wanted[] = {
        {vk::letter('W'), (phase != 2 || local < 20) && !glide},
        {vk::letter('A'), phase == 0 && local % 80 < 30},
        {vk::letter('D'), phase == 0 && local % 80 >= 50},
        {PlayerController::kShiftKey, phase == 1 || (phase == 4 && local < 100)},
        {PlayerController::kJumpKey, (phase == 3 && local % 60 < 20) || (phase == 4 && local >= 100 && local < 104)},
        {PlayerController::kCloseWingsKey, phase == 4 && local >= 150 && local < 160},
    };
    // The input system counts downs and ups: send only the changes.
    static std::map<uint32_t, bool> down;
    for (const auto& [key, on] : wanted) {
        // A key not seen before reads as up, so the very first step sends only the presses of W
        // and A and no releases. The map outlives the call and is not cleared between passes; it
        // must stay in step with the one input system it feeds.
        if (down[key] != on)
            keys.keyEvent(key, on);
        down[key] = on;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string anims = argc > 1 ? argv[1] : platform::executableFolder() + "/../game/data/anims";
    // Checked before anything is copied, so a wrong folder ends the run with no temporary files
    // made.
    if (!fs::exists(fs::path(anims) / "chica.xml")) {
        std::fprintf(stderr, "bench_girl: no girl set under %s (build the game first)\n", anims.c_str());
        return 1;
    }
    // The importer works on a private copy, which leaves the given folder untouched. The process
    // id keeps simultaneous runs apart, and removing the folder first clears what an earlier
    // process with the same id may have left.
    const fs::path copy = fs::temp_directory_path() / ("bench_girl_" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::create_directories(copy);
    fs::copy(fs::path(anims) / "chica", copy / "chica", fs::copy_options::recursive);
    fs::copy_file(fs::path(anims) / "chica.xml", copy / "chica.xml");

    // Game time comes from this clock and moves only when the loop advances it. The measurements
    // use std::chrono::steady_clock instead, so they still see real time.
    platform::FakeClock clock(100000);
    platform::ScopedClock scopedClock(clock);
    ConfigValues& config = ConfigValues::getInstance();
    std::string error;
    if (!config.load((fs::path(NIMBRELS_SOURCE_DIR) / "data" / "config.xml").string(), &error)) {
        std::fprintf(stderr, "bench_girl: %s\n", error.c_str());
        return 1;
    }
    PhysicsManager& physics = PhysicsManager::getInstance();
    PhysicsSettings settings;
    readPhysicsSettings(settings);
    physics.setSettings(settings);
    physics.reset();
    physics.enable();

    // Physics is given a plain pointer to this object while main keeps ownership, so it has to
    // live until the run is over.
    auto ground = std::make_unique<WorldObject>("island");
    // A wide flat mesh (rays against a box this size lose precision),
    // tiled so that its triangles stay moderate.
    auto mesh = std::make_unique<BvhTriangleMeshShapeAttributes>();
    mesh->name = "ground";
    std::vector<Vector3> triangles;
    constexpr float kTile = 50.0f;
    constexpr int kTiles = 40; // 2 km a side
    // The indices run from -20 to 19, so the tiles span -1000 to 1000 on both axes, centred on the
    // girl's start, with 40 x 40 x 2 = 3200 triangles.
    for (int i = -kTiles / 2; i < kTiles / 2; ++i)
        for (int j = -kTiles / 2; j < kTiles / 2; ++j) {
            const Vector3 a(i * kTile, 0, j * kTile), b((i + 1) * kTile, 0, j * kTile),
                c((i + 1) * kTile, 0, (j + 1) * kTile), d(i * kTile, 0, (j + 1) * kTile);
            // Both triangles are wound so that their normals, by the right-hand rule, point up
            // (+y). Swapping two corners would turn a face downwards.
            triangles.insert(triangles.end(), {a, c, b, a, d, c});
        }
    mesh->buildTriangleMesh(triangles);
    physics.createRigidObject("ground", ground.get(), Vector3(), std::move(mesh), 0.0f, CollisionGroups::kIsland,
                              CollisionGroups::kAll, true, true);

    Cache cache;
    Target target;
    XMLImporterAnimations reader(cache, &AnimationManager::getInstance());
    // The trailing slash is needed, as the base path is a plain string prefix. The target has to
    // be set before parsing, because that is where the finished instance arrives.
    reader.basePath = copy.string() + "/";
    reader.targetObject = &target;
    // A successful parse alone is not enough: the girl needs the instance, so its absence also
    // counts as a failed load.
    if (!reader.parseFile(reader.setFile("chica")) || !target.instance) {
        std::fprintf(stderr, "bench_girl: the girl set under %s did not load\n", anims.c_str());
        return 1;
    }
    auto girl = std::make_unique<Dorvik>();
    girl->setName("chica");
    girl->setAnimationInstance(std::move(target.instance));
    auto capsule = std::make_unique<CapsuleShapeAttributes>();
    capsule->radius = 0.3f;
    capsule->height = 1.0f;
    // The body's centre is placed half the mesh height up, at 0.85, and the centre offset below is
    // the same distance down, which leads back to the ground at y = 0. Keep the three uses of
    // kMeshHeight in agreement.
    physics.createKinematicObject(girl.get(), Vector3(0, kMeshHeight * 0.5f, 0), Quaternion(), std::move(capsule),
                                  CollisionGroups::kPlayer, CollisionGroups::kAll, true);
    girl->setCenterOffset(Vector3(0, -kMeshHeight * 0.5f, 0));
    girl->setPosition(Vector3(0, kMeshHeight * 0.5f, 0));
    girl->init();

    CameraManager& cameras = CameraManager::getInstance();
    cameras.setCamera(std::make_unique<Camera>(60.0f, 800, 600, 0.1f, 1000.0f, Vector3(0, 2, -10), Vector3(0, 2, 0),
                                               Vector3(0, 1, 0), 0.5f));
    AirCurrent::Settings current;
    current.up = Vector3(0, 1, 0);
    current.force = 20.0f;
    // The controller looks up the air current and the emitters below by name, so they are
    // registered before it is set up.
    PrototypeManager::getInstance()->addPrototype(PlayerController::kCurrentPrototype,
                                                  std::make_unique<AirCurrent>(current));
    for (const char* name : kTemplates)
        ParticleManager::getInstance()->addEmitterTemplate(new QuietEmitter, name);

    platform::InputSystem keys;
    InputManager input(&keys);
    input.initDevices();
    input.enable();
    PlayerController controller;
    controller.setInput(&input);
    controller.camera = cameras.getCamera();
    if (!controller.setPlayer(girl.get())) {
        std::fprintf(stderr, "bench_girl: %s\n", controller.getSetupError().c_str());
        return 1;
    }
    controller.setInput(&input);
    controller.init();
    // Half a second of physics alone (30 steps of 1/60 s) before she is put into idle, with the
    // controller not yet running.
    for (int i = 0; i < 30; ++i)
        physics.update(kStep);
    controller.boost = 0.0f;
    controller.toIdle(false, false);
    // Every key once, so that the script's first presses count.
    for (uint32_t key : {vk::letter('W'), vk::letter('A'), vk::letter('D'), PlayerController::kShiftKey,
                         PlayerController::kJumpKey, PlayerController::kCloseWingsKey})
        input.isKeyDown(key);

    double physicsUs = 0.0, controllerUs = 0.0;
    int counted = 0;
    std::map<std::string, int> visited;
    for (int step = 0; step < kWarmSteps + kSteps; ++step) {
        // Also true at step 0, so the first pass starts from the same place as the later ones.
        // This work comes before the timers and is charged to neither side.
        if (step % kCycleSteps == 0) {
            // Back to the start for each pass of the script, so that she
            // never runs off the ground.
            girl->setPosition(Vector3(0, kMeshHeight * 0.5f, 0));
            girl->setRotation(Quaternion());
            // A pass ends in the glide phase, whatever state she has reached by then, so effects
            // and state are forced back by hand along with position and rotation.
            controller.stopSprintEffects();
            controller.toIdle(false, false);
        }
        // Keys first, then the input manager, then the controller: in this order a key change is
        // seen in the very step that scripted it.
        scriptKeys(step, keys);
        input.update();
        // The middle time stamp closes the physics span and opens the controller's, so the two do
        // not overlap. Physics queries made inside controller.update count as the controller's
        // cost.
        const auto t0 = Clock::now();
        physics.update(kStep);
        const auto t1 = Clock::now();
        controller.update(kStep);
        const auto t2 = Clock::now();
        clock.advance(16);
        if (step >= kWarmSteps) {
            physicsUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
            controllerUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
            ++counted;
            // Tallied after the last time stamp, so the string and map work is not measured. The
            // tallies add up to the counted steps and show whether the script really reached the
            // states it aims at.
            ++visited[controller.getStateName()];
        }
    }
    // The sums become means per step here; the ratio printed below is controller over physics, so
    // 0.5 would mean half the cost of the physics step.
    physicsUs /= counted;
    controllerUs /= counted;
    std::printf("girl: %d steps of a scripted run after %d warm steps\n", counted, kWarmSteps);
    std::printf("  states visited:");
    for (const auto& [state, steps] : visited)
        std::printf(" %s %d", state.c_str(), steps);
    std::printf("\n");
    std::printf("  the girl's controller (states, probes, animation, body)  %.3f us per step\n", controllerUs);
    std::printf("  the physics step alone                                   %.3f us per step\n", physicsUs);
    std::printf("  ratio %.2f (goal: below 1, the controller costs less than the physics step)\n",
                controllerUs / physicsUs);

    // Teardown goes from users to used: the controller lets go of its world first, then the girl
    // and the ground are destroyed while the physics manager is still up, and only then are the
    // shared managers emptied. The singletons outlive main's locals, so they are cleared by hand.
    controller.setWorld(nullptr);
    girl.reset();
    ground.reset();
    ParticleManager::getInstance()->clear();
    PrototypeManager::getInstance()->clear();
    CameraManager::getInstance().clear();
    physics.reset();
    AnimationManager::getInstance().clear();
    fs::remove_all(copy);
    return 0;
}
