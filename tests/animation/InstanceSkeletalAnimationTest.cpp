/*
 * Drives animation instances on a two-bone skeleton, mostly in steps of 1/60 s, and checks
 * weights, times, bone transforms and palettes against worked values. One test runs the game's
 * mixer beside Cal3D's own through the same script of calls. The others follow an action handing
 * over to its queued cycles, the root transform with root motion off and on, bones turned toward a
 * direction, and the matrices used for skinning. Poses and fading weights change in update, so the
 * tests step it between a call and the check of its effect.
 */
#include "AnimationFixture.h"

#include "scene/animation/BonePalette.h"
#include "scene/animation/GameMixer.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

#include <cal3d/bone.h>
#include <cal3d/mixer.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace animtest;

namespace {

constexpr float kEps = 1e-4f;

class InstanceTest : public ::testing::Test {
protected:
    InstanceTest()
    {
        // rootSlide takes the duration, the root's start and end height and the tip's final angle;
        // add then takes kind, blendIn and blendOut. cycB holds the root at y = 1 and act lifts it
        // from 0 to 3, while the other three keep it at 0. The tests below rely on these numbers.
        cycA = set.add("cycA", rootSlide(1.0f, 0, 0, 0.6f), 0, 1.0f, 0.5f);
        cycB = set.add("cycB", rootSlide(2.0f, 1, 1, -0.4f), 0, 0.7f, 0.2f);
        cycC = set.add("cycC", rootSlide(1.5f, 0, 0, 0.2f), 0, 1.0f, 0.3f);
        act = set.add("act", rootSlide(1.0f, 0, 3, 1.0f), 1, 0.2f, 0.3f);
        act2 = set.add("act2", rootSlide(0.5f, 0, 0, -1.0f), 1, 0.1f, 0.1f);
        instance = std::make_unique<InstanceSkeletalAnimation>(set.type.get());
    }
    void run(float seconds)
    {
        // Rounding to the nearest count matters: 0.25 s has to give 15 steps, and truncating a
        // quotient just under 15 would lose one.
        for (int i = 0, n = int(std::lround(seconds / kStep)); i < n; ++i)
            instance->update(kStep);
    }
    // Walks the whole list, so a cycle that has given up its slot and is fading out is found as
    // well. Null means the mixer no longer holds it.
    const GameMixer::Cycle* cycle(const SkeletalAnimationInfo* r)
    {
        for (const GameMixer::Cycle& c : instance->getGameMixer().getCycles())
            if (c.id == r->id)
                return &c;
        return nullptr;
    }
    const GameMixer::Action* action(const SkeletalAnimationInfo* r)
    {
        return instance->getGameMixer().findAction(r->id);
    }
    CalBone* bone(int id) { return instance->getCalModel().getSkeleton()->getBone(id); }

    // Declared before the instance on purpose: members are destroyed in reverse order, so the
    // instance goes before the type it points to.
    TwoBoneSet set;
    SkeletalAnimationInfo *cycA, *cycB, *cycC, *act, *act2;
    std::unique_ptr<InstanceSkeletalAnimation> instance;
};

void expectNear(const CalVector& a, const CalVector& b, const char* what, float eps = kEps)
{
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// A quaternion and its negative are the same rotation, hence the absolute value of the dot
// product. Near 1 the product changes slowly with the angle: a tolerance of 1e-4 accepts a
// difference of up to about 0.028 rad.
void expectSameRotation(const CalQuaternion& a, const CalQuaternion& b, const char* what, float eps = kEps)
{
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, eps) << what;
}

// ---- the scheduler against Cal3D's own mixer ----------------------------------

// Both mixers get the same calls at the same steps; every bone must match
// at every step (no root transform: position 0, identity rotation).
TEST_F(InstanceTest, PosesMatchCal3DsDefaultMixer)
{
    // The reference model uses the same core model as the instance, so a difference in pose comes
    // from the mixers and not from the animation data.
    CalModel reference(&set.type->getCoreModel());
    CalMixer* cal = reference.getMixer();
    ASSERT_NE(cal, nullptr);
    GameMixer& ours = instance->getGameMixer();

    // One scripted moment: both functions run just before the update of that step and must make
    // the same call, or the comparison means nothing.
    struct Call {
        int step;
        std::function<void(CalMixer&)> cal;
        std::function<void(GameMixer&)> ours;
    };
    const int a = cycA->id, b = cycB->id, c = cycC->id, x = act->id, y = act2->id;
    // Entries must stay ordered by step, because the loop below looks only at the next one. The
    // timing makes things overlap: a is cleared at step 60 over 0.5 s and asked for again at step
    // 90, as that fade ends, and y starts at step 80 while x runs from 45 to about 105. The last
    // entry locks x, so it holds its final pose after its 1 s is over.
    std::vector<Call> script = {
        {0, [&](CalMixer& m) { m.blendCycle(a, 1.0f, 0.3f); }, [&](GameMixer& m) { m.blendCycle(a, 1.0f, 0.3f); }},
        {20, [&](CalMixer& m) { m.blendCycle(b, 0.5f, 0.4f); }, [&](GameMixer& m) { m.blendCycle(b, 0.5f, 0.4f); }},
        {45, [&](CalMixer& m) { m.executeAction(x, 0.2f, 0.3f); },
         [&](GameMixer& m) { m.executeAction(x, 0.2f, 0.3f); }},
        {60, [&](CalMixer& m) { m.clearCycle(a, 0.5f); }, [&](GameMixer& m) { m.clearCycle(a, 0.5f); }},
        {70, [&](CalMixer& m) { m.blendCycle(c, 0.8f, 0.1f); }, [&](GameMixer& m) { m.blendCycle(c, 0.8f, 0.1f); }},
        {80, [&](CalMixer& m) { m.executeAction(y, 0.1f, 0.1f, 0.6f); },
         [&](GameMixer& m) { m.executeAction(y, 0.1f, 0.1f, 0.6f); }},
        {90, [&](CalMixer& m) { m.blendCycle(a, 0.3f, 0.2f); }, [&](GameMixer& m) { m.blendCycle(a, 0.3f, 0.2f); }},
        {130, [&](CalMixer& m) { m.blendCycle(b, 0.0f, 0.0f); }, [&](GameMixer& m) { m.blendCycle(b, 0.0f, 0.0f); }},
        {150, [&](CalMixer& m) { m.executeAction(x, 0.0f, 0.0f, 1.0f, true); },
         [&](GameMixer& m) { m.executeAction(x, 0.0f, 0.0f, 1.0f, true); }},
    };
    size_t next = 0;
    for (int step = 0; step < 260; ++step) {
        while (next < script.size() && script[next].step == step) {
            script[next].cal(*cal);
            script[next].ours(ours);
            ++next;
        }
        reference.update(kStep);
        instance->update(kStep);
        ASSERT_NEAR(ours.getAnimationTime(), cal->getAnimationTime(), kEps) << "step " << step;
        ASSERT_NEAR(ours.getAnimationDuration(), cal->getAnimationDuration(), kEps) << "step " << step;
        // The counts are compared as well, since an animation dropped a step too early or too late
        // may weigh next to nothing and leave the pose within tolerance.
        ASSERT_EQ(ours.getCycles().size(), cal->getAnimationCycle().size()) << "step " << step;
        ASSERT_EQ(ours.getActions().size(), cal->getAnimationActionList().size()) << "step " << step;
        for (int id = 0; id < 2; ++id) {
            SCOPED_TRACE("step " + std::to_string(step) + " bone " + std::to_string(id));
            CalBone* r = reference.getSkeleton()->getBone(id);
            CalBone* o = bone(id);
            expectNear(o->getTranslationAbsolute(), r->getTranslationAbsolute(), "translation");
            expectSameRotation(o->getRotationAbsolute(), r->getRotationAbsolute(), "rotation");
            // Stops at the first step that differs, as the steps after it would mostly repeat the
            // same failure.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST_F(InstanceTest, CycleWeightsBlendLinearlyOverTheirDelay)
{
    GameMixer& m = instance->getGameMixer();
    ASSERT_TRUE(m.blendCycle(cycA->id, 1.0f, 0.5f));
    // Half of the 0.5 s delay, so the weight should be halfway to 1.
    run(0.25f);
    EXPECT_NEAR(cycle(cycA)->weight, 0.5f, 1e-3f);
    run(0.25f);
    EXPECT_NEAR(cycle(cycA)->weight, 1.0f, 1e-5f);
    // Two synchronised cycles share one time whose duration is their
    // weighted mean: 1 s at 1.0 and 2 s at 1.0 give 1.5 s.
    m.blendCycle(cycB->id, 1.0f, 0.0f);
    // With a delay of 0 a single update brings cycB to its full weight.
    run(kStep);
    EXPECT_NEAR(m.getAnimationDuration(), 1.5f, 1e-5f);
    m.clearCycle(cycA->id, 0.2f);
    // Half of the 0.2 s fade from weight 1, which leaves 0.5.
    run(0.1f);
    EXPECT_NEAR(cycle(cycA)->weight, 0.5f, 1e-2f);
    EXPECT_TRUE(cycle(cycA)->async) << "a fading cycle runs on its own time";
    run(0.2f);
    EXPECT_EQ(cycle(cycA), nullptr) << "faded out and gone";
    EXPECT_FALSE(m.blendCycle(99, 1.0f, 0.0f)) << "an id the core model lacks";
}

TEST_F(InstanceTest, ActionsFadeInAndOutAndCanBeRemovedWithAFade)
{
    GameMixer& m = instance->getGameMixer();
    instance->executeAction(act); // fade-in 0.2, fade-out 0.3, 1 s
    run(0.1f);
    EXPECT_NEAR(action(act)->weight, 0.5f, 1e-3f);
    // Brings the action to 0.5 s, between the end of the fade-in at 0.2 s and the start of the
    // fade-out at 0.7 s, where the weight is full.
    run(0.4f);
    EXPECT_NEAR(action(act)->weight, 1.0f, 1e-6f);
    run(0.35f); // 0.85 s: 0.15 s before the end of a 0.3 s fade-out
    EXPECT_NEAR(action(act)->weight, 0.5f, 2e-2f);
    // 1.05 s in total, just past the end of the 1 s action.
    run(0.2f);
    EXPECT_EQ(action(act), nullptr) << "ran to its end";

    instance->executeAction(act);
    run(0.5f);
    // Removed at 0.5 s, when the weight is full. After another 0.2 s half of the 0.4 s fade is
    // left, at the very time the action's own fade-out would only be starting, so a weight of 0.5
    // can only come from the removal.
    ASSERT_TRUE(m.removeAction(act->id, 0.4f));
    run(0.2f);
    ASSERT_NE(action(act), nullptr);
    EXPECT_NEAR(action(act)->weight, 0.5f, 1e-2f) << "halfway through a 0.4 s removal";
    run(0.2f);
    EXPECT_EQ(action(act), nullptr);

    instance->executeAction(act);
    run(0.1f);
    act->setActive(true);
    instance->stopAnimation(act2); // another id: untouched
    EXPECT_NE(action(act), nullptr);
    EXPECT_TRUE(m.removeAction(act->id, 0.0f)) << "fade-out 0 removes at once";
    EXPECT_EQ(action(act), nullptr);
    EXPECT_FALSE(m.removeAction(act->id, 0.3f)) << "nothing left to remove";
}

TEST_F(InstanceTest, QueriesNameTheRunningAnimationsById)
{
    EXPECT_FALSE(instance->isAnimating());
    EXPECT_EQ(instance->getActionProgress(act->id), 0.0f);
    instance->playCycleAtWeight(cycB, 1.0f);
    instance->executeAction(act);
    run(0.25f);
    instance->executeAction(act2);
    run(0.1f);
    EXPECT_TRUE(instance->isCycleActive(cycB));
    EXPECT_FALSE(instance->isCycleActive(cycA));
    EXPECT_TRUE(instance->isActionPlaying(act));
    EXPECT_TRUE(instance->isPlaying(act2));
    // act has run for 0.25 + 0.1 s. It lasts 1 s, so its time and its progress are the same
    // number, while act2 has done 0.1 s of its 0.5 s.
    EXPECT_NEAR(instance->getActionTime(act->id), 0.35f, 1e-4f);
    EXPECT_NEAR(instance->getActionProgress(act->id), 0.35f, 1e-4f);
    EXPECT_NEAR(instance->getActionProgress(act2->id), 0.1f / 0.5f, 1e-4f);
    EXPECT_NEAR(instance->getActionProgress(InstanceSkeletalAnimation::kAnyAction), 0.2f, 1e-4f)
        << "the newest action comes first";
    EXPECT_EQ(instance->getAnimationDuration(act->id, 1), 1.0f);
    EXPECT_EQ(instance->getAnimationDuration(cycB->id, 0), 2.0f);
    // The second argument is the kind, 1 for actions and 0 for cycles. cycA lasts 1 s in the core
    // model but is not running, so the answer is 0.
    EXPECT_EQ(instance->getAnimationDuration(cycA->id, 0), 0.0f);
    // The flag sits on the record, which belongs to the set and not to this instance.
    EXPECT_TRUE(cycB->active) << "started cycles are marked";
    instance->stopAnimation(cycB);
    EXPECT_FALSE(cycB->active);
    EXPECT_FALSE(instance->isCycleActive(cycB));
    EXPECT_TRUE(instance->hasActions());
    instance->removeAllActions();
    EXPECT_FALSE(instance->hasActions());
}

TEST_F(InstanceTest, PlayActionHandsOverToItsCyclesAtHalfTime)
{
    instance->playCycle(cycA);
    run(1.0f);
    instance->playAction(act, cycB, cycC);
    EXPECT_TRUE(instance->queueActive);
    EXPECT_FALSE(cycle(cycA)->slotted) << "the cycles fade out";
    EXPECT_EQ(cycle(cycA)->targetDelay, InstanceSkeletalAnimation::kCycleClearTime);
    // act lasts 1 s, so the hand-over is due at 0.5 s: 0.45 s lies before it, and the further 0.1
    // s below passes it.
    run(0.45f);
    EXPECT_EQ(cycle(cycB), nullptr) << "not before half of the action";
    run(0.1f);
    ASSERT_NE(cycle(cycB), nullptr);
    ASSERT_NE(cycle(cycC), nullptr);
    // The queued cycles start with their record's blendIn as weight, 0.7 for cycB and 1.0 for
    // cycC.
    EXPECT_EQ(cycle(cycB)->targetWeight, cycB->blendIn);
    EXPECT_EQ(cycle(cycC)->targetWeight, cycC->blendIn);
    EXPECT_TRUE(instance->isActionPlaying(act)) << "the action runs on to its end";
    // From the hand-over on, currentAction holds the first queued cycle, despite its name, and
    // both queue pointers are empty.
    EXPECT_EQ(instance->currentAction, cycB);
    EXPECT_EQ(instance->nextCycle, nullptr);
    EXPECT_EQ(instance->secondCycle, nullptr);
    EXPECT_TRUE(instance->queueActive) << "still watched";
    run(0.6f);
    EXPECT_FALSE(instance->isActionPlaying(act));
    EXPECT_TRUE(instance->isCycleActive(cycB));

    // A cycle asked for while an action with a queued cycle runs takes the
    // queued one's place; without a queued cycle it starts at once.
    instance->playAction(act, cycB, nullptr);
    // Called before half time, so cycB loses its place in the queue. playAction had already set
    // the running cycB fading, so once 0.6 s have passed cycC is active and cycB is not.
    instance->playCycle(cycC);
    EXPECT_EQ(instance->nextCycle, cycC);
    run(0.6f);
    EXPECT_TRUE(instance->isCycleActive(cycC));
    EXPECT_FALSE(instance->isCycleActive(cycB));
    instance->clearQueue();
    instance->executeAction(act2);
    instance->playCycle(cycA);
    EXPECT_TRUE(instance->isCycleActive(cycA));

    // Without a next cycle the queue goes idle at half time.
    instance->clearAllCycles();
    instance->playAction(act2, nullptr, nullptr);
    // act2 lasts 0.5 s, so 0.3 s is past its half time of 0.25 s.
    run(0.3f);
    EXPECT_FALSE(instance->queueActive);
    EXPECT_EQ(instance->currentAction, nullptr);
}

TEST_F(InstanceTest, BlendCycleAndAddCycleWeight)
{
    // One call on a cycle that is either running at a given target weight or not running. The call
    // returns what addCycleWeight reports; the blendCycle rows return 0 merely to fill
    // expectResult.
    struct Case {
        const char* name;
        float start; // target weight of a running cycle; 0: not running
        std::function<float(InstanceSkeletalAnimation&, SkeletalAnimationInfo*)> call;
        float expectTarget; // 0: cleared or not running
        float expectResult;
    };
    // The sums behind the add rows: 0.9 + 0.2 is capped at 1, and 0.5 - 0.2 gives 0.3. Adding -0.3
    // to a cycle that is not running starts it at 0.3, the amount without its sign. A result of
    // 0.0005 counts as nothing and clears the cycle, and the stop flag clears it whatever the
    // amount.
    const Case cases[] = {
        {"blend 0.005 clears", 1.0f,
         [](auto& i, auto* r) {
             i.blendCycle(r, 0.005f);
             return 0.0f;
         },
         0.0f, 0.0f},
        {"blend 0.5 retargets", 1.0f,
         [](auto& i, auto* r) {
             i.blendCycle(r, 0.5f);
             return 0.0f;
         },
         0.5f, 0.0f},
        {"blend starts", 0.0f,
         [](auto& i, auto* r) {
             i.blendCycle(r, 0.4f);
             return 0.0f;
         },
         0.4f, 0.0f},
        {"add 0.2 to 0.9", 0.9f, [](auto& i, auto* r) { return i.addCycleWeight(r, 0.2f, false); }, 1.0f, 1.0f},
        {"add 0 to 0.0005", 0.0005f, [](auto& i, auto* r) { return i.addCycleWeight(r, 0.0f, false); }, 0.0f, 0.0f},
        {"add -0.3 starts", 0.0f, [](auto& i, auto* r) { return i.addCycleWeight(r, -0.3f, false); }, 0.3f, 0.3f},
        {"add -0.2 to 0.5", 0.5f, [](auto& i, auto* r) { return i.addCycleWeight(r, -0.2f, false); }, 0.3f, 0.3f},
        {"stop", 0.8f, [](auto& i, auto* r) { return i.addCycleWeight(r, 0.1f, true); }, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a new instance, so no cycle is left over from the one before, while the
        // type is shared.
        auto fresh = std::make_unique<InstanceSkeletalAnimation>(set.type.get());
        if (c.start > 0.0f) {
            fresh->playCycleAtWeight(cycA, c.start);
            fresh->update(kStep);
        }
        EXPECT_NEAR(c.call(*fresh, cycA), c.expectResult, 1e-6f);
        const GameMixer::Cycle* running = fresh->getGameMixer().findCycle(cycA->id);
        // No cycle found and a cycle with target 0 count as the same outcome here; the search
        // below tells whether a cleared one is still fading.
        EXPECT_NEAR(running ? running->targetWeight : 0.0f, c.expectTarget, 1e-6f);
        if (c.expectTarget == 0.0f && c.start > 0.0f) {
            // Cleared over 0.1 s: still fading out.
            bool fading = false;
            for (const GameMixer::Cycle& cy : fresh->getGameMixer().getCycles())
                fading |=
                    cy.id == cycA->id && !cy.slotted && cy.targetDelay == InstanceSkeletalAnimation::kCycleClearTime;
            EXPECT_TRUE(fading);
        }
    }
}

// ---- the root transform and root motion -----------------------------------------

TEST_F(InstanceTest, SwitchOffPlacesTheRootAtTheRootTransform)
{
    instance->playCycleAtWeight(cycB, 1.0f); // root held at (0, 1, 0)
    // A turn of 0.8 rad about Z, written with the sine and cosine of half the angle.
    CalQuaternion r(0.0f, 0.0f, std::sin(0.4f), std::cos(0.4f));
    instance->setRootRotation({r.x, r.y, r.z, r.w});
    instance->setRootPosition({5, 6, 7});
    instance->update(kStep);
    // The expected place is the pose's root translation turned by R and then moved by P. In the
    // other order, P would be swung round the origin as well.
    CalVector t(0, 1, 0);
    t *= r;
    expectNear(bone(0)->getTranslation(), t + CalVector(5, 6, 7), "translation turned by R plus P");
    expectSameRotation(bone(0)->getRotation(), r, "rotation L times R, L identity");
    // The child follows its parent.
    CalVector tip(0, 0, 1);
    // The tip's offset lies on the axis of the turn, so it stays (0, 0, 1) and the tip stands one
    // unit along Z from the root.
    tip *= r;
    expectNear(bone(1)->getTranslationAbsolute(), t + CalVector(5, 6, 7) + tip, "the tip follows");
    EXPECT_EQ(instance->getRootPosition(), Vector3(5, 6, 7)) << "the transform itself is left as it is";
}

TEST_F(InstanceTest, RootMotionMovesTheTransformInsteadOfThePose)
{
    // A 1 s action whose root slides from y 0 to 3 (3 units per second).
    TwoBoneSet s2("slide");
    // Both fades are 0, so the action has its full weight throughout and the expected motion needs
    // no scaling.
    SkeletalAnimationInfo* slide = s2.add("slide", rootSlide(1.0f, 0, 3), 1, 0.0f, 0.0f);
    InstanceSkeletalAnimation inst(s2.type.get());
    Quaternion start = calRotation({0, 0, 1}, 0.5f);
    inst.setRootRotation(start);
    inst.setRootPosition({10, 0, 0});
    inst.executeAction(slide);
    inst.setRootMotion(true);
    CalBone* root = inst.getCalModel().getSkeleton()->getBone(0);

    inst.update(0.1f); // the action's first update: start values, no motion
    EXPECT_EQ(inst.getRootPosition(), Vector3(10, 0, 0));
    // Kept for the check below that the pose itself stands still while the root transform moves.
    CalVector first = root->getTranslation();

    inst.update(1.0f / 3.0f); // the track moves by (0, 1, 0)
    // 3 units per second for a third of a second make one unit along the track's Y. The motion is
    // in the root's own frame, so R turns it, and part of it shows up in x.
    CalVector moved(0, 1, 0);
    moved *= CalQuaternion(start.x, start.y, start.z, start.w);
    Vector3 p = inst.getRootPosition();
    EXPECT_NEAR(p.x, 10 + moved.x, kEps);
    EXPECT_NEAR(p.y, moved.y, kEps);
    EXPECT_NEAR(p.z, moved.z, kEps);
    // Taking the root position away leaves the pose's own offset. If it grew with the track, the
    // motion would be counted twice, once in the pose and once in the transform.
    CalVector pose = root->getTranslation() - CalVector(p.x, p.y, p.z);
    expectNear(pose, first - CalVector(10, 0, 0), "the pose keeps the first-update translation");
    expectSameRotation(CalQuaternion(inst.getRootRotation().x, inst.getRootRotation().y, inst.getRootRotation().z,
                                     inst.getRootRotation().w),
                       CalQuaternion(start.x, start.y, start.z, start.w), "no turn in the track: R stays");

    // Off again: the root is placed, nothing moves any more.
    inst.setRootMotion(false);
    // The track still slides during this step, but with root motion off the root position must not
    // gather it.
    inst.update(0.1f);
    Vector3 q = inst.getRootPosition();
    EXPECT_EQ(q, p);
}

TEST_F(InstanceTest, RootMotionTurnsTheTransformByTheRootTrack)
{
    // The root turns by 0.6 rad about Z over 1 s; with root motion on, R
    // takes the turn and the pose keeps the start rotation.
    TwoBoneSet s2("turn");
    auto turning = buildCoreAnimation(1.0f, {{0, {{0.0f, {}, {}}, {1.0f, {}, calRotation({0, 0, 1}, 0.6f)}}}});
    SkeletalAnimationInfo* turn = s2.add("turn", turning, 1, 0.0f, 0.0f);
    InstanceSkeletalAnimation inst(s2.type.get());
    inst.executeAction(turn);
    inst.setRootMotion(true);
    // The first update of an action only takes its start values, so it is kept tiny. The 0.5 s
    // after it cover half of the 0.6 rad turn, which gives the 0.3 rad expected below.
    inst.update(0.0001f);
    inst.update(0.5f);
    Quaternion r = inst.getRootRotation();
    CalQuaternion expected(calRotation({0, 0, 1}, 0.3f).x, calRotation({0, 0, 1}, 0.3f).y,
                           calRotation({0, 0, 1}, 0.3f).z, calRotation({0, 0, 1}, 0.3f).w);
    expectSameRotation(CalQuaternion(r.x, r.y, r.z, r.w), expected, "R took half the turn", 1e-3f);
    CalBone* root = inst.getCalModel().getSkeleton()->getBone(0);
    // The track starts unturned, so the root bone's rotation is R and nothing more; the track's
    // own turn must not appear on top of it.
    expectSameRotation(root->getRotation(), CalQuaternion(r.x, r.y, r.z, r.w), "pose at its start rotation, times R",
                       1e-3f);
}

TEST_F(InstanceTest, TakeOverOfAQueuedCycleEndsRootMotion)
{
    instance->playAction(act, cycA, nullptr);
    instance->setRootMotion(true);
    // Past the half time of act at 0.5 s, when cycA takes over. The instance and its mixer each
    // report root motion, so both are asked.
    run(0.6f);
    EXPECT_FALSE(instance->hasRootMotion());
    EXPECT_FALSE(instance->getGameMixer().hasRootMotion());
}

// ---- bone rotators --------------------------------------------------------------

TEST_F(InstanceTest, RotatorTurnsItsShareTwiceOverAndFades)
{
    // The tip's axis (0, 1, 0) turned toward (1, 0, 0): a right angle.
    instance->addBoneRotator("tip", 0.2f);
    instance->addBoneRotator("nose", 1.0f);
    ASSERT_EQ(instance->getBoneRotators().size(), 2u);
    EXPECT_EQ(instance->getBoneRotators()[0].boneId, 1);
    EXPECT_EQ(instance->getBoneRotators()[1].boneId, -1) << "no such bone";

    instance->stopLookAt(); // never looked: stays at rest
    instance->update(kStep);
    EXPECT_FALSE(instance->getBoneRotators()[0].active);
    EXPECT_EQ(instance->getBoneRotators()[0].blend, 1.0f);

    // Gives the direction in which the tip's own Y axis points after the last update, with the
    // rotator's turn included.
    auto tipAxis = [&] {
        CalVector y(0, 1, 0);
        y *= bone(1)->getRotationAbsolute();
        return y;
    };
    instance->lookAt({0, 0, 0});
    instance->update(kStep);
    expectNear(tipAxis(), CalVector(0, 1, 0), "a zero direction turns nothing");
    EXPECT_TRUE(instance->getBoneRotators()[0].active);

    // The direction need not have unit length; only where it points shows in the angle below.
    instance->lookAt({2, 0, 0});
    instance->stopLookAt(); // full share at once, then fading
    instance->update(kStep);
    CalVector y = tipAxis();
    // Rounding can push the component slightly above 1, where acos would return NaN.
    float angle = std::acos(std::clamp(y.y, -1.0f, 1.0f));
    // The share counts twice: 0.2 * 0.2 = 0.04 of the right angle, about 0.063 rad or 3.6 degrees.
    EXPECT_NEAR(angle, 0.04f * kPi / 2, 1e-4f) << "weight 0.2 at full blend: 0.04 of the angle";
    EXPECT_GT(y.x, 0.0f) << "toward the target";
    EXPECT_NEAR(instance->getBoneRotators()[0].blend, 0.99f, 1e-6f);
    // One update took 0.01 off the blend, so at that rate 100 more are enough to use up the
    // remaining 0.99.
    for (int i = 0; i < 100; ++i)
        instance->update(kStep);
    EXPECT_FALSE(instance->getBoneRotators()[0].active) << "faded out";
    expectNear(tipAxis(), CalVector(0, 1, 0), "back on the pose");

    InstanceSkeletalAnimation full(set.type.get());
    full.addBoneRotator("tip", 1.0f);
    // Also a right angle from the tip's Y axis. A weight of 1 stays 1 when it counts twice, so the
    // axis makes the whole turn.
    full.lookAt({0, 0, -3});
    full.stopLookAt();
    full.update(kStep);
    CalVector z(0, 1, 0);
    z *= full.getCalModel().getSkeleton()->getBone(1)->getRotationAbsolute();
    expectNear(z, CalVector(0, 0, -1), "weight 1 points the axis at the target", 1e-3f);
}

TEST_F(InstanceTest, PaletteFillsTheSubmeshBonesAndLeavesTheRest)
{
    // A palette of two bones on a skeleton of two.
    auto mesh = buildCoreMesh({{{{{0, 0, 0}, {0, 0, 1}, {{0, 1.0f}}, {{0, 0}}},
                                 {{1, 0, 0}, {0, 0, 1}, {{1, 1.0f}}, {{1, 0}}},
                                 {{0, 0, 1}, {0, 0, 1}, {{1, 0.5f}, {0, 0.5f}}, {{0, 1}}}},
                                {{0, 1, 2}},
                                1}});
    int meshId = set.type->getCoreModel().addCoreMesh(mesh.get());
    set.type->buildBonePalettes(meshId);
    ASSERT_EQ(set.type->getBonePalettes().size(), 1u);
    EXPECT_EQ(set.type->getBonePalettes()[0], (std::vector<int>{0, 1}));

    instance->playCycleAtWeight(cycA, 1.0f);
    instance->setRootPosition({1, 2, 3});
    run(0.3f);
    BonePalette palette;
    // Two bones of 12 floats each fill indices 0 to 23, so index 24 is the first value the call
    // must leave alone.
    palette.values[2 * 12] = 42.0f;
    EXPECT_EQ(instance->computeBonePalette(0, palette), 2);
    EXPECT_EQ(palette.values[2 * 12], 42.0f) << "entries past the palette keep their values";
    for (int j = 0; j < 2; ++j) {
        // None of the components is zero, so a wrong matrix entry in any row shows in the result.
        CalVector v(0.3f, -0.2f, 0.9f);
        CalVector expected = v;
        expected *= bone(j)->getTransformMatrix();
        expected += bone(j)->getTranslationBoneSpace();
        const float* m = palette.bone(j);
        // In each entry, floats 0 to 8 hold three rows of three, one row for each component of the
        // vector, and 9 to 11 the translation. The new x is therefore built from m[0], m[3], m[6]
        // and m[9].
        CalVector row(v.x * m[0] + v.y * m[3] + v.z * m[6] + m[9], v.x * m[1] + v.y * m[4] + v.z * m[7] + m[10],
                      v.x * m[2] + v.y * m[5] + v.z * m[8] + m[11]);
        expectNear(row, expected, "a row vector times the 4 x 3 entry skins as Cal3D does");
    }
    EXPECT_EQ(instance->computeBonePalette(5, palette), 0) << "no such submesh";
}

TEST(InstanceWithoutType, PlaysNothingAndNeverCrashes)
{
    // Without a type there is no model behind the instance. Bone lookups then give -1 and palettes
    // 0 bones, while the root position is still stored and read back unchanged.
    InstanceSkeletalAnimation empty(nullptr);
    SkeletalAnimationInfo cycle("c", 0, 0, 1.0f, 0.1f, 30);
    empty.playCycle(&cycle);
    empty.playAction(nullptr, nullptr, nullptr);
    empty.addBoneRotator("cabeza", 1.0f);
    empty.lookAt({1, 0, 0});
    empty.setRootPosition({1, 2, 3});
    empty.update(kStep);
    EXPECT_FALSE(empty.isAnimating());
    EXPECT_EQ(empty.getBoneRotators()[0].boneId, -1);
    EXPECT_EQ(empty.getRootPosition(), Vector3(1, 2, 3));
    BonePalette palette;
    EXPECT_EQ(empty.computeBonePalette(0, palette), 0);
}

} // namespace
