// The set pieces and the moving ground on a fixed clock, with a fake
// cinematic registry and a fake script door: the bridge's assembly and its
// enable / disable / reset matrix, the altar's activation and the reset that
// tells the level script, the altar ray's glow, platforms and islands
// carrying objects, the wall's reset, and owners dropping destroyed parts.
#include "../physics/PhysicsTestSupport.h"

#include "gameplay/ai/Controller.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/camera/FixedCameraController.h"
#include "gameplay/objects/AirCurrent.h"
#include "gameplay/objects/Altar.h"
#include "gameplay/objects/AltarRay.h"
#include "gameplay/objects/BridgePart.h"
#include "gameplay/objects/BridgeSection.h"
#include "gameplay/objects/CinematicDoor.h"
#include "gameplay/objects/MovingIsland.h"
#include "gameplay/objects/MovingPlataform.h"
#include "gameplay/objects/PhysicalWall.h"
#include "gameplay/objects/ScriptDoor.h"
#include "gameplay/objects/WorldLookup.h"
#include "platform/core/Random.h"
#include "render/frame/RenderObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Cinematics by name; the test says which play.
class FakeCinematics : public CinematicDoor {
public:
    int getCinematicId(const std::string& name) const override
    {
        auto it = ids.find(name);
        return it == ids.end() ? -1 : it->second;
    }
    // Logs every request, even one for id -1, which shows as "play ?"; only a known id is marked
    // as running.
    void playCinematic(int id, float, bool loop, bool) override
    {
        calls.push_back("play " + nameOf(id) + (loop ? " loop" : ""));
        if (id >= 0)
            playing[id] = true;
    }
    // Uses find() because operator[] would add entries and cannot be called on a const map.
    bool isCinematicPlaying(int id) const override
    {
        auto it = playing.find(id);
        return it != playing.end() && it->second;
    }
    void setCinematicPosition(int, float) override { }
    bool stopCinematic(int id) override
    {
        calls.push_back("stop " + nameOf(id));
        // Read before the entry is cleared, so the caller learns whether there was something to
        // stop.
        const bool was = isCinematicPlaying(id);
        playing[id] = false;
        return was;
    }
    // Time never moves here, so a cinematic runs until it is stopped or a test clears its entry in
    // playing.
    float getCinematicTime(int) const override { return 0.0f; }
    float getCinematicDuration(int) const override { return 1.0f; }

    std::string nameOf(int id) const
    {
        for (const auto& [name, known] : ids)
            if (known == id)
                return name;
        return "?";
    }

    std::map<std::string, int> ids;
    std::map<int, bool> playing;
    std::vector<std::string> calls;
};

// One object plays both doors, so the script calls and the names that can be looked up are kept in
// one place. SetUp() installs it twice, once for each interface.
class FakeScripts : public ScriptDoor, public WorldLookup {
public:
    // Copies the text, as a string_view need not outlive the call.
    void executeScript(std::string_view code, InterfaceWorldObject*) override { calls.emplace_back(code); }
    void callFunction(std::string_view function, std::initializer_list<std::string_view>,
                      InterfaceWorldObject* caller) override
    {
        // The cast reaches the object's name for the log; a null caller or one of another type
        // leaves the function name alone. The arguments are not recorded.
        auto* object = dynamic_cast<WorldObject*>(caller);
        calls.push_back(std::string(function) + (object ? " by " + object->getName() : ""));
    }
    void forgetObject(InterfaceWorldObject*) override { }
    Controller* getPlayerController() const override { return girl; }
    InterfaceWorldObject* findWorldObject(const std::string& name) override
    {
        auto it = objects.find(name);
        return it == objects.end() ? nullptr : it->second;
    }

    std::vector<std::string> calls;
    std::map<std::string, InterfaceWorldObject*> objects;
    Controller* girl = nullptr;
};

class SetPiecesTest : public PhysicsTest {
protected:
    // The camera manager is a singleton, so it is emptied of whatever came before and given a
    // fresh camera for the altar to move. The physics manager is not enabled here; inWorld() does
    // that.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        previousCinematics_ = CinematicDoor::get();
        previousScripts_ = ScriptDoor::get();
        previousLookup_ = WorldLookup::get();
        CinematicDoor::set(&cinematics);
        ScriptDoor::set(&scripts);
        WorldLookup::set(&scripts);
        CameraManager::getInstance().clear();
        CameraManager::getInstance().setCamera(
            std::make_unique<Camera>(75.0f, 1280, 720, 0.1f, 3950.0f, Vector3(), Vector3(), Vector3(), 0.35f));
    }
    // The order matters: the objects die while the fakes are still installed and before the
    // physics is torn down, so their destructors run with both in place.
    void TearDown() override
    {
        CameraManager::getInstance().clear();
        objects.clear();
        CinematicDoor::set(previousCinematics_);
        ScriptDoor::set(previousScripts_);
        WorldLookup::set(previousLookup_);
        PhysicsTest::TearDown();
    }

    // Builds an object, keeps it until TearDown() and lists it under its name for the fake lookup.
    // A second object with the same name, as in the tests that loop, replaces the first in the
    // lookup while both stay alive.
    template <class T, class... Args> T* make(const std::string& name, Args&&... args)
    {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        object->setName(name);
        T* raw = object.get();
        objects.push_back(std::move(object));
        scripts.objects[name] = raw;
        return raw;
    }
    // A static box body for the object, in the world at once.
    void giveBody(WorldObject* object)
    {
        // The body is created at the object's present position, so an object that should stand
        // elsewhere must be placed before this call.
        manager().createRigidObject(object->getName(), object, object->getPosition(), boxShape(1, 1, 1), 0.0f, 2, -1,
                                    true, true);
    }
    bool inWorld(WorldObject* object)
    {
        // Enabled on each call since SetUp() does not do it; then one physics step passes before
        // the state is read.
        manager().enable();
        manager().update(kStep);
        return object->getPhysicObject()->isInWorld();
    }

    FakeCinematics cinematics;
    FakeScripts scripts;
    std::vector<std::unique_ptr<WorldObject>> objects;

private:
    CinematicDoor* previousCinematics_ = nullptr;
    ScriptDoor* previousScripts_ = nullptr;
    WorldLookup* previousLookup_ = nullptr;
};

Matrix at(float x, float y, float z) { return matrixTranslation(x, y, z); }

TEST_F(SetPiecesTest, ABridgePartEasesOutToItsFinalPoseAndSnapsAtNinetyPercentOfItsTime)
{
    // The part draws its duration from the engine's random numbers when it is built. The test
    // draws the same number first and seeds again, so nothing else may draw between the second
    // seed and make(). A draw of 0 gives 1 s and one of 32767 gives 3 s.
    engineSeed(1);
    const float expected = 1.0f + 2.0f * float(engineRand()) / 32767.0f;
    engineSeed(1);
    const Matrix final = matrixRotationY(1.0f) * at(0, 10, 0);
    // The first pose is the final one and the second is the level's; setMatrix() then says where
    // the part stands now.
    BridgePart* part = make<BridgePart>("part", final, at(0, 0, 0));
    part->setMatrix(at(0, 0, 0));
    EXPECT_FLOAT_EQ(part->getDuration(), expected);
    EXPECT_GE(part->getDuration(), 1.0f);
    EXPECT_LE(part->getDuration(), 3.0f);

    part->startMoving();
    int steps = 0;
    float last = 0.0f;
    // The longest part snaps after 0.9 of 3 s, about 162 steps, so 400 is just a stop for one that
    // never arrives.
    while (part->isMoving() && steps < 400) {
        part->update(kDt);
        ++steps;
        // Asked again after the update, because the step that snaps jumps to the final pose and
        // leaves the curve.
        if (part->isMoving()) {
            EXPECT_GT(part->getPosition().y, last); // always onwards
            last = part->getPosition().y;
            // The share of the time that has gone. The curve t(2 - t) starts fast and slows down:
            // at t = 0.5 it gives 0.75, a height of 7.5 out of 10.
            const float t = steps * kDt / part->getDuration();
            EXPECT_NEAR(last, 10.0f * t * (2.0f - t), 1e-3f);
        }
    }
    // Snapped when 90% of the time had gone (e = t(2 - t) = 0.99).
    EXPECT_NEAR(steps * kDt, 0.9f * part->getDuration(), kDt + 1e-4f);
    // Exact equality holds because the last step sets the final pose instead of easing to it; at t
    // = 0.9 the curve alone would give 9.9.
    EXPECT_EQ(part->getPosition(), Vector3(0, 10, 0));
    EXPECT_EQ(part->getRotation(), part->getFinalRotation());
}

TEST_F(SetPiecesTest, ABridgeSectionComesCollapsesAndGoesBackToTheLevelsStateOnANewGame)
{
    cinematics.ids = {{"S_puente", 3}};
    struct Case {
        bool initiallyEnabled;
    } cases[] = {{true}, {false}};
    // Runs the same steps from both starting states, since reset() must return to the level's
    // state and not simply to enabled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initiallyEnabled ? "initially enabled" : "initially disabled");
        BridgeSection* bridge = make<BridgeSection>("S_puente", "ERROR", c.initiallyEnabled);
        bridge->setEnable(c.initiallyEnabled);
        giveBody(bridge);
        BridgePart* part = make<BridgePart>("tramo", at(0, 5, 0), at(0, 0, 0));
        part->setMatrix(at(0, 0, 0));
        bridge->setParts({part});
        bridge->init();
        EXPECT_EQ(inWorld(bridge), c.initiallyEnabled);

        // The script switches it the other way.
        bridge->setEnable(!c.initiallyEnabled);
        EXPECT_TRUE(bridge->isChanged());
        EXPECT_EQ(inWorld(bridge), !c.initiallyEnabled);
        EXPECT_EQ(part->isMoving(), !c.initiallyEnabled); // a bridge that comes assembles

        // Moves and hides the part, to show that the level matrix checked below is kept apart from
        // the current one.
        part->setMatrix(at(7, 7, 7));
        part->setVisible(false);
        cinematics.calls.clear();
        bridge->reset();
        EXPECT_EQ(bridge->isEnable(), c.initiallyEnabled);
        EXPECT_FALSE(bridge->isChanged());
        EXPECT_EQ(inWorld(bridge), c.initiallyEnabled);
        // Going back to enabled means assembling again, with no cinematic. Going back to disabled
        // plays the looping one that bears the bridge's name.
        if (c.initiallyEnabled) {
            EXPECT_TRUE(part->isMoving()); // from its level pose to its final one
            EXPECT_TRUE(cinematics.calls.empty());
        } else {
            EXPECT_EQ(cinematics.calls, (std::vector<std::string>{"play S_puente loop"}));
        }
        EXPECT_EQ(part->getLevelMatrix().translation(), Vector3(0, 0, 0));
        bridge->destroy();
        EXPECT_FALSE(part->isVisible()); // no record: nothing to show
    }
}

TEST_F(SetPiecesTest, AnAltarActivatesUnderItsCameraAndItsResetTellsTheScriptOnlyAfterwards)
{
    cinematics.ids = {{"altar01_idle", 1}, {"altar01_activate", 2}, {"altar01_activeIdle", 3}};
    WorldObject* ray = make<WorldObject>("S_altar01Rayo", "altarRay");
    Altar* altar = make<Altar>("S_altar01", "altar01", "S_altar01Rayo", "S");
    CinematicNodeObject* piece = make<CinematicNodeObject>("S_altar01Parte1", "altarPart", at(1, 2, 3));
    // Off its level pose, so that init() has something to put right.
    piece->setMatrix(at(9, 9, 9));
    altar->setParts({piece});
    // A plain controller is enough, as the altar's effect on the girl is seen through isActive().
    struct Girl : Controller {
    } girl;
    scripts.girl = &girl;
    CameraManager& cameras = CameraManager::getInstance();
    auto camera = std::make_unique<FixedCameraController>(Vector3(), Vector3(4, 4, 4), Vector3(), 10.0f);
    // Starts inactive, so finding it enabled later proves that the altar did it. The bare pointer
    // is kept because ownership moves to the manager.
    camera->setActive(false);
    CameraController* altarCamera = camera.get();
    // The altar finds its camera under its own name plus "Camera".
    cameras.addController("S_altar01Camera", std::move(camera));

    // The ray and the parts must be in place by now: the call resolves the target by name, returns
    // the piece to its level pose and starts the idle.
    altar->init();
    EXPECT_EQ(piece->getPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(altar->getAltarTarget(), ray);
    EXPECT_EQ(cinematics.calls, (std::vector<std::string>{"play altar01_idle loop"}));

    // Never activated: a new game runs no script and leaves the idle alone.
    cinematics.calls.clear();
    altar->reset();
    EXPECT_TRUE(scripts.calls.empty());
    EXPECT_TRUE(cinematics.calls.empty());

    cinematics.calls.clear();
    // The idle stops before the activation starts, as the order of the log shows. In the same call
    // the view goes to the altar's camera and the girl loses control.
    altar->activate();
    EXPECT_EQ(cinematics.calls, (std::vector<std::string>{"stop altar01_idle", "play altar01_activate"}));
    EXPECT_TRUE(altarCamera->isEnabled());
    EXPECT_EQ(cameras.getCamera()->getPosition(), Vector3(4, 4, 4)); // forced at once
    EXPECT_FALSE(girl.isActive());

    altar->update(kDt); // the activation still plays
    EXPECT_TRUE(altar->isEnable());
    // The fake never ends a cinematic by itself, so the test ends the activation by hand; the next
    // update() notices and goes on to the active idle.
    cinematics.playing[2] = false;
    altar->update(kDt);
    EXPECT_FALSE(altar->isEnable());
    EXPECT_EQ(cinematics.calls.back(), "play altar01_activeIdle loop");

    cinematics.calls.clear();
    // After an activation the reset calls a script function, here "deActivate_" plus the altar's
    // cinematic name, with the altar as caller. The " by S_altar01" is added by the fake.
    altar->reset();
    EXPECT_EQ(scripts.calls, (std::vector<std::string>{"deActivate_altar01 by S_altar01"}));
    EXPECT_EQ(cinematics.calls, (std::vector<std::string>{"play altar01_idle loop"}));
    EXPECT_FALSE(altar->isActivated());
}

TEST_F(SetPiecesTest, AnAltarWithoutItsCameraLeavesTheGirlInControl)
{
    // With ids empty, each cinematic has the id -1 and never counts as running, so the first
    // update() finds the activation over. The target's name is not in the lookup either, and
    // init() has to cope with the null it gets.
    Altar* altar = make<Altar>("S_altar02", "altar02", "S_nothing", "S");
    struct Girl : Controller {
    } girl;
    scripts.girl = &girl;
    altar->init();
    altar->activate();
    EXPECT_TRUE(girl.isActive());
    altar->update(kDt); // no activation cinematic: active at once
    EXPECT_FALSE(altar->isEnable());
}

TEST_F(SetPiecesTest, AnAltarRayReachesFullGlowInTwentyUpdatesAndVanishesAtOnceWhenSwitchedOff)
{
    AltarRay* ray = make<AltarRay>("S_rayo");
    ray->setRenderInstance(std::make_unique<RenderObject>());
    // Must be set before init(), which keeps this alpha as the target glow and drops the current
    // one to 0.
    ray->getRenderInstance()->setGlowColor(1, 1, 1, 0.8f);
    ray->init();
    EXPECT_EQ(ray->getRenderInstance()->getGlowAlpha(), 0.0f);
    EXPECT_FLOAT_EQ(ray->getTargetGlow(), 0.8f);

    ray->setEnable(true);
    EXPECT_TRUE(ray->getRenderInstance()->isVisible());
    int updates = 0;
    // The ray switches itself off when its glow is full, which ends the loop. From 0 to 1 in 20
    // updates is 0.05 a step on average, a third of a second in all.
    while (ray->isEnable() && updates < 100) {
        ray->update(kDt);
        ++updates;
    }
    EXPECT_EQ(updates, 20);
    EXPECT_EQ(ray->getRenderInstance()->getGlowAlpha(), 1.0f);
    ray->update(kDt);
    EXPECT_EQ(ray->getRenderInstance()->getGlowAlpha(), 1.0f);

    // A value between 0 and 1 shows that switching off hides the record but leaves the glow alone,
    // and that update() on a disabled ray no longer raises it.
    ray->getRenderInstance()->setGlowAlpha(0.4f);
    ray->setEnable(false);
    EXPECT_FALSE(ray->getRenderInstance()->isVisible());
    ray->update(kDt);
    EXPECT_EQ(ray->getRenderInstance()->getGlowAlpha(), 0.4f);
}

TEST_F(SetPiecesTest, APlatformCarriesOneObjectAndTheIslandCarriesItsChildrenTheGolemAndTheWall)
{
    MovingPlataform* platform = make<MovingPlataform>("S_plataforma");
    WorldObject* girl = make<WorldObject>("chica", "player");
    WorldObject* crate = make<WorldObject>("crate", "box");
    platform->addCarried(girl);
    platform->addCarried(crate); // one at most
    platform->move(Vector3(1, 0, 0));
    // The girl ends at x = 3: move() takes her 1 along and this call adds the 2 between 1 and 3.
    // Adding the whole 3 would put her at 4.
    platform->setPosition(Vector3(3, 0, 0));
    EXPECT_EQ(girl->getPosition(), Vector3(3, 0, 0));
    EXPECT_EQ(crate->getPosition(), Vector3(0, 0, 0));
    platform->removeCarried(girl);
    platform->move(Vector3(1, 0, 0));
    EXPECT_EQ(girl->getPosition(), Vector3(3, 0, 0));

    // The island's list names its children without the prefix, which it adds for the lookup, so
    // the rock's full name carries it. The wall has a fixed name of its own and is kept apart from
    // the carried list, yet moves with the island.
    WorldObject* rock = make<WorldObject>(std::string(MovingIsland::kPrefix) + "roca", "island");
    WorldObject* wall = make<WorldObject>(MovingIsland::kWall, "physicalWall");
    MovingIsland* island = make<MovingIsland>("S_isla", std::vector<std::string>{"roca", "nadie"});
    island->init();
    EXPECT_EQ(island->getCarried(), (std::vector<InterfaceWorldObject*>{rock})); // "nadie" is skipped
    EXPECT_EQ(island->getWall(), wall);
    island->addCarried(girl);
    island->addCarried(crate);
    island->move(Vector3(0, 2, 0));
    for (WorldObject* o : {rock, wall, crate})
        EXPECT_EQ(o->getPosition().y, 2.0f) << o->getName();
    EXPECT_EQ(girl->getPosition(), Vector3(3, 2, 0));

    // A passenger destroyed meanwhile is dropped, not touched.
    for (auto it = objects.begin(); it != objects.end(); ++it)
        if (it->get() == crate) {
            // Destroys the crate while the island still counts it as a passenger. The loop must
            // end right after, because erase() invalidates the iterator.
            objects.erase(it);
            break;
        }
    island->move(Vector3(0, 1, 0));
    // Of the three passengers, the rock and the girl are left.
    EXPECT_EQ(island->getCarried().size(), 2u);

    // A section switching physics off keeps the passengers solid.
    rock->physicsEnabled = false;
    // The rock's flag was cleared by hand just before, so the true expected next comes from this
    // call, although it passes false.
    island->setPhysicsEnable(false);
    EXPECT_TRUE(rock->isPhysicsEnabled());
}

TEST_F(SetPiecesTest, AWallsResetPutsItsBodyAsTheLevelSaysAndItsSectionsSwitchLeavesItAlone)
{
    // Both level states are tried, and each time the body starts in the opposite one, so that
    // reset() has to change it.
    for (bool enabledAfterReset : {true, false}) {
        PhysicalWall* wall = make<PhysicalWall>("S_muro", enabledAfterReset, true);
        giveBody(wall);
        wall->listed = true;
        wall->getPhysicObject()->enablePhysics(!enabledAfterReset);
        EXPECT_EQ(inWorld(wall), !enabledAfterReset);
        // Passes the value that would flip the body if the wall followed its section's switch.
        wall->setPhysicsEnable(enabledAfterReset); // nothing
        EXPECT_EQ(inWorld(wall), !enabledAfterReset);
        wall->reset();
        EXPECT_EQ(inWorld(wall), enabledAfterReset);
        // The object's own flag is on in both cases, whether or not its body is in the world.
        EXPECT_TRUE(wall->isPhysicsEnabled());
    }
}

TEST_F(SetPiecesTest, AnOwnerDropsADestroyedPart)
{
    BridgeSection* bridge = make<BridgeSection>("S_puente", "ERROR", true);
    // Not built with make(), since the test has to destroy it before TearDown().
    auto gone = std::make_unique<BridgePart>(at(0, 1, 0), at(0, 0, 0));
    BridgePart* kept = make<BridgePart>("kept", at(0, 1, 0), at(0, 0, 0));
    bridge->setParts({gone.get(), kept});
    EXPECT_EQ(bridge->getParts().size(), 2u);
    // The bridge holds a pointer to the part and does not own it. Unless it lets go of that
    // pointer, destroy() would reach a dead object.
    gone.reset();
    bridge->destroy(); // touches only the live part
    EXPECT_EQ(bridge->getParts(), (std::vector<WorldObject*>{kept}));
}

} // namespace

namespace {

TEST_F(SetPiecesTest, AnAirCurrentStaysOffUntilActivatedAndANewGameForgetsItUnlessKept)
{
    // The enabled setting decides what reset() leaves behind: false switches the current off and
    // forgets its start, true keeps an activated one running.
    for (bool kept : {false, true}) {
        AirCurrent::Settings settings;
        settings.up = Vector3(0, 2, 0); // a level matrix scaled by 2
        // The force is the up vector times this, without normalising: 2 times 10 gives the 20
        // checked below.
        settings.force = 10.0f;
        settings.enabled = kept;
        settings.aabb = Box{Vector3(-1, 0, -1), Vector3(1, 5, 1)};
        AirCurrent* current = make<AirCurrent>("S_corriente", settings);
        EXPECT_EQ(current->getForce(), Vector3(0, 20, 0));
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(current->getBoundingBox(), nullptr);
        EXPECT_EQ(current->getBoundingBox()->max, Vector3(1, 5, 1));
        giveBody(current);
        current->init();
        EXPECT_FALSE(inWorld(current)); // loaded currents do not push
        current->setEnable(true);       // never started: ignored
        EXPECT_FALSE(current->isEnable());
        // Marks the current as started, which setEnable() alone did not do above, and brings its
        // body into the world.
        current->activate();
        EXPECT_TRUE(current->isStarted());
        EXPECT_TRUE(inWorld(current));
        current->setPhysicsEnable(false); // its section's switch: nothing
        EXPECT_TRUE(inWorld(current));

        current->reset();
        EXPECT_EQ(current->isStarted(), kept);
        EXPECT_EQ(current->isEnable(), kept);
        EXPECT_EQ(inWorld(current), kept);
    }
}

} // namespace
