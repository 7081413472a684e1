// The facade's cinematic calls from Lua: ids truncated, the time before the
// id in resetCinematic, lengths in milliseconds.
#include "FacadeFixture.h"

#include "platform/core/Log.h"

#include "../cinematics/CinematicTestSupport.h"
#include "scene/world/CinematicInstance.h"
#include "scene/world/CinematicManager.h"

using namespace cinematictest;

namespace {

// Drives the cinematic calls from Lua and checks their effect on the CinematicManager singleton
// and on two posed objects. SetUp registers two instances that share one track but move different
// objects, then reads their ids back through Lua, so a test can act by script and check in C++
// with the same id. The singleton outlives each test, so it is emptied before and after.
class CinematicApiTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        CinematicManager& cinematics = CinematicManager::getInstance();
        cinematics.clear();
        for (const char* name : {"lift", "door"}) {
            auto instance = std::make_unique<CinematicInstance>(track, 1.0f, false);
            instance->addBinding(name == std::string("lift") ? &lift : &door, "nodo");
            cinematics.addCinematic(std::move(instance), name);
        }
        run("lift = lm:getIdCinematic('lift')\n"
            "door = lm:getIdCinematic('door')");
        liftId = std::stoi(global("lift"));
        doorId = std::stoi(global("door"));
    }
    void TearDown() override
    {
        // The instances were given the addresses of lift and door, which die with the fixture
        // while the manager lives on.
        CinematicManager::getInstance().clear();
        FacadeTest::TearDown();
    }

    TrackFiles files;
    // Initialised from files, so it must stay declared after it.
    CinematicAnimation* track = files.load(2.5f, {line("nodo", 6, {0, 0, 0}, {0, 5, 0})});
    PoseObject lift;
    PoseObject door;
    int liftId = -1;
    int doorId = -1;
};

} // namespace

TEST_F(CinematicApiTest, IdsAndDurations)
{
    EXPECT_EQ(doorId, liftId + 1);
    run("none = lm:getIdCinematic('none')\n"
        "len = lm:getCinematicDuration('lift')\n"
        "nolen = lm:getCinematicDuration('none')");
    EXPECT_EQ(global("none"), "-1");
    EXPECT_EQ(global("len"), "2500");
    // An unknown name gives -1000, which is -1 second scaled to milliseconds, just as 2.5 becomes
    // 2500.
    EXPECT_EQ(global("nolen"), "-1000");
}

TEST_F(CinematicApiTest, PlayPauseResumeStopAndTruncatedIds)
{
    CinematicManager& cinematics = CinematicManager::getInstance();
    // The ids are neighbours, so rounding would show: with a lift id of 0, 0.9 would round to 1
    // and start the door.
    run("lm:playCinematic(lift + 0.9, 0, false)");
    EXPECT_TRUE(cinematics.isPlaying(liftId)) << "the id is truncated";
    EXPECT_FALSE(cinematics.isPlaying(doorId));
    cinematics.update(0.5f);
    run("lm:playCinematic(lift, 2, false)");
    EXPECT_FLOAT_EQ(cinematics.getTime(liftId), 0.5f) << "a playing cinematic does not restart";
    run("lm:pauseCinematic(lift)");
    EXPECT_FALSE(cinematics.isPlaying(liftId));
    run("lm:resumeCinematic(lift)");
    EXPECT_TRUE(cinematics.isPlaying(liftId));
    run("lm:stopCinematic(lift + 0.5)");
    EXPECT_FALSE(cinematics.isPlaying(liftId));
    run("lm:playInverseCinematic(door)");
    EXPECT_TRUE(cinematics.isPlaying(doorId));
}

TEST_F(CinematicApiTest, ResetTakesTheTimeFirstAndPositionsPose)
{
    CinematicManager& cinematics = CinematicManager::getInstance();
    run("lm:resetCinematic(2, door)");
    EXPECT_FLOAT_EQ(cinematics.getTime(doorId), 2.0f);
    EXPECT_FALSE(cinematics.isPlaying(doorId)) << "reset does not list it";
    EXPECT_NE(cinematics.getTime(liftId), 2.0f);

    run("lm:setAnimationPosition(lift, 1)");
    // The track ends at y = 5, so 1 means the whole track here, not one second of its 2.5.
    EXPECT_NEAR(lift.position.y, 5.0f, 1e-4f);
    run("lm:setCinematicInitialState('lift')\n"
        "lm:setCinematicInitialState('none')");
    EXPECT_NEAR(lift.position.y, 0.0f, 1e-4f) << "posed at its start";
    run("lm:playCinematic(lift, 1, true)\n"
        "lm:setCinematicInitialState('lift')");
    EXPECT_FALSE(cinematics.isPlaying(liftId)) << "and stopped";

    platform::LogCapture log;
    run("lm:setAnimationPosition(lift)");
    // The count leaves out lm itself: only the id was given.
    EXPECT_TRUE(log.contains("Error number of arguments (given 1 -> expected 2)"));
}
