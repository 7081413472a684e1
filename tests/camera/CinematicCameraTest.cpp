// The cinematic camera against the real script host: what switching it on
// does, its onExit and onDisable calls in order and with its caller, the
// reset of a new game, and the demo intro handing Escape back.
#include "../facade/FacadeFixture.h"

#include "app/EscapeRule.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/camera/CinematicCameraController.h"
#include "gameplay/camera/FixedCameraController.h"
#include "gameplay/objects/CinematicDoor.h"
#include "gameplay/objects/Entity.h"
#include "platform/core/Log.h"
#include "render/frame/Render.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// One known cinematic (id 7) that plays until the test ends it.
class FakeCinematics : public CinematicDoor {
public:
    // The name given here is the one that resolves to id 7; every other name resolves to -1, which
    // is how a test sets up a camera whose cinematic does not exist.
    explicit FakeCinematics(std::string known) : known_(std::move(known)) { }
    int getCinematicId(const std::string& name) const override { return name == known_ ? 7 : -1; }
    void playCinematic(int id, float time, bool loop, bool relative) override
    {
        // The time is cut to whole units and the two flags leave a trace only when set. An exact
        // match with "play 7 0" therefore also proves that the call asked for neither looping nor
        // relative playback.
        calls.push_back("play " + std::to_string(id) + " " + std::to_string(int(time)) + (loop ? " loop" : "") +
                        (relative ? " relative" : ""));
        // A play request for another id, -1 included, is recorded but starts nothing, and it does
        // not end a run of id 7 already under way.
        playing = playing || id == 7;
    }
    bool isCinematicPlaying(int id) const override { return id == 7 && playing; }
    void setCinematicPosition(int id, float t) override
    {
        calls.push_back("pose " + std::to_string(id) + " " + std::to_string(int(t)));
    }
    bool stopCinematic(int id) override
    {
        // The call is recorded even when nothing was running, so the tests can count stops. The
        // result is true only if id 7 was playing.
        calls.push_back("stop " + std::to_string(id));
        const bool was = playing && id == 7;
        playing = false;
        return was;
    }
    float getCinematicTime(int) const override { return 0.0f; }
    float getCinematicDuration(int) const override { return 1.0f; }

    std::vector<std::string> calls;
    // Public because no time passes in here: a test ends the track by clearing the flag, and the
    // camera notices on its next step through isCinematicPlaying.
    bool playing = false;

private:
    std::string known_;
};

class FakeRender : public Render {
public:
    NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection&) override { return nullptr; }
    void addRenderObject(RenderObject*) override { }
    void removeRenderObject(RenderObject*) override { }
    // Keeps both arguments so a test can check what the camera manager asked for. The distance
    // arrives already squared.
    void setHighQuality(bool on, float squaredDistance) override
    {
        highQuality = on;
        distance = squaredDistance;
    }
    bool highQuality = false;
    float distance = 0.0f;
};

class CinematicCameraTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        // The door is a static pointer, so the earlier one is kept and put back in TearDown.
        // Otherwise it would still point at this fixture's member after the fixture is gone.
        previousDoor_ = CinematicDoor::get();
        CinematicDoor::set(&cinematics);
        CameraManager& cameras = CameraManager::getInstance();
        // The manager is a singleton that outlives each test, so controllers from an earlier test
        // have to go before new ones are registered.
        cameras.clear();
        cameras.setCamera(
            std::make_unique<Camera>(75.0f, 1280, 720, 0.1f, 3950.0f, Vector3(), Vector3(), Vector3(), 0.35f));
        cameras.setRender(&render);
        cameras.addController("orbit",
                              std::make_unique<FixedCameraController>(Vector3(), Vector3(0, 0, 9), Vector3(), 1.0f));
        cameras.setActiveController("orbit");
        eye.setPosition(Vector3(50, 50, 50)); // a cinematic left them somewhere
        target.setPosition(Vector3(-50, 0, 0));
    }
    void TearDown() override
    {
        // The controllers hold the addresses of eye and target, which are members of this fixture,
        // so they are dropped while both objects still exist.
        CameraManager::getInstance().clear();
        CinematicDoor::set(previousDoor_);
        FacadeTest::TearDown();
    }

    // Registers a camera that drives eye and target, with 60 degrees as its field of view. The one
    // name serves as the controller's key, as the cinematic to look up and as the ending of its
    // script hooks, such as onExitS_cam.
    CinematicCameraController* addCamera(const std::string& name)
    {
        auto owned = std::make_unique<CinematicCameraController>(&eye, &target, Vector3(0, 5, -10), Vector3(0, 1, 0),
                                                                 name, 60.0f, false);
        // Taken before the move, which leaves owned empty. The manager owns the controller from
        // then on, so the pointer is good only until the manager is cleared.
        CinematicCameraController* camera = owned.get();
        CameraManager::getInstance().addController(name, std::move(owned));
        return camera;
    }

    static void step() { CameraManager::getInstance().update(1.0f / 60.0f, Vector3()); }

    FakeCinematics cinematics{"S_cam"};
    FakeRender render;
    Entity eye;
    Entity target;

private:
    CinematicDoor* previousDoor_ = nullptr;
};

TEST_F(CinematicCameraTest, SwitchedOnItPlaysTakesTheViewAndMarksTheCinematic)
{
    CinematicCameraController* cam = addCamera("S_cam");
    EXPECT_EQ(eye.position, Vector3(0, 5, -10)); // placed at construction
    EXPECT_EQ(target.position, Vector3(0, 1, 0));
    EXPECT_FALSE(cam->isEnabled());
    EXPECT_EQ(cam->getWeight(Vector3()), 0.0f);

    CameraManager& cameras = CameraManager::getInstance();
    // Collision is switched on, and the eye moved away on the next line, so that the checks below
    // can only pass if activation itself turns collision off and puts the eye back.
    cameras.getCamera()->setCollisionEnabled(true);
    eye.setPosition(Vector3(1, 2, 3));
    run("lm:setActiveCamera('S_cam', true)");
    EXPECT_TRUE(cam->isEnabled());
    EXPECT_EQ(eye.position, Vector3(0, 5, -10));
    EXPECT_EQ(cinematics.calls, (std::vector<std::string>{"play 7 0"}));
    EXPECT_EQ(cam->getCinematicId(), 7);
    EXPECT_TRUE(cameras.isCinematicActive());
    EXPECT_FALSE(cameras.getCamera()->isCollisionEnabled());
    // The camera was built with 75 degrees, so this shows the controller's own angle taking over,
    // converted to radians: 60 * 0.017453292 is about 1.047.
    EXPECT_FLOAT_EQ(cameras.getCamera()->getFov(), 60.0f * 0.017453292f);
    EXPECT_TRUE(render.highQuality);
    // The value is a squared distance: 750 * 750 = 562500.
    EXPECT_EQ(render.distance, 562500.0f);

    // While it plays the view follows the two objects, unsmoothed.
    eye.setPosition(Vector3(3, 4, 5));
    target.setPosition(Vector3(0, 0, 1));
    step();
    EXPECT_EQ(cameras.getCamera()->getPosition(), Vector3(3, 4, 5));
    EXPECT_EQ(cameras.getCamera()->getTargetPoint(), Vector3(0, 0, 1));

    run("lm:setActiveCamera('S_cam', false)"); // off: the cinematic and the flag stay
    EXPECT_TRUE(cameras.isCinematicActive());
    EXPECT_TRUE(cinematics.playing);
}

TEST_F(CinematicCameraTest, OnExitRunsEveryStepAfterTheCinematicUntilDisabledThenOnDisableAndTheReset)
{
    // The script host finds the hooks by name, onExit or onDisable followed by the camera's name.
    // Each record call adds a word to the global "ran", so its text gives the order and the number
    // of calls.
    run("function onExitS_cam() record('exit:' .. lm:getCaller():getWorldObjectType()) end\n"
        "function onDisableS_cam(name) record('disable:' .. name) end");
    FakeObject altar("altar", EntityRegistry::kKindWorldObject);
    CinematicCameraController* cam = addCamera("S_cam");
    // The caller is handed over before activation and is what lm:getCaller() returns inside
    // onExit; the hook writes its type, "altar", into the record.
    cam->setCaller(&altar);
    cam->setActive(true);
    step();
    step();
    // Two steps with the cinematic still playing must not run the hook.
    EXPECT_EQ(global("ran"), "");

    cinematics.playing = false; // the track has ended
    eye.setPosition(Vector3(7, 7, 7));
    step();
    EXPECT_EQ(global("ran"), "exit:altar");
    EXPECT_NE(cam->getPosition(), Vector3(7, 7, 7)); // no move on the ending step
    step();
    EXPECT_EQ(global("ran"), "exit:altar exit:altar");
    // The caller is set only for the duration of the hook; left in place, later scripts would see
    // an object that did not call them.
    EXPECT_EQ(LogicManager::getInstance().getCaller(), nullptr);

    // A new game: disabled (onDisable with its name, cinematic back at its
    // start), then reset to its initial state.
    cinematics.calls.clear();
    CameraManager::getInstance().resetAll();
    EXPECT_EQ(global("ran"), "exit:altar exit:altar disable:S_cam");
    // The pair of pose and stop appears twice because disabling rewinds the cinematic and the
    // reset that follows does so again. A change in the order of these steps shows up here.
    EXPECT_EQ(cinematics.calls, (std::vector<std::string>{"pose 7 0", "stop 7", "pose 7 0", "stop 7"}));
    EXPECT_FALSE(cam->isEnabled());
    EXPECT_FALSE(cam->isStarted());
    EXPECT_EQ(eye.position, Vector3(0, 5, -10));
    // A disabled camera is no longer stepped into its ending, so onExit stays at two calls.
    step();
    EXPECT_EQ(global("ran"), "exit:altar exit:altar disable:S_cam");
}

TEST_F(CinematicCameraTest, AnUnknownCinematicKeepsIdMinusOneAndEndsAtOnce)
{
    run("function onExitS_other() record('exit') end\n"
        "function onDisableS_other(name) record('disable') end");
    CinematicCameraController* cam = addCamera("S_other");
    cam->setActive(true);
    // With id -1 the door never reports the cinematic as playing, so the very first step already
    // counts as the end and runs onExit.
    EXPECT_EQ(cam->getCinematicId(), -1);
    step();
    step();
    EXPECT_EQ(global("ran"), "exit exit");
    cinematics.calls.clear();
    cam->disable();
    EXPECT_EQ(global("ran"), "exit exit disable");
    EXPECT_EQ(cinematics.calls, (std::vector<std::string>{})); // nothing to pose or stop
}

TEST_F(CinematicCameraTest, TheDemoIntroHandsEscapeBackWhenItEnds)
{
    ScriptingManager& host = ScriptingManager::getInstance();
    // The host is restarted on the project's real script folder, because showIntro and the intro's
    // hooks live there. The rest of the test means nothing without them, hence the ASSERT.
    host.release();
    ASSERT_TRUE(host.init(std::string(NIMBRELS_SOURCE_DIR) + "/data/scripts/"));
    const std::string section = "Nimbrels_D_asteroidesBalistas_";
    const std::string name = section + "camIntro";
    // The object is assigned in place, so the address given to the door in SetUp stays valid while
    // the known name changes to the intro's.
    cinematics = FakeCinematics(name);
    CameraManager& cameras = CameraManager::getInstance();
    CinematicCameraController* intro = addCamera(name);
    std::vector<CameraController*> zones;
    for (const char* zone : {"camZona01", "camZonaObjetivo01"}) {
        auto fixed = std::make_unique<FixedCameraController>(Vector3(), Vector3(), Vector3(), 10.0f);
        fixed->setActive(false); // a new game switched it off
        // The plain pointer is noted before ownership moves to the manager on the next line; the
        // loop at the end uses it to see whether the zone was switched on again.
        zones.push_back(fixed.get());
        cameras.addController(section + zone, std::move(fixed));
    }
    auto menu = std::make_unique<FixedCameraController>(Vector3(), Vector3(30, 12, 30), Vector3(), 3.4e38f);
    menu->setActive(false);
    cameras.addRandomController(section + "camMenu01", std::move(menu));
    cameras.setRandomCamera(true);

    EscapeState escape;
    escape.escapePressed = true;
    escape.inputEnabled = true;
    platform::LogCapture log;
    LogicManager::getInstance().executeScript("showIntro()", nullptr);
    EXPECT_TRUE(intro->isEnabled());
    escape.cinematicActive = cameras.isCinematicActive();
    EXPECT_EQ(escapeAction(escape), EscapeAction::None); // the intro is flying

    // Half a second of play, 30 steps of 1/60, during which the intro must hold the view. A single
    // step after the track ends is then enough for the scripts to hand over.
    for (int i = 0; i < 30; ++i)
        step();
    cinematics.playing = false;
    step();
    EXPECT_FALSE(intro->isEnabled());
    EXPECT_EQ(cameras.getCurrentRandomController(), nullptr);
    for (CameraController* zone : zones)
        EXPECT_TRUE(zone->isEnabled());
    // EscapeState is a plain snapshot, so the flag has to be read again. With the cinematic over,
    // the same key press now opens the pause menu instead of doing nothing.
    escape.cinematicActive = cameras.isCinematicActive();
    EXPECT_EQ(escapeAction(escape), EscapeAction::PushPauseMenu);
    EXPECT_TRUE(log.contains("intro: done"));
    EXPECT_FALSE(log.contains("SLB Exception"));
    EXPECT_EQ(log.count("intro: done"), 1u); // switched off, it calls no more
}

} // namespace
