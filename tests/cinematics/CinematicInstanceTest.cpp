// Playback of one cinematic onto objects: rebasing, ends, loops, backward
// runs, rotation-only runs and time scale.

#include "scene/world/CinematicInstance.h"

#include "CinematicTestSupport.h"

using namespace cinematictest;

namespace {

constexpr float kStep = 0.25f; // seconds; divides the 2 s track evenly

// One node rising 4 units over 2 s (5 keys) while turning a quarter turn.
class CinematicInstanceTest : public ::testing::Test {
protected:
    CinematicAnimation* rise() { return files.load(2.0f, {line("nodo", 5, {0, 0, 0}, {0, 4, 0}, 90)}); }

    TrackFiles files;
    PoseObject object{{10, 0, 5}};
};

} // namespace

TEST_F(CinematicInstanceTest, StartRebasesSoThatPosingNowChangesNothing)
{
    PoseObject turned({1, 2, 3}, yaw(30));
    CinematicInstance instance(rise(), 1.0f, false);
    instance.addBinding(&turned, "nodo");
    for (float time : {0.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(time);
        instance.start(false, time, false);
        EXPECT_EQ(turned.positionSets, 0) << "start moves nothing";
        instance.apply(time / 2.0f);
        EXPECT_TRUE(near(turned.position, {1, 2, 3}));
        EXPECT_TRUE(near(turned.rotation, yaw(30)));
        turned.positionSets = 0;
    }
}

TEST_F(CinematicInstanceTest, TheMotionFollowsTheObjectsOwnAxes)
{
    // A rise along the track's x axis, bound to an object turned a quarter
    // turn about Y: it moves along the object's x axis, which is world -z.
    CinematicAnimation* slide = files.load(1.0f, {line("nodo", 2, {0, 0, 0}, {2, 0, 0})});
    PoseObject turned({5, 0, 0}, yaw(90));
    CinematicInstance instance(slide, 1.0f, false);
    instance.addBinding(&turned, "nodo");
    instance.start(false, 0.0f, false);
    instance.apply(1.0f);
    EXPECT_TRUE(near(turned.position, {5, 0, -2}));
    EXPECT_TRUE(near(turned.rotation, yaw(90)));
}

TEST_F(CinematicInstanceTest, ARunEndsOnTheStepPastItsLengthAtTheLastKey)
{
    CinematicInstance instance(rise(), 1.0f, false);
    instance.addBinding(&object, "nodo");
    instance.start(false, 0.0f, false);
    int steps = 0;
    while (!instance.update(kStep)) {
        ASSERT_LT(++steps, 100);
    }
    // 2 s in steps of 0.25 s: the eighth step reaches the length, the ninth passes it.
    EXPECT_EQ(steps, 8);
    EXPECT_TRUE(near(object.position, {10, 4, 5}));
    EXPECT_TRUE(near(object.rotation, yaw(90)));
}

TEST_F(CinematicInstanceTest, ABackwardRunGoesFromTheLastKeyToTheFirst)
{
    CinematicInstance instance(rise(), 1.0f, false);
    instance.addBinding(&object, "nodo");
    // The object stands at the track's end pose when the backward run starts.
    instance.start(false, -2.0f, false);
    instance.update(kStep * 4);
    EXPECT_TRUE(near(object.position, {10, -2, 5}));
    int steps = 0;
    while (!instance.update(kStep))
        ASSERT_LT(++steps, 100);
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(near(object.position, {10, -4, 5}));
    EXPECT_TRUE(near(object.rotation, yaw(-90)));
}

TEST_F(CinematicInstanceTest, ALoopJumpsBackUnlessRelative)
{
    struct Case {
        bool relative;
        Vector3 afterOneLoopAndAHalf;
    };
    // One loop and a half of a 4-unit rise. The relative loop goes on from
    // the top (4) but stands still on the step that wraps (rebased there), so
    // it is one step's rise (0.5) short of 6.
    const Case cases[] = {{false, {10, 2, 5}}, {true, {10, 5.5f, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative ? "relative" : "not relative");
        PoseObject moving({10, 0, 5});
        CinematicInstance instance(rise(), 1.0f, false);
        instance.addBinding(&moving, "nodo");
        instance.start(true, 0.0f, c.relative);
        for (int i = 0; i < 12; ++i)
            ASSERT_FALSE(instance.update(kStep)) << "a loop never ends";
        EXPECT_NEAR(instance.getTime(), 1.0f, 1e-5f);
        EXPECT_TRUE(near(moving.position, c.afterOneLoopAndAHalf, 1e-3f));
    }
}

TEST_F(CinematicInstanceTest, ARotationOnlyRunNeverMovesItsObjects)
{
    CinematicInstance instance(rise(), 1.0f, true);
    instance.addBinding(&object, "nodo");
    instance.start(false, 0.0f, false);
    while (!instance.update(kStep)) { }
    EXPECT_EQ(object.positionSets, 0);
    EXPECT_EQ(object.position, Vector3(10, 0, 5));
    EXPECT_TRUE(near(object.rotation, yaw(90)));
}

TEST_F(CinematicInstanceTest, TimeScaleTwoPlaysInHalfTheLength)
{
    CinematicInstance instance(rise(), 2.0f, false);
    instance.addBinding(&object, "nodo");
    instance.start(false, 0.0f, false);
    int steps = 0;
    while (!instance.update(kStep))
        ++steps;
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(near(object.position, {10, 4, 5}));
}

TEST_F(CinematicInstanceTest, UnknownNodesBindNothingAndDeletedObjectsAreLeftAlone)
{
    CinematicInstance instance(rise(), 1.0f, false);
    instance.addBinding(&object, "elsewhere");
    instance.addBinding(nullptr, "nodo");
    EXPECT_TRUE(instance.getBindings().empty());

    auto doomed = std::make_unique<PoseObject>();
    instance.addBinding(doomed.get(), "nodo");
    instance.addBinding(&object, "nodo");
    instance.start(false, 0.0f, false);
    doomed.reset();
    instance.update(1.0f);
    EXPECT_TRUE(near(object.position, {10, 2, 5}));
}

TEST_F(CinematicInstanceTest, ATrackStillLoadingNeitherMovesNorEnds)
{
    CinematicAnimation loading("still/loading.trk");
    CinematicInstance instance(&loading, 1.0f, false);
    instance.start(false, 0.0f, false);
    EXPECT_FALSE(instance.update(5.0f));
    EXPECT_EQ(instance.getTime(), 0.0f);
}

TEST_F(CinematicInstanceTest, ARunOnAFailedTrackMovesNothingAndEndsAtOnce)
{
    std::vector<char> bad = encodeTrack(2.0f, {line("nodo", 2, {}, {1, 0, 0})});
    bad[20] = 0;
    CinematicInstance instance(files.load(bad), 1.0f, false);
    instance.addBinding(&object, "nodo");
    instance.start(false, 0.0f, false);
    EXPECT_TRUE(instance.update(kStep));
    EXPECT_EQ(object.positionSets, 0);
}
