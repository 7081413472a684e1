// The point emitter variants over real pools: which of them carry their
// particles when moved, the radius setter, the butterflies' clocks, the
// fireflies' box, the helix geometry and its braking, the helical life, and
// the colours of clouds and flocks worked out by hand.

#include "ParticleTestSupport.h"

#include "particles/BirdsParticleEmitter.h"
#include "particles/ButterFlyParticleEmitter.h"
#include "particles/CloudsParticleEmitter.h"
#include "particles/FFlyParticleEmitter.h"
#include "particles/HelicalParticleEmitter.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace particletest;

namespace {

// These tests run real emitters over real pools and read the particle records directly after
// updates of a fixed length. Most start from basics(), change a few settings and hand them to
// make(), which registers a pool, sets the gradients, configures and starts the emitter. Settings
// whose error half is zero give results that can be worked out by hand, and a fixed random seed
// repeats the rest. The registry owns the pools, while the emitters are locals of a test body and
// so are gone before TearDown clears it.
ControlPoint point(uint32_t colour, float percent) { return {colour, 0.0f, percent}; }

class PointEmitters : public CleanRegistry {
protected:
    void SetUp() override
    {
        CleanRegistry::SetUp();
        // The seed comes after the registry is cleared and before any emitter draws, so a test
        // sees the same random numbers whether it runs alone or after others.
        engineSeed(1);
    }
    void TearDown() override
    {
        // Seeding again hides how many numbers this test drew from whatever runs next in the
        // process.
        engineSeed(1);
        CleanRegistry::TearDown();
    }

    // The registry owns the type from addType on, so the returned pointer is good only until the
    // registry is cleared. The raw pointer has to be read before the move, which leaves the
    // unique_ptr null.
    template <class Type> Type* makeType(const std::string& name, int capacity)
    {
        auto type = std::make_unique<Type>(settingsWithCapacity(capacity));
        Type* raw = type.get();
        particles.addType(std::move(type), name);
        return raw;
    }

    // An emitter of the kind over its own pool, with the gradients every
    // kind reads, started.
    template <class Kind, class Type> std::unique_ptr<Kind> make(PointEmitterSettings s, unsigned count = 20)
    {
        // The counter goes up before it is used, so the pools of one test are named t1, t2 and so
        // on and never share a name. Each pool has room for 100 records, and count must fit in
        // that.
        auto e = std::make_unique<Kind>(count, makeType<Type>("t" + std::to_string(++types_), 100));
        e->setGradient(GradientKind::Color, {point(0xFFFFFFFF, 0), point(0x00FFFFFF, 1)});
        // Clouds scale their size by the alpha of this gradient, so 0xFF at both ends leaves the
        // configured size unchanged through life.
        e->setGradient(GradientKind::Size, {point(0xFF000000, 0), point(0xFF000000, 1)});
        e->setGradient(GradientKind::InitColor, {point(0xFF808080, 0), point(0xFF808080, 1)});
        e->configure(s);
        e->start();
        return e;
    }

    // A record whose lifeTotal is zero holds no particle. The comparison yields 0 or 1, which is
    // added to the count.
    template <class Kind> static unsigned alive(const Kind& e)
    {
        unsigned n = 0;
        for (unsigned i = 0; i < e.blockSize(); ++i)
            n += e.records()[i].lifeTotal != 0.0f;
        return n;
    }

    // Every error half is zero and the cone is closed, so particles rise straight up at speed 1
    // and live exactly 10 seconds. Tests open up just the setting they are about.
    static PointEmitterSettings basics()
    {
        PointEmitterSettings s;
        s.direction = {0, 1, 0};
        s.radiusCone = {0, 0};
        s.speed = {1, 0};
        s.size = {1, 0};
        s.nparticles = 3;
        s.liveParticle = {10, 0};
        // This is the time between bursts in seconds: 100 keeps a second burst out of tests that
        // step for a few seconds. The helical tests lower it, because that kind waits for the
        // timer to reach the rate even for its first burst.
        s.emissionRate = 100;
        return s;
    }

    // Moves the emitter by (0, 2, 0) after a first update; true when its
    // particles moved with it.
    template <class Kind, class Type> bool carries()
    {
        auto e = make<Kind, Type>(basics());
        e->update(0.1f);
        std::vector<Vector3> before;
        for (unsigned i = 0; i < 3; ++i)
            before.push_back(e->records()[i].position);
        // No update follows, so a change of position can come only from setPosition itself.
        e->setPosition({0, 2, 0});
        // Two flags tell three outcomes apart: all particles moved by exactly the offset, all
        // stayed, or neither. The last covers a partial or wrong move and fails the check below,
        // where a single flag would pass it off as staying.
        bool moved = true, still = true;
        for (unsigned i = 0; i < 3; ++i) {
            moved &= e->records()[i].position == before[i] + Vector3(0, 2, 0);
            still &= e->records()[i].position == before[i];
        }
        EXPECT_TRUE(moved || still);
        EXPECT_EQ(e->getPosition(), Vector3(0, 2, 0));
        return moved;
    }

    int types_ = 0;
};

} // namespace

TEST_F(PointEmitters, OnlyFlocksMoveWithTheirEmitter)
{
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE((carries<BirdsParticleEmitter, BirdsParticleType>()));
    EXPECT_FALSE((carries<CloudsParticleEmitter, CloudsParticleType>()));
    EXPECT_FALSE((carries<ButterFlyParticleEmitter, ButterFlyParticleType>()));
    EXPECT_FALSE((carries<FFlyParticleEmitter, FFlyParticleType>()));
}

TEST_F(PointEmitters, TheRadiusScalesItsSpread)
{
    // The error keeps its proportion to the value: {5, 1} set to 10 doubles both and gives {10,
    // 2}, and {4, 2} set to 2 halves both. A radius of 0 has no proportion to keep, so its error
    // becomes 0.
    struct Case {
        ValueError radius;
        float to;
        ValueError expected;
    } cases[] = {{{5, 1}, 10, {10, 2}}, {{0, 1}, 10, {10, 0}}, {{4, 2}, 2, {2, 1}}};
    for (const Case& c : cases) {
        PointEmitterSettings s;
        s.radiusCircleEmitter = c.radius;
        // Neither emitter has a pool here: configure and setRadius touch only the settings.
        BirdsParticleEmitter birds;
        birds.configure(s);
        birds.setRadius(c.to);
        FFlyParticleEmitter flies;
        flies.configure(s);
        flies.setRadius(c.to);
        for (const PointEmitterSettings* got : {&birds.getSettings(), &flies.getSettings()}) {
            EXPECT_FLOAT_EQ(got->radiusCircleEmitter.value, c.expected.value);
            EXPECT_FLOAT_EQ(got->radiusCircleEmitter.error, c.expected.error);
        }
    }
}

TEST_F(PointEmitters, ButterflyClocksRunOncePerLiveButterfly)
{
    for (int count : {1, 10}) {
        PointEmitterSettings s = basics();
        s.nparticles = count;
        auto e = make<ButterFlyParticleEmitter, ButterFlyParticleType>(s);
        e->update(0.1f); // the burst, then the first wander
        // The reading is taken after the first update, so the difference below covers one plain
        // step without the burst.
        const float c1 = e->getClock1();
        e->update(0.1f);
        // The clock belongs to the emitter but advances once for each live butterfly: one
        // butterfly adds 0.54 * 0.1 = 0.054 in a step, ten add 0.54. A larger swarm therefore runs
        // its clock faster.
        EXPECT_NEAR(e->getClock1() - c1, 0.54f * 0.1f * float(count), 1e-5f) << count;
        EXPECT_FLOAT_EQ(e->getClock1(), e->getClock2());
        // Each heading stays a unit vector.
        EXPECT_NEAR(vec3Length(e->records()[0].heading), 1.0f, 1e-5f);
    }
}

TEST_F(PointEmitters, FirefliesInACubeLieBetweenThePositionAndTheFarCorner)
{
    PointEmitterSettings s = basics();
    s.position = {10, 20, 30};
    s.typeEmitter = 2;
    // The position is a corner of the cube and not its centre: with radius 4 each axis gets an
    // offset from 0 to 4.
    s.radiusCircleEmitter = {4, 0};
    s.speed = {0, 0};
    s.nparticles = 50;
    s.size = {0.3f, 0.1f};
    auto e = make<FFlyParticleEmitter, FFlyParticleType>(s, 50);
    // A step of zero still fires the first burst. With speed zero as well, the positions read
    // below are those of birth.
    e->update(0.0f);
    ASSERT_EQ(alive(*e), 50u);
    for (unsigned i = 0; i < 50; ++i) {
        const FFlyParticle& p = e->records()[i];
        for (float offset : {p.position.x - 10, p.position.y - 20, p.position.z - 30}) {
            EXPECT_GE(offset, 0.0f);
            EXPECT_LE(offset, 4.0f);
        }
        EXPECT_GE(p.size, 0.2f);
        EXPECT_LE(p.size, 0.4f);
    }
    // The size stays what it was at birth.
    const float size = e->records()[7].size;
    // Five steps make 2.5 seconds, well inside the life of 10, so record 7 still holds the same
    // firefly.
    for (int i = 0; i < 5; ++i)
        e->update(0.5f);
    EXPECT_FLOAT_EQ(e->records()[7].size, size);
    e->setGradient(GradientKind::Size, {point(0, 0), point(0, 1)});
    // Fireflies keep no size gradient: the one just set is dropped, as is the one make() gave.
    EXPECT_TRUE(e->gradient(GradientKind::Size).empty());
}

TEST_F(PointEmitters, HelicalParticlesCircleAnAxisThatRises)
{
    PointEmitterSettings s = basics();
    s.position = {1, 0, 0};
    s.nparticles = 1;
    s.radiusCircleEmitter = {2, 0};
    s.speedRotation = {3.14f, 0};
    s.speed = {1, 0};
    s.live = -1;
    s.emissionRate = 0.1f;
    auto e = make<HelicalParticleEmitter, HelicalParticleType>(s, 1);
    e->update(0.1f); // the first burst comes once the timer reaches the rate
    const HelicalParticle& p = e->records()[0];
    ASSERT_NE(p.lifeTotal, 0.0f);
    e->stop(); // no further burst; this one lives on
    float angle = p.angle;
    for (int step = 1; step <= 10; ++step) {
        e->update(0.1f);
        const float t = 0.1f * float(step + 1); // born and moved in the first update
        // Using the particle's own height for the axis point leaves only the horizontal distance,
        // which must stay at the radius of 2 while the axis climbs.
        const Vector3 fromAxis = p.position - Vector3(1, p.position.y, 0);
        EXPECT_NEAR(vec3Length(fromAxis), 2.0f, 1e-4f);
        EXPECT_NEAR(p.centreDrift.y, t, 1e-4f);
        EXPECT_NEAR(p.position.y, t, 1e-4f);
        // Comparing with the previous step means the starting angle need not be known. Each step
        // adds 3.14 * 0.1 = 0.314.
        EXPECT_NEAR(p.angle - angle, 0.314f, 1e-4f);
        angle = p.angle; // 3.14 radians a second: half a turn
    }
}

TEST_F(PointEmitters, RelativeForceBrakesTheAxisAndTurnsItBack)
{
    PointEmitterSettings s = basics();
    s.nparticles = 1;
    s.forceRelative = true;
    // With a relative force the x part works against the direction of travel, so 0.5 here slows
    // the rise along y and does not push sideways.
    s.force = {{0.5f, 0, 0}, {0, 0, 0}};
    s.speed = {1, 0};
    s.emissionRate = 0.25f;
    s.live = -1;
    auto e = make<HelicalParticleEmitter, HelicalParticleType>(s, 1);
    e->update(0.25f);
    e->stop();
    const HelicalParticle& p = e->records()[0];
    EXPECT_FLOAT_EQ(p.axisVelocity.y, 1.0f - 0.5f * 0.25f);
    // Each step takes 0.5 * 0.25 = 0.125 off the speed. The first update left 0.875, and seven
    // more bring it to 0.
    for (int i = 0; i < 7; ++i)
        e->update(0.25f);
    EXPECT_NEAR(p.axisVelocity.y, 0.0f, 1e-5f);
    e->update(0.25f);
    // The brake does not stop at zero: the ninth step gives about -0.125 and the axis starts to
    // sink.
    EXPECT_LT(p.axisVelocity.y, 0.0f);
}

TEST_F(PointEmitters, AHelicalEmitterAtTheEndOfItsLifeFreezesAndKeepsItsBlock)
{
    PointEmitterSettings s = basics();
    s.live = 3;
    s.nparticles = 2;
    s.emissionRate = 0.5f;
    auto e = make<HelicalParticleEmitter, HelicalParticleType>(s, 20);
    // Five steps of 0.5 reach age 2.5, still short of the life of 3. Halves add up exactly in a
    // float, so the sixth lands on 3 without rounding.
    for (int i = 0; i < 5; ++i)
        e->update(0.5f);
    EXPECT_TRUE(e->isActive());
    const Vector3 where = e->records()[0].position;
    e->update(0.5f); // age 3
    EXPECT_FALSE(e->isActive());
    EXPECT_TRUE(e->holdsBlock());
    // The update that ends the emitter no longer moves its particles, and they stay alive in the
    // held block.
    EXPECT_EQ(e->records()[0].position, where);
    EXPECT_GT(alive(*e), 0u);
}

TEST_F(PointEmitters, ColoursByHand)
{
    // Birds without varied colours show the colour gradient as it is.
    PointEmitterSettings s = basics();
    s.nparticles = 1;
    s.liveParticle = {1, 0};
    auto birds = make<BirdsParticleEmitter, BirdsParticleType>(s, 1);
    birds->setGradient(GradientKind::Color, {point(0xFF102030, 0), point(0x00102030, 1)});
    // A quarter of the one-second life has passed, so alpha has dropped from 1 to 0.75. Red, green
    // and blue are equal at both ends and stay, and the grey InitColor gradient from make() does
    // not show.
    birds->update(0.25f);
    EXPECT_EQ(birds->records()[0].colour, colorToArgb(0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 0.75f));

    // Clouds: the gradient's change plus the cloud's own start colour.
    auto clouds = std::make_unique<CloudsParticleEmitter>(1, makeType<CloudsParticleType>("clouds", 10));
    clouds->setGradient(GradientKind::Color, {point(0xFF000000, 0), point(0x00402000, 1)});
    clouds->setGradient(GradientKind::Size, {point(0xFF000000, 0), point(0x00000000, 1)});
    clouds->setGradient(GradientKind::InitColor, {point(0xFF204060, 0), point(0xFF204060, 1)});
    clouds->configure(s);
    clouds->setSizeScale(3);
    clouds->start();
    clouds->update(0.5f);
    const CloudsParticle& c = clouds->records()[0];
    EXPECT_EQ(c.initColour, 0xFF204060u);
    // At half life the gradient has changed by 0x20 in red and 0x10 in green. Added to the start
    // colour 0x204060 that gives 0x40, 0x50 and 0x60, with alpha at one half.
    EXPECT_EQ(c.colour, colorToArgb((0x20 + 0x20) / 255.0f, (0x40 + 0x10) / 255.0f, 0x60 / 255.0f, 0.5f));
    // Size scale 3 times configured size 1 times the size gradient's alpha of one half gives 1.5.
    EXPECT_FLOAT_EQ(c.size, 3.0f * 1.0f * 0.5f);
    EXPECT_FLOAT_EQ(c.position.y, 0.5f); // born at the origin, speed 1 straight up, no cone
}

TEST_F(PointEmitters, ClonesAreFreshAndOfTheirKind)
{
    PointEmitterSettings s = basics();
    auto butterflies = make<ButterFlyParticleEmitter, ButterFlyParticleType>(s);
    // This moves the clock off zero, so that a clone which copied it would be noticed.
    butterflies->update(0.5f);
    std::unique_ptr<InterfaceParticleEmitter> copy = butterflies->clone();
    auto* fresh = dynamic_cast<ButterFlyParticleEmitter*>(copy.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FLOAT_EQ(fresh->getClock1(), 0.0f);
    EXPECT_FALSE(fresh->holdsBlock());
    EXPECT_EQ(fresh->getParticleType(), butterflies->getParticleType());

    auto clouds = make<CloudsParticleEmitter, CloudsParticleType>(s);
    clouds->setSizeScale(4);
    // Assigning the new clone destroys the butterfly clone, so fresh must not be used from here
    // on.
    copy = clouds->clone();
    ASSERT_NE(dynamic_cast<CloudsParticleEmitter*>(copy.get()), nullptr);
    // The size scale is not carried over: the source has 4, the clone starts again at 1.
    EXPECT_FLOAT_EQ(dynamic_cast<CloudsParticleEmitter*>(copy.get())->getSizeScale(), 1.0f);
}

TEST_F(PointEmitters, StoppedKindsEndOnceTheirParticlesAreGone)
{
    PointEmitterSettings s = basics();
    s.liveParticle = {0.5f, 0};
    s.emissionRate = 0.25f;
    auto flies = make<FFlyParticleEmitter, FFlyParticleType>(s);
    flies->update(0.25f);
    flies->stop();
    int updates = 0;
    // After stop() the emitter stays active while particles live. The limit of 10 turns an emitter
    // that never ends into a failed count instead of a hang.
    while (flies->isActive() && updates < 10) {
        flies->update(0.25f);
        ++updates;
    }
    EXPECT_EQ(updates, 2); // the last ones die in the first, the second finds none
    // Unlike the helical emitter at the end of its life, this one gives its block back.
    EXPECT_FALSE(flies->holdsBlock());
}
