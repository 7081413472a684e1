/*
 * Places the girl at chosen distances and checks how the ballista moves between idle, aware and
 * attacking, how its aim turns, and when it fires. A state changes by one link at most in an
 * update, so reaching the attack from idle takes two. Each test calls init() first, because that
 * finds the girl and, given a projectile prototype, sends out the spare projectile. A shot is
 * recognised by its cooldown, which starts when the ballista fires.
 */
#include "BallistaFixture.h"

#include <cmath>

namespace {

ProjectileManager& projectiles() { return ProjectileManager::getInstance(); }

// The girl high above a ballista at the origin: inside the default window.
const Vector3 kAbove{0, 30, 5};

} // namespace

TEST_F(BallistaTest, StatesFollowTheDistanceWithTheDefaults)
{
    Ballista ballista(Ballista::Settings{});
    EXPECT_EQ(ballista.getCurrentState(), "idle");
    ballista.init();
    EXPECT_EQ(ballista.getTargetObject(), &girl);

    struct Case {
        const char* name;
        float distance;
        const char* after; // the state after two updates at that distance
    };
    // The rows share one ballista and each starts from the state left by the row before, so their
    // order matters. At 100 it is still attacking only because the row at 40 started the attack;
    // an idle one would not react at that distance.
    const Case cases[] = {
        {"far away stays idle", 150, "idle"},
        {"inside range but beyond near stays idle", 70, "idle"},
        {"at near distance becomes aware, then attacks", 40, "attacking"},
        {"attacking holds up to the range", 100, "attacking"},
        {"beyond the range falls back through aware to idle", 100.5f, "idle"},
        {"between near and far an idle one stays idle", 50, "idle"},
    };
    for (const Case& c : cases) {
        girl.setPosition(Vector3(0, 0, c.distance));
        ballista.update(kStep);
        ballista.update(kStep);
        EXPECT_EQ(ballista.getCurrentState(), c.after) << c.name;
    }
}

TEST_F(BallistaTest, AwareGivesUpAtFarDistanceAndTurnsTowardHer)
{
    Ballista::Settings s;
    // At a distance of 30 she is near enough to be noticed but outside this range, so the attack
    // does not begin.
    s.range = 20; // so that awareness can last
    Ballista ballista(s);
    ballista.init();
    girl.setPosition(Vector3(0, 0, 30));
    ballista.update(kStep); // idle: 30 <= 40
    ballista.update(kStep);
    EXPECT_EQ(ballista.getCurrentState(), "aware");
    // Thirty updates of 0.05 would add 1.5, which shows that the blend stops at 1.
    for (int i = 0; i < 30; ++i)
        ballista.update(kStep);
    EXPECT_EQ(ballista.getCurrentState(), "aware");
    EXPECT_NEAR(ballista.getAimBlend(), 1.0f, 1e-6f); // 0.05 an update, at most 1
    girl.setPosition(Vector3(0, 0, 60));
    ballista.update(kStep);
    EXPECT_EQ(ballista.getCurrentState(), "idle");
    // The update that fell back to idle had not yet turned the aim back, so just one reduction of
    // 0.01 shows here.
    ballista.update(kStep);
    EXPECT_NEAR(ballista.getAimBlend(), 0.99f, 1e-5f); // idle turns back 0.01 an update
}

TEST_F(BallistaTest, ShotsComeOneToTwoRatesApartAndReuseTheSpareProjectile)
{
    addPrototype(kBolt, false);
    Ballista::Settings s;
    s.projectile = kBolt;
    s.rate = 0.5f;
    Ballista ballista(s);
    // Later counts are compared with this one, so projectiles counted earlier do not matter.
    const int before = projectiles().getCount();
    ballista.init();
    // The spare projectile went far away, so the first real shot reuses it.
    EXPECT_EQ(projectiles().getCount(), before + 1);
    EXPECT_EQ(projectiles().activeCount(kBolt), 1u);
    // Only the projectiles and the physics advance here, so the spare flies until it is freed
    // while the ballista fires nothing.
    step(370);
    EXPECT_EQ(projectiles().freeCount(kBolt), 1u);

    girl.setPosition(kAbove);
    std::vector<int> shotSteps;
    int shots = 0;
    for (int i = 0; i < 600; ++i) {
        const float cooldown = ballista.getCooldown();
        ballista.update(kStep);
        step();
        // The cooldown runs down between shots, so a rise across an update means that a shot was
        // fired in it.
        if (ballista.getCooldown() > cooldown) {
            shotSteps.push_back(i);
            ++shots;
        }
    }
    ASSERT_GE(shots, 6);
    EXPECT_EQ(shotSteps[0], 2); // idle, aware, then the first attacking update fires
    // A rate of 0.5 s is 30 updates at 60 a second, so one to two rates are 30 to 60. The upper
    // limit allows one update more.
    for (size_t i = 1; i < shotSteps.size(); ++i) {
        const int gap = shotSteps[i] - shotSteps[i - 1];
        EXPECT_GE(gap, 30) << "shot " << i;
        EXPECT_LE(gap, 61) << "shot " << i;
    }
    EXPECT_EQ(shotLog.starts, 6 * shots); // the six shot emitters start with every shot
    // The first shot reused the spare; no more than the ones in flight were made.
    EXPECT_LE(projectiles().getCount() - before, 1 + 12);
    EXPECT_EQ(static_cast<int>(projectiles().activeCount(kBolt) + projectiles().freeCount(kBolt)),
              projectiles().getCount() - before);
}

TEST_F(BallistaTest, TheFiringWindowIsStrict)
{
    addPrototype(kBolt, false);
    girl.setPosition(kAbove);
    // The probe supplies the exact yaw and pitch for this position. Using them as bounds below
    // puts the aim precisely on the edge, where a window that included its bounds would fire.
    Ballista probe(Ballista::Settings{});
    probe.init();
    probe.aim(1.0f);
    const float yaw = probe.getYaw();
    const float pitch = probe.getPitch();
    ASSERT_EQ(yaw, 0.0f);
    // The height is 30 + 0.825 and the distance ahead 5 + 2, which gives a pitch of about 1.35
    // radians.
    ASSERT_NEAR(pitch, std::atan2(30.825f, 7.0f), 1e-5f); // 0.825 up and 2 ahead of her

    struct Case {
        const char* name;
        float minYaw, maxYaw, minPitch, maxPitch;
        bool fires;
    };
    const Case cases[] = {
        {"inside", -0.1f, 0.1f, pitch - 0.1f, pitch + 0.1f, true},
        {"yaw on the lower bound", yaw, 0.1f, pitch - 0.1f, pitch + 0.1f, false},
        {"yaw on the upper bound", -0.1f, yaw, pitch - 0.1f, pitch + 0.1f, false},
        {"pitch on the lower bound", -0.1f, 0.1f, pitch, pitch + 0.1f, false},
        {"pitch on the upper bound", -0.1f, 0.1f, pitch - 0.1f, pitch, false},
        {"pitch below the window", -0.1f, 0.1f, pitch + 0.01f, pitch + 0.1f, false},
    };
    for (const Case& c : cases) {
        Ballista::Settings s;
        s.projectile = kBolt;
        s.minYaw = c.minYaw;
        s.maxYaw = c.maxYaw;
        s.minPitch = c.minPitch;
        s.maxPitch = c.maxPitch;
        Ballista ballista(s);
        ballista.init();
        // Two updates reach the attacking state, which leaves three in which to fire. The state is
        // the same in all rows, so the window alone decides.
        for (int i = 0; i < 5; ++i)
            ballista.update(kStep);
        EXPECT_EQ(ballista.getCurrentState(), "attacking") << c.name;
        EXPECT_EQ(ballista.getCooldown() > 0.0f, c.fires) << c.name;
    }
}

TEST_F(BallistaTest, WithoutTheGirlNothingHappens)
{
    // Must come before init(), which is where the ballista looks for her.
    lookup.girl = nullptr;
    Ballista ballista(Ballista::Settings{});
    ballista.init();
    for (int i = 0; i < 10; ++i)
        ballista.update(kStep);
    EXPECT_EQ(ballista.getCurrentState(), "idle");
    EXPECT_EQ(ballista.getCooldown(), 0.0f);
}
