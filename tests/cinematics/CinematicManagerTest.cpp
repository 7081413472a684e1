// The cinematic registry: ids and names, the playing list, paused
// cinematics, posing and rebasing idle ones, and the declarations that bind
// world objects at the finish of loading.

#include "scene/world/AddCinematic.h"
#include "scene/world/CinematicInstance.h"
#include "scene/world/CinematicManager.h"

#include "CinematicTestSupport.h"

#include <map>

using namespace cinematictest;

namespace {

// Half a second is exact in binary, so times summed from these steps can be compared with
// EXPECT_EQ. Four steps reach the 2 s length, and a run ends only on the fifth, which passes it.
constexpr float kStep = 0.5f; // seconds

// GoogleTest builds a new fixture for each test, so ids start at 0 every time and no pose carries
// over.
class CinematicManagerTest : public ::testing::Test {
protected:
    // A 2 s rise of 4 units, bound to `object`.
    int addRise(const std::string& name = "rise", PoseObject* target = nullptr)
    {
        auto instance = std::make_unique<CinematicInstance>(track, 1.0f, false);
        // Without a target the cinematics share `object`, so runs of different ids would move the
        // same pose.
        instance->addBinding(target ? target : &object, "nodo");
        return manager.addCinematic(std::move(instance), name);
    }
    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            manager.update(kStep);
    }
    // The lookup happens when the finder is called, not when it is made, so objects may be added
    // to `world` in between. Using find rather than operator[] keeps a missing name missing
    // instead of creating an object for it.
    CinematicObjectFinder finder()
    {
        return [this](const std::string& name) -> InterfaceWorldObject* {
            auto it = world.find(name);
            return it == world.end() ? nullptr : &it->second;
        };
    }

    TrackFiles files;
    // Must stay below `files`: members are initialised in declaration order, and this initialiser
    // calls into it. `files` also owns the track, so the pointer is only borrowed.
    CinematicAnimation* track = files.load(2.0f, {line("nodo", 5, {0, 0, 0}, {0, 4, 0})});
    PoseObject object;
    std::map<std::string, PoseObject> world;
    // Declared last so that it is destroyed first, while the tracks and objects its cinematics
    // were given still exist.
    CinematicManager manager;
};

} // namespace

TEST_F(CinematicManagerTest, IdsCountFromZeroAndANameFindsItsLatestCinematic)
{
    EXPECT_EQ(addRise("a"), 0);
    EXPECT_EQ(addRise("b"), 1);
    EXPECT_EQ(addRise("a"), 2);
    EXPECT_EQ(manager.getId("a"), 2);
    EXPECT_EQ(manager.getId("b"), 1);
    EXPECT_NE(manager.findCinematic(0), nullptr) << "the earlier one stays registered";
    EXPECT_EQ(manager.getId("none"), -1);
    EXPECT_EQ(manager.getCinematicCount(), 3u);

    manager.clear();
    EXPECT_EQ(manager.getCinematicCount(), 0u);
    EXPECT_EQ(manager.getId("a"), -1);
    EXPECT_EQ(addRise("a"), 3) << "clear does not restart the ids";
}

TEST_F(CinematicManagerTest, UnregisteredIdsAndNamesChangeNothing)
{
    const int id = addRise();
    // The values on either side of the one registered id, 0. -1 is also what getId gives for an
    // unknown name, so a failed lookup passed straight on is covered too.
    for (int bad : {-1, id + 1}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(manager.play(bad, 0, false, false));
        EXPECT_FALSE(manager.playInverse(bad));
        EXPECT_FALSE(manager.stop(bad));
        EXPECT_FALSE(manager.pause(bad));
        EXPECT_FALSE(manager.resume(bad));
        EXPECT_FALSE(manager.reset(bad, 0));
        EXPECT_FALSE(manager.setPosition(bad, 1));
        EXPECT_FALSE(manager.isPlaying(bad));
        EXPECT_EQ(manager.getTime(bad), -1.0f);
        EXPECT_EQ(manager.getDuration(bad), -1.0f);
    }
    EXPECT_EQ(manager.getDurationByName("none"), -1.0f);
    EXPECT_EQ(manager.getDurationByName("rise"), 2.0f);
    // The call's outcome is judged by its effects: nothing is listed and no object receives a
    // position.
    manager.setInitialState("none");
    EXPECT_EQ(manager.getPlayingCount(), 0u);
    EXPECT_EQ(object.positionSets, 0);
}

TEST_F(CinematicManagerTest, PlayOnAPlayingCinematicDoesNotRestartIt)
{
    const int id = addRise();
    ASSERT_TRUE(manager.play(id, 0, false, false));
    steps(2);
    EXPECT_FALSE(manager.play(id, 0, false, false));
    EXPECT_FALSE(manager.playInverse(id));
    // Two steps of 0.5 s. A restart by either refused call would have put the time back to 0 or to
    // a negative start.
    EXPECT_EQ(manager.getTime(id), 1.0f);
    EXPECT_EQ(manager.getPlayingCount(), 1u);
    steps(1);
    // 1.5 s of a 2 s rise of 4 units is a height of 3.
    EXPECT_TRUE(near(object.position, {0, 3, 0}));
}

TEST_F(CinematicManagerTest, ARunEndsAndLeavesTheListAndStopThenPlayRestartsRebased)
{
    const int id = addRise();
    manager.play(id, 0, false, false);
    steps(5); // 2.5 s: past the end
    EXPECT_FALSE(manager.isPlaying(id));
    EXPECT_EQ(manager.getPlayingCount(), 0u);
    EXPECT_TRUE(near(object.position, {0, 4, 0}));

    ASSERT_TRUE(manager.play(id, 0, false, false));
    // One step is worth 1 unit, added to the 4 where the object stood when play was called.
    // Without rebasing it would drop to 1.
    steps(1);
    ASSERT_TRUE(manager.stop(id));
    EXPECT_FALSE(manager.stop(id));
    EXPECT_TRUE(near(object.position, {0, 5, 0})) << "the second run starts from where the first ended";
    steps(1);
    EXPECT_TRUE(near(object.position, {0, 5, 0})) << "a stopped cinematic stands still";
    // Rebased again, at 5, so two more steps give 7.
    ASSERT_TRUE(manager.play(id, 0, false, false));
    steps(2);
    EXPECT_TRUE(near(object.position, {0, 7, 0}));
}

TEST_F(CinematicManagerTest, PauseAndResumeGoOnFromTheSameTime)
{
    const int id = addRise();
    manager.play(id, 0, false, false);
    steps(1);
    EXPECT_FALSE(manager.resume(id)) << "not paused";
    ASSERT_TRUE(manager.pause(id));
    EXPECT_FALSE(manager.pause(id));
    EXPECT_FALSE(manager.isPlaying(id));
    // The list is stepped while the cinematic is paused, and its time must stay at 0.5.
    steps(3);
    EXPECT_EQ(manager.getTime(id), 0.5f);
    ASSERT_TRUE(manager.resume(id));
    EXPECT_TRUE(manager.isPlaying(id));
    steps(1);
    EXPECT_EQ(manager.getTime(id), 1.0f);
    EXPECT_TRUE(near(object.position, {0, 2, 0}));
}

TEST_F(CinematicManagerTest, PlayOnAPausedCinematicThenResumeStepsItTwice)
{
    // Scripts may rely on this: play looks only at the playing list, so a
    // paused cinematic played again and then resumed is listed twice.
    const int id = addRise();
    manager.play(id, 0, false, false);
    manager.pause(id);
    ASSERT_TRUE(manager.play(id, 0, false, false));
    EXPECT_FALSE(manager.isPlaying(id)) << "still in the paused set";
    ASSERT_TRUE(manager.resume(id));
    EXPECT_EQ(manager.getPlayingCount(), 2u);
    // Both entries refer to the same cinematic, so one manager step advances it by 2 x 0.5 s.
    steps(1);
    EXPECT_EQ(manager.getTime(id), 1.0f);
    // The first of these steps brings the time to 2.0, the exact length, which does not end it
    // yet. The next passes the end, and both entries must go.
    steps(2);
    EXPECT_EQ(manager.getPlayingCount(), 0u) << "it ends once, and leaves the list";
}

TEST_F(CinematicManagerTest, ResetAndSetPositionWorkOnIdleCinematicsWithoutListingThem)
{
    const int id = addRise();
    // The position is a fraction of the track, not seconds: 1.0 is the last key, at height 4.
    ASSERT_TRUE(manager.setPosition(id, 1.0f));
    EXPECT_TRUE(near(object.position, {0, 4, 0})) << "offsets start at zero";
    // Here the number is seconds, so 1.0 is the middle of the track, height 2. The object stands
    // at 4, which makes the offset 4 - 2 = 2, and the first key is then posed at 0 + 2.
    ASSERT_TRUE(manager.reset(id, 1.0f));
    EXPECT_EQ(manager.getTime(id), 1.0f);
    EXPECT_EQ(manager.getPlayingCount(), 0u);
    ASSERT_TRUE(manager.setPosition(id, 0.0f));
    EXPECT_TRUE(near(object.position, {0, 2, 0})) << "rebased: the middle of the rise is where it stood";
    EXPECT_EQ(manager.getTime(id), 1.0f) << "posing leaves the time";
    EXPECT_EQ(manager.getPlayingCount(), 0u);
}

TEST_F(CinematicManagerTest, SetInitialStatePosesTheFirstKeyAndStops)
{
    const int id = addRise();
    manager.play(id, 0, false, false);
    steps(2);
    // The offsets from play are kept, so the object returns from height 2 to the 0 it started at.
    manager.setInitialState("rise");
    EXPECT_FALSE(manager.isPlaying(id));
    EXPECT_TRUE(near(object.position, {0, 0, 0}));
}

TEST_F(CinematicManagerTest, PlayInverseRunsTheObjectsBackToTheStartPose)
{
    const int id = addRise();
    manager.play(id, 0, false, false);
    steps(5);
    ASSERT_TRUE(near(object.position, {0, 4, 0}));
    ASSERT_TRUE(manager.playInverse(id));
    // A backward run counts up from minus the length towards 0. It is rebased so that the last key
    // matches the current pose, here height 4.
    EXPECT_EQ(manager.getTime(id), -2.0f);
    steps(2);
    EXPECT_TRUE(near(object.position, {0, 2, 0}));
    // The time goes -0.5, 0, 0.5: the run ends on the step past zero, posed at the first key.
    steps(3);
    EXPECT_FALSE(manager.isPlaying(id));
    EXPECT_TRUE(near(object.position, {0, 0, 0}));
}

TEST_F(CinematicManagerTest, DeclarationsBindTheirObjectsOrAreDroppedWhole)
{
    world["platform"].position = {1, 0, 0};
    // operator[] creates the object, at the origin. No "eyeTarget" is created, which is what makes
    // "fly" fail below.
    world["eye"];
    CinematicAnimation* camera = files.load(2.0f, {line("eye", 2, {}, {0, 0, 2}), line("target", 2, {}, {0, 0, 4})});

    auto loop = std::make_unique<AddCinematic>(track, 1.0f, "loop", true, true, false, false, finder(), &manager);
    loop->addNode("platform", "nodo");
    auto fly = std::make_unique<AddCinematic>(camera, 1.0f, "fly", false, false, false, false, finder(), &manager);
    fly->addNode("eye", "eye");
    // One missing object drops the whole declaration, although "eye" could be bound.
    fly->addNode("eyeTarget", "target"); // the level lacks it
    auto idle = std::make_unique<AddCinematic>(track, 0.5f, "idle", false, false, false, true, finder(), &manager);
    // The opposite case: the object exists but the track has no such node. The cinematic is still
    // registered, only without bindings.
    idle->addNode("eye", "no such node");
    ASSERT_TRUE(manager.addEvent(std::move(loop)));
    ASSERT_TRUE(manager.addEvent(std::move(fly)));
    ASSERT_TRUE(manager.addEvent(std::move(idle)));
    EXPECT_FALSE(manager.addEvent(nullptr));
    EXPECT_EQ(manager.getCinematicCount(), 0u) << "nothing is registered before the finish of loading";

    manager.runEvents();
    EXPECT_EQ(manager.getId("loop"), 0);
    EXPECT_EQ(manager.getId("fly"), -1) << "dropped without using an id";
    // Ids are given out at registration, so the dropped declaration leaves no gap between 0 and 1.
    EXPECT_EQ(manager.getId("idle"), 1);
    EXPECT_TRUE(manager.findCinematic(1)->getBindings().empty());
    EXPECT_TRUE(manager.findCinematic(1)->isOnlyRotation());
    EXPECT_EQ(manager.findCinematic(1)->getTimeScale(), 0.5f);
    EXPECT_EQ(manager.getPendingEventCount(), 3u) << "events stay until clear";

    // autoPlay with loop: playing from the start, for ever.
    EXPECT_TRUE(manager.isPlaying(0));
    steps(42); // ten loops of four steps, and two more
    EXPECT_TRUE(manager.isPlaying(0));
    // Forty steps are whole loops that each jump back, and the last two add 1 s, so the height is
    // 2 however many loops ran. x stays at the platform's own 1.
    EXPECT_TRUE(near(world["platform"].position, {1, 2, 0}));

    manager.clear();
    EXPECT_EQ(manager.getPendingEventCount(), 0u);
    EXPECT_EQ(manager.getPlayingCount(), 0u);
}
