// The golem's animations on a real Cal3D instance: the progress its AI
// waits on, and its awakening chain running on animations that end (or are
// missing) by themselves.
#include "AIFixture.h"

#include "gameplay/ai/SkeletalGolemAnimation.h"
#include "scene/animation/AnimationManager.h"
#include "scene/animation/SkeletalAnimationInfo.h"

namespace {

constexpr float kWalkLength = 1.6f;      // seconds
constexpr float kAwakeningLength = 0.5f; // seconds

// A two-key track on the root, so that the animation has a length.
CalCoreAnimationPtr still(float duration)
{
    return buildCoreAnimation(duration, {{0, {{0.0f, {0, 0, 0}, {}}, {duration, {0, 0, 0}, {}}}}});
}

class SkeletalGolemAnimationTest : public GolemAITest {
protected:
    void SetUp() override
    {
        GolemAITest::SetUp();
        type = golemSkeleton();
        add("golemWalk", still(kWalkLength), SkeletalAnimationInfo::kCycle, 1.0f, 0.0f);
        add("GolemAwakening", still(kAwakeningLength), 1, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        AnimationManager::getInstance().clear();
        GolemAITest::TearDown();
    }
    void add(const std::string& name, CalCoreAnimationPtr animation, int kind, float blendIn, float blendOut)
    {
        const int id = type->getCoreModel().addCoreAnimation(animation.get());
        type->getCoreModel().addAnimationName(name, id);
        AnimationManager::getInstance().addAnimation(
            name, std::make_unique<SkeletalAnimationInfo>(name, id, kind, blendIn, blendOut, 30));
    }
    std::unique_ptr<SkeletalAnimation> type;
};

} // namespace

TEST_F(SkeletalGolemAnimationTest, ProgressOfCyclesAndActionsAndTheirEnd)
{
    InstanceSkeletalAnimation instance(type.get());
    SkeletalGolemAnimation animation(&instance, {"golemWalk", "GolemAwakening", "missing"});
    EXPECT_TRUE(animation.has("golemWalk"));
    EXPECT_FALSE(animation.has("missing"));
    EXPECT_EQ(animation.progressPercent("missing"), 0.0f);

    animation.playCycle("golemWalk");
    instance.update(0.0f); // the mixer's cycle phase starts counting from the next update
    instance.update(0.4f);
    EXPECT_TRUE(animation.isCycleActive("golemWalk"));
    EXPECT_NEAR(animation.progressPercent("golemWalk"), 25.0f, 0.5f);

    animation.executeAction("GolemAwakening");
    instance.update(0.25f);
    EXPECT_TRUE(animation.isActionPlaying("GolemAwakening"));
    EXPECT_NEAR(animation.actionProgress("GolemAwakening"), 0.5f, 0.01f);
    EXPECT_NEAR(animation.progressPercent("GolemAwakening"), 50.0f, 1.0f);
    instance.update(0.3f);
    EXPECT_FALSE(animation.isActionPlaying("GolemAwakening"));
    EXPECT_EQ(animation.actionProgress("GolemAwakening"), 0.0f);
}

TEST_F(SkeletalGolemAnimationTest, TheAwakeningChainFollowsRealAnimationsToTheWalk)
{
    golem.setAnimationInstance(std::make_unique<InstanceSkeletalAnimation>(type.get()));
    ai.setAnimation(nullptr); // the game's animations, over the golem's instance
    ai.init();
    ai.awaken();
    int steps = 0;
    while (ai.getCurrentState() == "golemTransition" && steps < 600) {
        ai.update(kStep);
        ++steps;
    }
    // Not before the awakening is 95 % done; the half-turn and "golemReady"
    // this demo set lacks count as done at once.
    EXPECT_GE(steps, int(0.95f * kAwakeningLength / kStep));
    EXPECT_LT(steps, int(kAwakeningLength / kStep) + 10);
    EXPECT_EQ(ai.getCurrentState(), "nextwaypoint");
    EXPECT_EQ(ai.getCurrentAnimation(), "golemWalk");
    EXPECT_TRUE(
        golem.getAnimationInstance()->isCycleActive(AnimationManager::getInstance().findAnimation("golemWalk")));
    EXPECT_EQ(door.plots, std::vector<std::string>{"golemFollow"});
    golem.setAnimationInstance(nullptr); // before its skeleton type goes
}
