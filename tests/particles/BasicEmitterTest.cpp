// The basic emitter over a real pool: the record count it asks for, the
// timing of its bursts, its life and its end, what one particle looks like
// after the first steps, the atlas images, following the emitter, the colour
// carry of varied particles, and the ring of records inside a smaller block.

#include "ParticleTestSupport.h"

#include "particles/BasicParticleEmitter.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

using namespace particletest;

namespace {

// The position along the gradient runs from 0 to 1, not to 100.
ControlPoint point(uint32_t colour, float percent) { return {colour, 0.0f, percent}; }

// Two-point gradients every running emitter needs.
void giveGradients(BasicParticleEmitter& e)
{
    // White that fades from opaque to clear over a particle's life. The size gradient is read from
    // the top byte of its word, so 0xFF at both ends keeps the full size throughout.
    e.setGradient(GradientKind::Color, {point(0xFFFFFFFF, 0), point(0x00FFFFFF, 1)});
    e.setGradient(GradientKind::Size, {point(0xFF000000, 0), point(0xFF000000, 1)});
}

class BasicEmitter : public CleanRegistry {
protected:
    void SetUp() override
    {
        CleanRegistry::SetUp();
        // A fixed seed makes the random choices repeat from run to run. TearDown seeds again, so
        // later tests do not depend on how many numbers were drawn here.
        engineSeed(1);
    }
    void TearDown() override
    {
        engineSeed(1);
        CleanRegistry::TearDown();
    }

    // A type of that capacity and atlas, registered under "basicTest".
    BasicParticleType* makeType(int capacity, int typeOfImage = 0, int w = 1, int h = 1, float frameDelay = 0)
    {
        ParticleTypeSettings s = settingsWithCapacity(capacity);
        s.typeOfImage = typeOfImage;
        s.divTexW = w;
        s.divTexH = h;
        s.frameDelay = frameDelay;
        auto type = std::make_unique<BasicParticleType>(s);
        // The registry owns the type after the move; this pointer stays good until the registry is
        // cleared.
        BasicParticleType* raw = type.get();
        particles.addType(std::move(type), "basicTest");
        return raw;
    }

    // Records of the emitter's block whose particle is alive.
    static unsigned alive(const BasicParticleEmitter& e)
    {
        // A total life of zero marks a record as unused or dead. The loop runs over the block
        // actually held, which can be smaller than the count the emitter asked for.
        unsigned n = 0;
        for (unsigned i = 0; i < e.blockSize(); ++i)
            n += e.records()[i].lifeTotal != 0.0f;
        return n;
    }

    // Baseline settings without speed or spread: one particle of size 1 per burst that stays where
    // it is born. Tests change only the values they are about.
    static PointEmitterSettings still()
    {
        PointEmitterSettings s;
        s.direction = {0, 1, 0};
        s.radiusCone = {0, 0};
        s.speed = {0, 0};
        s.size = {1, 0};
        s.nparticles = 1;
        return s;
    }
};

} // namespace

// The expected counts follow burst size x longest life / rate, cut to a whole number, plus one.
// First row: 2 x (1.5 + 0.5) / 0.25 = 16, so 17. Second row: the quotient falls just under 60 and
// is cut to 59, so 60. The last row would need about 1e30 records, far beyond an unsigned, and is
// held at 2 to the power 24.
TEST_F(BasicEmitter, AsksForTheRecordsItsBurstsKeepAlive)
{
    struct Case {
        int perBurst;
        float rate;
        ValueError life;
        unsigned expected;
    } cases[] = {
        {2, 0.25f, {1.5f, 0.5f}, 17u},
        {3, 0.1f, {2.0f, 0.0f}, 60u}, // the float 0.1 lies above a tenth: not 61
        {4, 0.0f, {1.0f, 0.0f}, 4u},  // no time between bursts: one burst
        {1, 1e-30f, {1.0f, 0.0f}, 16777216u},
    };
    for (const Case& c : cases) {
        // Needs neither a type nor a block, since the count comes from the settings alone.
        BasicParticleEmitter e(0, nullptr);
        PointEmitterSettings s;
        s.nparticles = c.perBurst;
        s.emissionRate = c.rate;
        s.liveParticle = c.life;
        e.configure(s);
        e.computeNumParticles();
        EXPECT_EQ(e.getNumParticles(), c.expected) << c.perBurst << " every " << c.rate;
    }
}

// The timer starts at one full rate, so the first update already emits. With rate 0.5 and step
// 0.25 it runs 0.75, burst, 0.25; 0.5, burst, 0; then 0.25 without a burst; 0.5, burst, 0. Bursts
// therefore fall on updates 1, 2, 4 and 6.
TEST_F(BasicEmitter, BurstsComeAtTheFirstUpdateAndAtMostOncePerUpdate)
{
    BasicParticleType* type = makeType(100);
    BasicParticleEmitter e(50, type);
    PointEmitterSettings s = still();
    s.nparticles = 2;
    s.emissionRate = 0.5f;
    // Longer than the whole test, so no particle dies and the number alive equals the number
    // emitted.
    s.liveParticle = {10, 0};
    e.configure(s);
    giveGradients(e);
    e.start();
    const unsigned expected[] = {2, 4, 4, 6, 6, 8};
    for (unsigned want : expected) {
        e.update(0.25f);
        EXPECT_EQ(alive(e), want);
    }

    // A rate below the step: one burst per update, the timer growing.
    BasicParticleEmitter fast(50, type);
    s.nparticles = 1;
    s.emissionRate = 0.01f;
    fast.configure(s);
    giveGradients(fast);
    fast.start();
    for (int i = 0; i < 5; ++i)
        fast.update(1.0f / 60.0f);
    EXPECT_EQ(alive(fast), 5u);
    // An update adds 1/60 and its single burst takes off 0.01, so about 0.0067 stays behind each
    // time; after five updates the timer stands near 0.043.
    EXPECT_NEAR(fast.getEmissionTimer(), 0.01f + 5 * (1.0f / 60.0f - 0.01f), 1e-6f);
}

TEST_F(BasicEmitter, FirstStepsOfOneParticleByHand)
{
    BasicParticleType* type = makeType(10);
    BasicParticleEmitter e(10, type);
    PointEmitterSettings s = still();
    s.position = {1, 2, 3};
    // Length 2 times speed 1.5 gives a starting velocity of 3 upwards.
    s.direction = {0, 2, 0}; // not normalised: the speed scales with its length
    s.speed = {1.5f, 0};
    s.force = {{0, -1, 0}, {0, 0, 0}};
    s.liveParticle = {2, 0};
    s.size = {3, 0};
    // In degrees per second: 90 is half pi radians, so half a second turns the particle by a
    // quarter pi.
    s.velSpin = {90, 0};
    s.emissionRate = 100; // one burst only
    e.configure(s);
    e.setGradient(GradientKind::Color, {point(0xFF0000FF, 0), point(0x000000FF, 1)});
    e.setGradient(GradientKind::Size, {point(0xFF000000, 0), point(0x00000000, 1)});
    e.start();
    e.update(0.5f);
    // The reference stays valid through the later updates because the emitter keeps its block
    // until it has ended.
    const BasicParticle& p = e.records()[0];
    // velocity (0, 3, 0) + force x dt, then position += velocity x dt.
    EXPECT_FLOAT_EQ(p.velocity.y, 2.5f);
    EXPECT_FLOAT_EQ(p.position.x, 1.0f);
    EXPECT_FLOAT_EQ(p.position.y, 2.0f + 2.5f * 0.5f);
    EXPECT_FLOAT_EQ(p.position.z, 3.0f);
    // 2 - 0.5: a particle is already moved and aged by the update that emits it.
    EXPECT_FLOAT_EQ(p.lifeLeft, 1.5f);
    // f = 0.25: alpha 0.75 of blue, size 0.75 x 3.
    EXPECT_EQ(p.colour, colorToArgb(0, 0, 1, 0.75f));
    EXPECT_FLOAT_EQ(p.size, 2.25f);
    EXPECT_FLOAT_EQ(p.rotation, kPi / 2.0f * 0.5f);
    EXPECT_EQ(p.flags, 0u);
    EXPECT_FLOAT_EQ(p.w, 1.0f);

    // The force lowers the velocity to 2.0 before the move, so the height grows by 2.0 x 0.5 =
    // 1.0. Half the life is gone, so alpha is 0.5 and size 0.5 x 3.
    e.update(0.5f);
    EXPECT_FLOAT_EQ(p.velocity.y, 2.0f);
    EXPECT_FLOAT_EQ(p.position.y, 3.25f + 1.0f);
    EXPECT_EQ(p.colour, colorToArgb(0, 0, 1, 0.5f));
    EXPECT_FLOAT_EQ(p.size, 1.5f);

    // A light's tint and size factor.
    e.setColorTint(0.5f, 1, 1);
    // The factor multiplies the size: 2 x 0.25 x 3 = 1.5. The tint halves only red, which is
    // already zero in this blue particle, so the expected colour shows just the fading alpha.
    e.setSizeFactor(2);
    e.update(0.5f);
    EXPECT_EQ(p.colour, colorToArgb(0, 0, 1, 0.25f));
    EXPECT_FLOAT_EQ(p.size, 2.0f * 0.25f * 3.0f);
    // The zeroed total life is what marks the record as free again.
    e.update(0.5f); // the end of its life
    EXPECT_FLOAT_EQ(p.size, 0.0f);
    EXPECT_FLOAT_EQ(p.lifeTotal, 0.0f);
}

TEST_F(BasicEmitter, ShapesAndOrientation)
{
    BasicParticleType* type = makeType(200);
    PointEmitterSettings s = still();
    s.position = {5, 1, 0};
    // As many as the emitter's records, so one burst fills the block and the loops below see no
    // empty record.
    s.nparticles = 40;
    s.liveParticle = {5, 0};
    s.radiusCircleEmitter = {2, 0};

    s.typeEmitter = 1;
    BasicParticleEmitter ring(40, type);
    ring.configure(s);
    giveGradients(ring);
    ring.start();
    // A step of zero still emits the first burst but moves nothing, so the positions checked are
    // the starting ones.
    ring.update(0.0f);
    // Shape 1 puts the particles on a level circle: the same height as the emitter and exactly 2
    // away from it.
    for (unsigned i = 0; i < ring.blockSize(); ++i) {
        const Vector3 d = ring.records()[i].position - s.position;
        EXPECT_FLOAT_EQ(d.y, 0.0f);
        EXPECT_NEAR(vec3Length(d), 2.0f, 1e-5f);
    }

    // Shape 2 fills a box reaching 2 to either side of the emitter on each axis.
    s.typeEmitter = 2;
    s.ortientationDirection = true;
    s.billBoard = true;
    BasicParticleEmitter cube(40, type);
    cube.configure(s);
    giveGradients(cube);
    cube.start();
    cube.update(0.0f);
    bool spread = false;
    for (unsigned i = 0; i < cube.blockSize(); ++i) {
        const BasicParticle& p = cube.records()[i];
        const Vector3 d = p.position - s.position;
        EXPECT_LE(std::fabs(d.x), 2.0f);
        EXPECT_LE(std::fabs(d.y), 2.0f);
        EXPECT_LE(std::fabs(d.z), 2.0f);
        // The bounds alone would also hold if all particles sat in the centre; one of them more
        // than 0.5 away in x rules that out.
        spread |= std::fabs(d.x) > 0.5f;
        EXPECT_EQ(p.flags, 0x00FFFF00u);
        EXPECT_FLOAT_EQ(p.rotation, kPi / 2.0f); // aligned particles never turn
    }
    EXPECT_TRUE(spread);
}

// Nine updates of 0.5 bring the age to 4.5, the tenth to 5, where emission stops. The youngest
// particle, born in the ninth, has 0.7 left then, 0.2 after the eleventh and dies in the twelfth.
// Only the thirteenth finds none alive, ends the emitter and returns the block.
TEST_F(BasicEmitter, EndsItsLifeThenFadesOutAndGivesTheBlockBack)
{
    BasicParticleType* type = makeType(100);
    BasicParticleEmitter e(20, type);
    PointEmitterSettings s = still();
    s.live = 5;
    s.emissionRate = 0.5f;
    s.liveParticle = {1.2f, 0};
    e.configure(s);
    giveGradients(e);
    e.start();
    for (int i = 0; i < 9; ++i)
        e.update(0.5f);
    EXPECT_FALSE(e.isStopped());
    // The newest particle sits one record before the next slot; when that slot is 0 the ring has
    // just wrapped and the newest is the last record.
    const float lifeBefore = e.records()[e.getNextSlot() == 0 ? e.blockSize() - 1 : e.getNextSlot() - 1].lifeLeft;
    e.update(0.5f); // age 5: stops without moving its particles
    EXPECT_TRUE(e.isStopped());
    EXPECT_FLOAT_EQ(e.records()[e.getNextSlot() - 1].lifeLeft, lifeBefore);
    EXPECT_GT(alive(e), 0u);
    e.update(0.5f);
    e.update(0.5f); // the last one dies here, and still counts
    EXPECT_EQ(alive(e), 0u);
    EXPECT_TRUE(e.isActive()); // the update that finds none alive ends it
    e.update(0.5f);
    EXPECT_FALSE(e.isActive());
    EXPECT_FALSE(e.holdsBlock());
    EXPECT_EQ(type->getUsedParticles(), 0);

    // Endless: never stops by itself.
    BasicParticleEmitter endless(20, type);
    // A negative life means the emitter has no end of its own; the loop runs it for 50 seconds.
    s.live = -1;
    endless.configure(s);
    giveGradients(endless);
    endless.start();
    for (int i = 0; i < 100; ++i)
        endless.update(0.5f);
    EXPECT_FALSE(endless.isStopped());
    EXPECT_TRUE(endless.isActive());
}

// Type 0 stays on image 0, type 1 advances through the atlas, and type 2 keeps the image it was
// born with.
TEST_F(BasicEmitter, AtlasImagesStepOnlyForAnimatedTypes)
{
    for (int typeOfImage : {0, 1, 2}) {
        // Drops the type of the previous round, so the same name can be registered afresh.
        particles.clear();
        // A 4 by 2 atlas has 8 images, and the delay equals the update step, so an animated
        // particle advances one image per update.
        BasicParticleType* type = makeType(10, typeOfImage, 4, 2, 0.1f);
        BasicParticleEmitter e(1, type);
        PointEmitterSettings s = still();
        s.liveParticle = {100, 0};
        s.emissionRate = 1000;
        e.configure(s);
        giveGradients(e);
        e.start();
        e.update(0.1f);
        const int first = int(e.records()[0].frame);
        // Twelve steps over eight images make the animated case wrap past the last image at least
        // once.
        for (int k = 1; k <= 12; ++k) {
            e.update(0.1f);
            const int frame = int(e.records()[0].frame);
            if (typeOfImage == 1)
                EXPECT_EQ(frame, (first + k) % 8) << k;
            else if (typeOfImage == 2)
                EXPECT_EQ(frame, first);
            else
                EXPECT_EQ(frame, 0);
        }
        EXPECT_LT(first, 8);
    }
}

// Moving a following emitter shifts its live particles by the same difference at once, without an
// update; otherwise only the emitter moves. The particles have no speed, so no other motion is
// mixed in.
TEST_F(BasicEmitter, FollowingTheEmitterMovesItsParticles)
{
    BasicParticleType* type = makeType(100);
    for (bool follow : {true, false}) {
        BasicParticleEmitter e(10, type);
        PointEmitterSettings s = still();
        s.followEmitter = follow;
        s.nparticles = 3;
        s.liveParticle = {10, 0};
        e.configure(s);
        giveGradients(e);
        e.start();
        e.update(0.1f);
        std::vector<Vector3> before;
        for (unsigned i = 0; i < 3; ++i)
            before.push_back(e.records()[i].position);
        e.setPosition({1, 0, 0});
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_EQ(e.records()[i].position, before[i] + Vector3(follow ? 1.0f : 0.0f, 0, 0));
        EXPECT_EQ(e.getPosition(), Vector3(1, 0, 0));
    }
}

TEST_F(BasicEmitter, VariedColourCarriesPastAChannel)
{
    // The gradient's change is added to the start colour as one word: red
    // 0xFF + 0x60 carries into the alpha byte and leaves 0x5F.
    BasicParticleType* type = makeType(10);
    BasicParticleEmitter e(1, type);
    PointEmitterSettings s = still();
    s.variatonColor = true;
    s.liveParticle = {1, 0};
    s.emissionRate = 1000;
    e.setGradient(GradientKind::Color, {point(0x00000000, 0), point(0xFFC00000, 1)});
    e.setGradient(GradientKind::Size, {point(0xFF000000, 0), point(0xFF000000, 1)});
    // The same colour at both ends, so the start colour is fixed wherever along the gradient it is
    // taken.
    e.setGradient(GradientKind::InitColor, {point(0xFFFFFF00, 0), point(0xFFFFFF00, 1)});
    e.configure(s);
    e.start();
    e.update(0.5f);
    const BasicParticle& p = e.records()[0];
    EXPECT_EQ(p.initColour, 0xFFFFFF00u);
    // Halfway the red change is half of 0xC0, which is 0x60, leaving 0x5F = 95. In the top byte
    // the start value 0xFF acts as minus one once the sum wraps at 32 bits, and the carry from red
    // cancels it, so alpha ends at the gradient's own half.
    EXPECT_EQ(p.colour, colorToArgb(95.0f / 255.0f, 1, 0, 0.5f));
}

// The emitter stops with its next slot at 7 and then restarts with a block of only 5 records. A
// slot carried over, or a ring sized by the 10 it asks for, would write into a neighbour's
// records.
TEST_F(BasicEmitter, RestartIntoASmallerBlockStaysInsideIt)
{
    BasicParticleType* type = makeType(30);
    BasicParticleEmitter e(10, type);
    PointEmitterSettings s = still();
    s.liveParticle = {0.3f, 0};
    s.emissionRate = 0.1f;
    e.configure(s);
    giveGradients(e);
    e.start();
    for (int i = 0; i < 7; ++i)
        e.update(0.1f);
    EXPECT_EQ(e.getNextSlot(), 7u);
    e.stop();
    // Lets the remaining particles die; the emitter gives up its block only after that.
    while (e.isActive())
        e.update(0.1f);
    EXPECT_EQ(type->getUsedParticles(), 0);

    // Takes 25 of the 30 records and marks them all unused, so a stray write that brings a
    // particle to life there shows up as a nonzero value.
    HoldingEmitter other(25, type);
    other.start();
    for (unsigned i = 0; i < 25; ++i)
        other.records()[i].lifeTotal = 0.0f;
    e.start(); // 5 records are left
    EXPECT_EQ(e.blockSize(), 5u);
    // One particle per update, so twelve updates go round the five records more than twice.
    for (int i = 0; i < 12; ++i) {
        e.update(0.1f);
        EXPECT_LT(e.getNextSlot(), 5u);
        for (unsigned r = 0; r < 25; ++r)
            ASSERT_EQ(other.records()[r].lifeTotal, 0.0f) << "record " << r << " after update " << i;
    }
    EXPECT_TRUE(poolIsConsistent<BasicParticle>(*type, {&e, &other}));
}

// The type holds exactly 10 records and both emitters take 10, so the second receives the very
// records the first left alive.
TEST_F(BasicEmitter, ANewBlockShowsNothingItsRecordsHeldBefore)
{
    BasicParticleType* type = makeType(10);
    BasicParticleEmitter first(10, type);
    PointEmitterSettings s = still();
    s.nparticles = 10;
    s.liveParticle = {100, 0};
    first.configure(s);
    giveGradients(first);
    first.start();
    first.update(0.1f);
    EXPECT_EQ(alive(first), 10u);
    first.releaseParticles();

    BasicParticleEmitter second(10, type);
    s.emissionRate = 1000;
    // Emits nothing, so a living particle in the second block could only be a leftover.
    s.nparticles = 0;
    second.configure(s);
    giveGradients(second);
    second.start();
    second.update(0.1f);
    EXPECT_EQ(alive(second), 0u);
}

TEST_F(BasicEmitter, InfinityEmitsAllAtStartAndWrapsLives)
{
    BasicParticleType* type = makeType(20);
    BasicParticleEmitterInfinity e(10, type);
    PointEmitterSettings s = still();
    s.nparticles = 10;
    s.speed = {1, 0};
    s.liveParticle = {1, 0};
    e.configure(s);
    giveGradients(e);
    e.start();
    // No update has run yet: unlike the basic emitter, this one emits within start.
    EXPECT_EQ(alive(e), 10u);
    // 1.25 seconds against a life of 1: the life runs out once and starts over with 0.75 left. The
    // position is not reset, so the particle has risen 1.25, and the alpha follows the new life.
    for (int i = 0; i < 5; ++i)
        e.update(0.25f);
    EXPECT_EQ(alive(e), 10u);
    const BasicParticle& p = e.records()[0];
    EXPECT_FLOAT_EQ(p.lifeLeft, 0.75f);      // wrapped once
    EXPECT_NEAR(p.position.y, 1.25f, 1e-5f); // it kept moving
    EXPECT_EQ(p.colour, colorToArgb(1, 1, 1, 0.75f));

    std::unique_ptr<InterfaceParticleEmitter> copy = e.clone();
    // Clone has to be overridden here, or the copy would come back as a plain basic emitter.
    EXPECT_NE(dynamic_cast<BasicParticleEmitterInfinity*>(copy.get()), nullptr);
    EXPECT_FALSE(copy->isActive());

    // Ends at once and returns the block with no fading out, since lives that wrap would not run
    // out by themselves.
    e.stop();
    EXPECT_FALSE(e.isActive());
    EXPECT_FALSE(e.holdsBlock());
}

TEST_F(BasicEmitter, CloneTakesTheParametersAndTheGradientsButNoBlock)
{
    BasicParticleType* type = makeType(20);
    BasicParticleEmitter e(7, type);
    PointEmitterSettings s = still();
    s.nparticles = 3;
    e.configure(s);
    e.setGradient(GradientKind::Color, {point(0x80402010, 0), point(0x00000000, 1)});
    e.setGradient(GradientKind::Size, {point(0xFF000000, 0), point(0xFF000000, 1)});
    e.setPosition({4, 5, 6});
    // Started before cloning, so the source is active and holds a block, and the checks can show
    // that neither passes to the copy.
    e.start();
    std::unique_ptr<InterfaceParticleEmitter> made = e.clone();
    auto* copy = dynamic_cast<BasicParticleEmitter*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->holdsBlock());
    EXPECT_FALSE(copy->isActive());
    // The record count given at construction is carried over and not worked out again from the
    // burst size of 3.
    EXPECT_EQ(copy->getNumParticles(), 7u);
    EXPECT_EQ(copy->getParticleType(), type);
    EXPECT_EQ(copy->getPosition(), Vector3(4, 5, 6));
    EXPECT_EQ(copy->getSettings().nparticles, 3);
    EXPECT_EQ(copy->gradient(GradientKind::Color).size(), 2u);
    // The word is laid out as alpha, red, green, blue: 0x80 is alpha and lands in w, 0x40 is red
    // and lands in x.
    const Vector4 atZero = copy->getColorAtZero();
    EXPECT_FLOAT_EQ(atZero.x, 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(atZero.w, 0x80 / 255.0f);
}
