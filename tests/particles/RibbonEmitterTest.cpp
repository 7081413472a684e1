// The ribbon and trail emitters over real pools, with a known set of level
// splines and an owner the test places: which ribbons a helix builds and
// where, how a ribbon grows, fades and starts again, the taper, the trail's
// points and fading, and the breeze ribbons that never run.

#include "ParticleTestSupport.h"

#include "gameplay/objects/InterfaceWorldObject.h"
#include "particles/BreezeParticleEmitter.h"
#include "particles/EmitterWorld.h"
#include "particles/HelixParticleEmitter.h"
#include "particles/ThreadParticleEmitter.h"
#include "platform/core/Random.h"
#include "scene/animation/Spline.h"
#include "scene/animation/SplineManager.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace particletest;

namespace {

// Gives every owner the same frame.
class FixedFrames : public EmitterWorld {
public:
    // The object asked about is ignored and the answer is always yes. A test writes to frame
    // before the call that makes an emitter read it, such as start() for a helix or update() for a
    // trail.
    bool getOwnerFrame(const InterfaceWorldObject&, EmitterOwnerFrame& out) override
    {
        out = frame;
        return true;
    }
    bool findObjectPosition(const std::string&, Vector3&) override { return false; }

    EmitterOwnerFrame frame;
};

// The emitter world, the spline library, the type registry and the random seed are all
// process-wide. The fixture puts each into a known state before a test and cleans up after it, so
// tests must reach the world through frames and not install another.
class Ribbons : public CleanRegistry {
protected:
    void SetUp() override
    {
        CleanRegistry::SetUp();
        engineSeed(1);
        // The old world has to be read before the next line replaces it, or there would be nothing
        // to put back.
        previous_ = EmitterWorld::get();
        EmitterWorld::set(&frames);
        SplineManager::getInstance().clear();
    }
    void TearDown() override
    {
        SplineManager::getInstance().clear();
        // frames is a member of this fixture and dies with it, so the global pointer must be put
        // back first.
        EmitterWorld::set(previous_);
        engineSeed(1);
        CleanRegistry::TearDown();
    }

    // A spline of `knots` knots rising one unit per knot along +y.
    static void addRising(const std::string& name, int knots, float rise = 1.0f, bool free = false)
    {
        SplineManager& m = SplineManager::getInstance();
        m.addSpline(name, knots, false, free, false);
        // x and z run round the unit circle, one radian a knot, so neighbouring knots never
        // coincide even when rise is 0.
        for (int i = 0; i < knots; ++i)
            m.addKnot(name, {std::cos(float(i)), rise * float(i), std::sin(float(i))}, {}, {});
        m.finishSpline(name);
    }

    template <class Type> Type* makeType(int capacity)
    {
        auto type = std::make_unique<Type>(settingsWithCapacity(capacity));
        Type* raw = type.get();
        particles.addType(std::move(type), "lines" + std::to_string(++types_));
        return raw;
    }

    // A helix emitter fitted to the owner, with helixCount ribbons and 40
    // records each, started.
    std::unique_ptr<HelixParticleEmitter> helix(int count, float height = 6.0f)
    {
        auto e = std::make_unique<HelixParticleEmitter>(0, makeType<HelixParticleType>(2000));
        e->setOwner(&owner);
        e->setHeight(height);
        e->setHelixCount(count);
        // The constructor was given a count of 0, so the block is asked for here, before start()
        // lays ribbons into it. The height and count are set earlier for the same reason.
        e->allocateParticles(40u * unsigned(count));
        e->stop();
        e->start();
        return e;
    }

    FixedFrames frames;
    InterfaceWorldObject owner;
    int types_ = 0;

private:
    EmitterWorld* previous_ = nullptr;
};

} // namespace

TEST_F(Ribbons, AHelixBuildsARibbonForEverySplineThereIs)
{
    addRising("Helix1", 12);
    addRising("Helix3", 12);
    auto e = helix(3);
    ASSERT_EQ(e->blockSize(), 120u);
    ASSERT_EQ(e->getRibbons().size(), 2u);
    EXPECT_EQ(e->getRibbons()[0].first, 0u);
    // A ribbon's place follows from the number in its spline's name: Helix3 starts at 2 * 40 = 80
    // although it is only the second ribbon built. Records 40 to 79 belong to the absent Helix2
    // and keep their initial width of 4 and profile of 1.
    EXPECT_EQ(e->getRibbons()[1].first, 80u);
    const HelixParticle* r = e->records();
    for (unsigned k = 40; k < 80; ++k) {
        EXPECT_FLOAT_EQ(r[k].width, 4.0f) << k;
        EXPECT_FLOAT_EQ(r[k].profile, 1.0f) << k;
    }
    EXPECT_GE(r[0].width, 1.0f);
    EXPECT_LE(r[0].width, 6.0f);
    // One width from 1 to 6 is used for the whole ribbon, so its first and last records agree.
    EXPECT_FLOAT_EQ(r[39].width, r[0].width);

    // Only whole ribbons inside the block: a block of 100 holds two.
    auto small = std::make_unique<HelixParticleEmitter>(0, makeType<HelixParticleType>(100));
    small->setOwner(&owner);
    small->setHelixCount(3);
    // With Helix2 added all three splines exist, and only the block limits the count. The pool of
    // 100 cuts the request for 120 short, and a third ribbon would need records 80 to 119.
    addRising("Helix2", 12);
    small->allocateParticles(120);
    small->start();
    EXPECT_EQ(small->getRibbons().size(), 2u);

    // Without an owner there is nothing to fit the ribbons to.
    auto lost = std::make_unique<HelixParticleEmitter>(0, makeType<HelixParticleType>(100));
    lost->allocateParticles(40);
    lost->start();
    EXPECT_TRUE(lost->isActive());
    EXPECT_TRUE(lost->getRibbons().empty());
}

TEST_F(Ribbons, TheTaperRisesToTheMiddleAndEndsAtZero)
{
    HelixParticle r[40];
    layRibbonProfile(r, 40);
    // The profile climbs by 1/20 a record up to record 20, then falls as (40 - k) / 20: record 30
    // gives 0.5 and record 38 gives 0.1. Record 39 would give 0.05 by that rule but is set to 0,
    // so the ribbon closes to a point.
    const std::pair<int, float> expected[] = {{0, 0.0f},  {1, 0.05f}, {10, 0.5f}, {20, 1.0f},
                                              {30, 0.5f}, {38, 0.1f}, {39, 0.0f}};
    for (const auto& [k, p] : expected)
        EXPECT_NEAR(r[k].profile, p, 1e-6f) << k;
}

TEST_F(Ribbons, ARibbonIsFittedToItsOwner)
{
    addRising("Helix1", 12, 2.0f); // rises 2 a knot: 18 over the curve's knots
    // The frame must be in place before helix(), because start() fits the ribbon to it.
    frames.frame.position = {10, 0, 0};
    auto e = helix(1, 6.0f);
    const Spline& copy = *e->getRibbons()[0].spline;
    // Knot 1 stands at the owner's position, lowered by two thirds of the height.
    EXPECT_NEAR(copy.getKnots()[1].x, 10.0f, 1e-4f);
    // Two thirds of the height 6 is 4, so knot 1 lies at 0 - 4. Knots 1 to 10 rise 18 in the
    // source spline and are scaled by 6 / 18, which puts knot 10 at 2.
    EXPECT_NEAR(copy.getKnots()[1].y, -4.0f, 1e-4f);
    EXPECT_NEAR(copy.getKnots()[1].z, 0.0f, 1e-4f);
    // The rise over the curve is the height.
    EXPECT_NEAR(copy.getKnots()[10].y - copy.getKnots()[1].y, 6.0f * 9.0f / 9.0f, 1e-3f);
    const float speed = e->getRibbons()[0].speed;
    EXPECT_GE(speed, 0.8f);
    EXPECT_LE(speed, 1.4f);
    EXPECT_FLOAT_EQ(copy.getSpeed(), speed);

    // A flat spline keeps its heights instead of dividing by nothing.
    SplineManager::getInstance().clear();
    // With no rise, the scale would be the height divided by zero and the knots would become
    // infinite or not a number.
    addRising("Helix1", 12, 0.0f);
    auto flat = helix(1, 6.0f);
    for (const Vector3& k : flat->getRibbons()[0].spline->getKnots())
        EXPECT_TRUE(std::isfinite(k.y));
}

TEST_F(Ribbons, ARibbonGrowsFadesAndStartsAgain)
{
    addRising("Helix1", 8);
    auto e = helix(1);
    // This reference is read through the whole loop, across the respawn, but not after stop(),
    // which empties the list.
    const HelixParticleEmitter::Ribbon& ribbon = e->getRibbons()[0];
    const float firstSpeed = ribbon.speed;
    EXPECT_NE(std::fabs(firstSpeed * 10.0f - std::round(firstSpeed * 10.0f)), 0.0f) << "the first speed is drawn";
    bool grew = false, faded = false, respawned = false;
    // The limit is about 33 seconds of simulated time. It keeps a ribbon that never comes back
    // from looping forever.
    for (int step = 0; step < 2000 && !respawned; ++step) {
        // The phase is noted before the update, so the checks for growth skip the step in which a
        // ribbon changes phase.
        const bool wasGrowing = ribbon.growing;
        e->update(1.0f / 60.0f);
        ASSERT_LE(ribbon.count, 39u);
        // Until the head has reached 2 there is nothing to draw, so the count must still be 0.
        if (ribbon.growing && wasGrowing && int(ribbon.head) <= 1) {
            EXPECT_EQ(ribbon.count, 0u) << step;
        }
        if (ribbon.growing && wasGrowing && ribbon.count > 0) {
            grew = true;
            const HelixParticle& p = e->records()[0];
            // A drawn record joins two points of the curve, and equal ones would give a piece
            // without length.
            EXPECT_NE(p.point, p.next) << step;
        }
        if (!ribbon.growing)
            faded = true;
        // Growing counts as a respawn only once fading has been seen, since the ribbon also starts
        // out growing.
        if (faded && ribbon.growing)
            respawned = true;
    }
    EXPECT_TRUE(grew);
    EXPECT_TRUE(faded);
    ASSERT_TRUE(respawned);
    // The first speed may be any value in its range, but a respawn picks whole tenths, such as 0.9
    // and not 0.913.
    EXPECT_NEAR(ribbon.speed * 10.0f, std::round(ribbon.speed * 10.0f), 1e-4f) << "whole tenths";
    EXPECT_NEAR(e->records()[20].profile, 1.0f, 1e-6f);

    e->stop();
    EXPECT_FALSE(e->isActive());
    EXPECT_TRUE(e->getRibbons().empty());
    // Stopping ends a helix at once, without a fade, and puts the records back to their initial
    // width.
    EXPECT_FLOAT_EQ(e->records()[5].width, 4.0f);
}

TEST_F(Ribbons, ATrailWritesTenPointsAlongTheMoveAndFades)
{
    auto e = std::make_unique<ThreadParticleEmitter>(0, makeType<ThreadParticleType>(400));
    e->owner = &owner;
    e->allocateParticles(200);
    e->start();
    e->setPosition({0, 0, 0});
    // The two calls give the trail a start and an end. The ten points divide the move into tenths,
    // from 0 to 0.9, and the end point itself is not written.
    e->setPosition({1, 0, 0});
    e->update(1.0f / 60.0f);
    const ThreadParticle* r = e->records();
    for (int k = 0; k < 10; ++k) {
        EXPECT_NEAR(r[k].position.x, 0.1f * float(k), 1e-6f) << k;
        // New points already fade in the update that writes them: alpha goes from 1 to 0.99 and
        // width from 0.1 to 0.095.
        EXPECT_NEAR(r[k].alpha, 0.99f, 1e-6f);
        EXPECT_NEAR(r[k].width, 0.095f, 1e-6f);
    }
    EXPECT_EQ(e->getNextSlot(), 10u);

    e->stop();
    // The count starts at 1 for the update made before stop(), which has already faded the points
    // once.
    int updates = 1;
    while (e->isActive() && updates < 200) {
        e->update(1.0f / 60.0f);
        ++updates;
    }
    // Losing 0.01 of alpha per update takes about 100 updates, and the tolerance allows for
    // rounding in the repeated subtraction.
    EXPECT_NEAR(updates, 100, 2);
    EXPECT_EQ(r[0].alpha, 0.0f);
    // Alpha stops at 0 but width does not: 0.1 - 100 * 0.005 = -0.4.
    EXPECT_NEAR(r[0].width, -0.4f, 0.02f);
    EXPECT_TRUE(e->holdsBlock());
}

TEST_F(Ribbons, ATrailHangsOffItsOwnersAxesAndWrapsItsRing)
{
    frames.frame.right = {0, 0, -1};
    frames.frame.front = {1, 0, 0};
    auto e = std::make_unique<ThreadParticleEmitter>(0, makeType<ThreadParticleType>(400));
    e->owner = &owner;
    e->setOffsets(0.5f, -0.1f);
    e->allocateParticles(25);
    e->start();
    e->setPosition({0, 3, 0});
    // The same position twice means no movement, so all ten points of the update fall on one place
    // and any of them can be checked.
    e->setPosition({0, 3, 0});
    e->update(0.1f);
    // The first offset runs along right and the second along front: 0.5 * (0, 0, -1) plus -0.1 *
    // (1, 0, 0), added to (0, 3, 0), gives (-0.1, 3, -0.5).
    EXPECT_NEAR(e->records()[3].position.x, -0.1f, 1e-6f);
    EXPECT_NEAR(e->records()[3].position.y, 3.0f, 1e-6f);
    EXPECT_NEAR(e->records()[3].position.z, -0.5f, 1e-6f);
    e->update(0.1f);
    e->update(0.1f); // 30 points into 25 records
    // The write position wraps in the middle of a batch: 30 - 25 = 5, and the oldest points are
    // overwritten.
    EXPECT_EQ(e->getNextSlot(), 5u);

    // Without an owner it writes nothing.
    auto lost = std::make_unique<ThreadParticleEmitter>(0, makeType<ThreadParticleType>(30));
    lost->allocateParticles(20);
    lost->start();
    lost->update(0.1f);
    EXPECT_EQ(lost->records()[0].alpha, 0.0f);
    EXPECT_EQ(lost->getNextSlot(), 0u);
}

TEST_F(Ribbons, BreezeRibbonsNeverRun)
{
    // The spline is there and marked free, so the ribbons do not stay still for want of one.
    addRising("Breeze01", 8, 1.0f, true);
    auto e = std::make_unique<BreezeParticleEmitter>(0, makeType<BreezeParticleType>(100));
    e->allocateParticles(100);
    e->start();
    for (int i = 0; i < 30; ++i)
        e->update(0.1f);
    EXPECT_TRUE(e->isActive());
    for (unsigned i = 0; i < e->blockSize(); ++i)
        ASSERT_EQ(e->records()[i].point, Vector3()) << i;
    // The emitter has not claimed the spline either: it is as free as when it was added.
    EXPECT_TRUE(SplineManager::getInstance().findSpline("Breeze01")->isFree());
    e->stop();
    EXPECT_FALSE(e->isActive());
}
