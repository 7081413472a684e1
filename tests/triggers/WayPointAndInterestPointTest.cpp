// Waypoints by name and prefix in byte order, and the interest points'
// guide emitters.
#include "TriggerFixture.h"

#include "gameplay/triggers/InterestPoint.h"
#include "particles/InterfaceParticleEmitter.h"
#include "particles/ParticleManager.h"

namespace {

using WayPointTest = TriggerTest;

TEST_F(WayPointTest, PrefixOrderIsByteOrderAndAbsentNamesGiveTheOrigin)
{
    WayPointManager& points = WayPointManager::getInstance();
    // Each x value is different, so the positions returned below tell which waypoints were found
    // and in what order.
    points.addWaypoint("golem2", 2, 0, 0);
    points.addWaypoint("golem10", 10, 0, 0);
    points.addWaypoint("golem1", 1, 0, 0);
    points.addWaypoint("golem1", 99, 0, 0); // the first position stays
    points.addWaypoint("gol", 7, 0, 0);
    points.addWaypoint("xgolem3", 3, 0, 0);
    points.addWaypoint("golen", 5, 0, 0);

    std::vector<float> xs;
    for (const Vector3& p : points.getWaypointsByPrefix("golem"))
        xs.push_back(p.x);
    // Text order puts golem10 between golem1 and golem2. Left out are gol, which is shorter than
    // the prefix, golen, which differs in its last letter, and xgolem3, which has the text but
    // does not start with it.
    EXPECT_EQ(xs, (std::vector<float>{1, 10, 2}));
    EXPECT_EQ(points.getWaypointsByPrefix("").size(), points.size());
    EXPECT_TRUE(points.getWaypointsByPrefix("zzz").empty());

    // The position alone cannot tell an absent name from a waypoint placed at the origin. xgolem3
    // has x 3, so a zero here also rules out a partial match.
    const Vector3 absent = points.getWaypoint("golem3");
    EXPECT_EQ(absent.x, 0);
    EXPECT_EQ(absent.y, 0);
    EXPECT_EQ(absent.z, 0);
    EXPECT_EQ(points.getWaypoint("golem1").x, 1);
}

// Kept outside the emitters so that the test can read what they were told without holding a
// pointer to them.
struct GuideLog {
    int starts = 0;
    int stops = 0;
    int counts = 0;
    std::vector<Vector3> placed;
};

class GuideEmitter : public InterfaceParticleEmitter {
public:
    explicit GuideEmitter(GuideLog* log) : log_(log) { }
    void update(float) override { }
    // The clone writes to the same log, so the counts are totals over all emitters made from one
    // template.
    std::unique_ptr<InterfaceParticleEmitter> clone() const override { return std::make_unique<GuideEmitter>(log_); }
    void setNumParticles(unsigned) override { }
    unsigned allocateParticles(unsigned n) override { return n; }
    void computeNumParticles() override { ++log_->counts; }
    void releaseParticles() override { }
    void start() override { ++log_->starts; }
    void stop() override { ++log_->stops; }
    void setPosition(const Vector3& p) override { log_->placed.push_back(p); }
    Vector3 getPosition() const override { return Vector3(); }
    void setDirection(const Vector3&) override { }
    void setParticleType(InterfaceParticleType*, bool) override { }

private:
    // Not owned; it belongs to the test that made the template.
    GuideLog* log_;
};

class InterestPointTest : public TriggerTest {
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        // The manager is a singleton, so templates left by another test would otherwise be found
        // here and change the emitter counts.
        ParticleManager::getInstance()->clear();
    }
    void TearDown() override
    {
        ParticleManager::getInstance()->clear();
        TriggerTest::TearDown();
    }
};

TEST_F(InterestPointTest, InitAttachesBothGuidesOnTheSpotAndRunsThemWhileEnabled)
{
    GuideLog one, two;
    ParticleManager::getInstance()->addEmitterTemplate(new GuideEmitter(&one), "thisway1");
    // The two names differ in the case of the W as well as in the number, and the lookup depends
    // on it.
    ParticleManager::getInstance()->addEmitterTemplate(new GuideEmitter(&two), "thisWay2");
    InterestPoint shown(Vector3(3, 4, 5));
    InterestPoint hidden(Vector3(-1, 0, 0));
    // Disabled before init, when it has no emitters yet: init must still attach and place both
    // guides but not start them.
    hidden.setEnable(false);
    shown.init();
    hidden.init();
    EXPECT_EQ(shown.emitters.size(), 2u);
    EXPECT_EQ(hidden.emitters.size(), 2u);
    EXPECT_EQ(one.counts, 2);
    // One entry per point, in the order of the init calls: index 0 is the shown point and index 1
    // the hidden one.
    ASSERT_EQ(one.placed.size(), 2u);
    EXPECT_FLOAT_EQ(one.placed[0].z, 5);
    EXPECT_FLOAT_EQ(two.placed[1].x, -1);
    EXPECT_EQ(one.starts, 1) << "only the enabled point starts its guides";
    EXPECT_EQ(two.starts, 1);

    hidden.setEnable(true);
    shown.setEnable(false);
    // Init started two guides for the shown point, and enabling the hidden one starts two more.
    // The two stops come from disabling the shown point.
    EXPECT_EQ(one.starts + two.starts, 4);
    EXPECT_EQ(one.stops + two.stops, 2);
    EXPECT_TRUE(hidden.isEnable());
    EXPECT_FALSE(shown.isEnable());
}

TEST_F(InterestPointTest, AMissingGuideTemplateAttachesNothingForIt)
{
    GuideLog one;
    ParticleManager::getInstance()->addEmitterTemplate(new GuideEmitter(&one), "thisway1");
    ParticleManager::getInstance()->addEmitterTemplate(new GuideEmitter(&one), "thisway2"); // wrong case
    // Braces are needed: with round brackets this line would declare a function.
    InterestPoint point{Vector3()};
    point.init();
    EXPECT_EQ(point.emitters.size(), 1u);
    // Both templates write to this one log, so a single start shows that the second was not used.
    EXPECT_EQ(one.starts, 1);
}

} // namespace
