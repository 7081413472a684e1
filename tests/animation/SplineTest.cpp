/*
 * Pins down how splines are shaped, sampled, stored and read from XML. The sampling tests open a
 * point list with startSampling, drive step until it returns false and compare the collected
 * points with hand-worked Catmull-Rom values. The shape tests move, scale, turn, bound and copy
 * knots directly. The registry tests look splines up by exact name, by numbered prefix and by
 * random choice, and the file tests run the reader into a manager and inspect what it left there.
 * Random choices draw on the engine's shared generator, so that test seeds it first and reseeds it
 * at its end.
 */
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "scene/animation/Spline.h"
#include "scene/animation/SplineManager.h"
#include "scene/animation/XMLImporterSplines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cfloat>
#include <string>
#include <vector>

namespace {

constexpr float kTol = 1e-5f;

// The checks sit inside this helper, so a failure reports the helper's own lines; the text in what
// tells which point was wrong.
void expectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, kTol) << what;
    EXPECT_NEAR(actual.y, expected.y, kTol) << what;
    EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

// The return may copy the spline, and copying appends _clone to the name and starts sampling
// afresh. Tests should therefore rely on the knots and deltaPos here, not on the name, and start
// sampling on the returned object.
Spline makeSpline(const std::vector<Vector3>& knots, bool deltaPos = false)
{
    Spline s("test", static_cast<int>(knots.size()), false, false, deltaPos);
    for (const Vector3& k : knots)
        s.addKnot(k);
    return s;
}

// Four knots that bend in x and y, so every Catmull-Rom term counts.
const std::vector<Vector3> kBent = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {4, 1, 2}};

TEST(SplineSampling, SamplesMatchHandComputedCatmullRom)
{
    // Worked by hand from out = 0.5 (2 p1 + (p2 - p0) s + (2 p0 - 5 p1 + 4 p2 - p3) s^2
    // + (3 p1 - p0 - 3 p2 + p3) s^3) over kBent: x = (2 + 2s - s^2 + s^3) / 2,
    // y = (s + 3s^2 - 2s^3) / 2, z = s^3 - s^2.
    struct Case {
        int sample; // index into the samples of the one segment (t = sample / 10)
        Vector3 expected;
    } cases[] = {
        {0, {1.0f, 0.0f, 0.0f}},         // t = 0: knot 1 itself
        {5, {1.4375f, 0.5f, -0.125f}},   // t = 0.5
        {2, {1.184f, 0.152f, -0.032f}},  // t = 0.2
        {9, {1.8595f, 0.936f, -0.081f}}, // t = 0.9
    };
    Spline s = makeSpline(kBent);
    s.startSampling(0.1f);
    // The call that ends the spline still appends its last samples before returning false, so the
    // loop needs no extra step afterwards.
    while (s.step()) { }
    // getPoints returns null until startSampling has opened a list, so this dereference depends on
    // the call above.
    const std::vector<Vector3>& points = *s.getPoints();
    // Fatal on purpose, since the cases below index up to sample 9.
    ASSERT_EQ(points.size(), 10u); // one segment: t = 0 .. 0.9, knot 2 itself never sampled
    for (const Case& c : cases)
        expectNear(points[static_cast<size_t>(c.sample)], c.expected, ("sample " + std::to_string(c.sample)).c_str());
}

TEST(SplineSampling, FiveKnotsGiveTwentySamplesWithAGrowingBudget)
{
    // Evenly spaced knots on a line make the curve linear: the first segment is y = 1 + t and the
    // second y = 2 + t. Sample 10 is therefore exactly knot 2, and the last sample is y = 2.9.
    Spline s = makeSpline({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}});
    s.startSampling(0.1f);
    std::vector<size_t> taken;
    std::vector<bool> results;
    size_t before = 0;
    // Six calls are expected; the limit of ten keeps a spline that stays active from hanging the
    // test.
    for (int call = 0; call < 10 && s.isActive(); ++call) {
        results.push_back(s.step());
        taken.push_back(s.getPoints()->size() - before);
        before = s.getPoints()->size();
    }
    // Speed 1: the calls take 1, 2, 3, ... samples, each ending early at the
    // end of its segment; the second segment starts from budget 5.
    EXPECT_EQ(taken, (std::vector<size_t>{1, 2, 3, 4, 5, 5}));
    // The sixth call returns false although it took five samples: the result says whether sampling
    // goes on, not whether points were added.
    EXPECT_EQ(results, (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_FALSE(s.isActive());
    EXPECT_FALSE(s.step()); // ended: nothing more
    const std::vector<Vector3>& points = *s.getPoints();
    ASSERT_EQ(points.size(), 20u);
    expectNear(points[0], {0, 1, 0}, "first sample is knot 1");
    expectNear(points[10], {0, 2, 0}, "second segment starts at knot 2");
    EXPECT_LT(points.back().y, 3.0f); // knot 3 (n - 2) is never sampled itself
    // The budget grows by the speed on each call, not by the samples taken, so it stands at 6 even
    // though the sixth call found just 5 samples left.
    EXPECT_FLOAT_EQ(s.getBudget(), 6.0f);
}

TEST(SplineSampling, ShortSplineOrNoOpenListAppendsNothing)
{
    // A segment needs a neighbour on both sides, so three knots hold none. Starting still opens a
    // list, which stays empty but is not null, unlike the spline below that was not started.
    Spline shortOne = makeSpline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    shortOne.startSampling(0.1f);
    EXPECT_FALSE(shortOne.step());
    EXPECT_TRUE(shortOne.getPoints()->empty());

    Spline notOpened = makeSpline(kBent);
    EXPECT_FALSE(notOpened.step());
    EXPECT_EQ(notOpened.getPoints(), nullptr);
    // A step without an open list leaves before the budget grows.
    EXPECT_FLOAT_EQ(notOpened.getBudget(), 0.0f);
}

TEST(SplineSampling, SecondStartStopsAndSetsTheStep)
{
    Spline s = makeSpline(kBent);
    s.startSampling(0.04f);
    ASSERT_EQ(s.getPointLists().size(), 1u);
    // 0.04 is 0.4 of a tenth, which is recorded as 0; the sampling still has to run with such a
    // step.
    EXPECT_EQ(s.getPointLists().front().stepTenths, 0);
    EXPECT_TRUE(s.step());
    // Starting while a list is open acts as a stop: the spline goes inactive and keeps its one
    // list, yet the new step is still stored.
    s.startSampling(0.2f);
    EXPECT_FALSE(s.isActive());
    EXPECT_FLOAT_EQ(s.getStep(), 0.2f);
    EXPECT_EQ(s.getPointLists().size(), 1u); // no second list
    EXPECT_FALSE(s.step());
}

TEST(SplineSampling, ResetRewindsSegmentAndBudget)
{
    Spline s = makeSpline({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}});
    s.startSampling(0.1f);
    // The first four calls take 1 + 2 + 3 + 4 = 10 samples and use up the first segment, so the
    // fifth works in segment 1 and there is something to rewind.
    for (int i = 0; i < 5; ++i)
        s.step();
    EXPECT_EQ(s.getSegment(), 1);
    s.resetSampling();
    EXPECT_EQ(s.getSegment(), 0);
    EXPECT_FLOAT_EQ(s.getBudget(), 0.0f);
}

TEST(SplineShape, ScaleHeightFollowsTheShiftedDifferenceRule)
{
    struct Case {
        const char* name;
        std::vector<float> heights;
        float factor;
        // For the uneven case with factor 2: knot 1 = 0 + 2 (3 - 1) = 4, knot 2 = 4 + 2 (4 - 3) =
        // 6, knot 3 = 6 + 2 (10 - 4) = 18, and the last knot stays 10. The differences come from
        // the old heights while the running sum uses the new ones, so scaling in place must not
        // read an already overwritten height as old. Factor 0 drops the inner knots to the height
        // of knot 0.
        std::vector<float> expected;
    } cases[] = {
        // knot j = new knot j-1 + f (old j+1 - old j); the end knots keep theirs.
        {"uneven", {0, 1, 3, 4, 10}, 2.0f, {0, 4, 6, 18, 10}},
        {"even", {0, 1, 2, 3, 4}, 3.0f, {0, 3, 6, 9, 4}},
        {"flatten", {5, 6, 8, 9}, 0.0f, {5, 5, 5, 9}},
    };
    for (const Case& c : cases) {
        std::vector<Vector3> knots;
        for (float h : c.heights)
            knots.push_back({1.0f, h, 2.0f});
        Spline s = makeSpline(knots);
        s.scaleHeight(c.factor);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_FLOAT_EQ(s.getKnots()[i].y, c.expected[i]) << c.name << " knot " << i;
            EXPECT_FLOAT_EQ(s.getKnots()[i].x, 1.0f) << c.name;
        }
    }
}

TEST(SplineShape, TranslateRotateAndBounds)
{
    Spline onto = makeSpline({{0, 0, 0}, {1, 2, 3}, {2, 2, 3}});
    // Without deltaPos the shift is the point minus knot 1, here (10, 0, 0) - (1, 2, 3) = (9, -2,
    // -3), and it applies to all the knots.
    onto.translate({10, 0, 0});
    expectNear(onto.getKnots()[1], {10, 0, 0}, "knot 1 lands on the point");
    expectNear(onto.getKnots()[0], {9, -2, -3}, "the others keep their offsets");

    Spline by = makeSpline({{0, 0, 0}, {1, 2, 3}}, true);
    by.translate({10, 0, 0});
    expectNear(by.getKnots()[1], {11, 2, 3}, "deltaPos moves by the point");

    Spline single = makeSpline({{1, 1, 1}});
    // Knot 1 is the anchor, so a spline with a single knot has nothing to align and stays put.
    single.translate({5, 5, 5});
    expectNear(single.getKnots()[0], {1, 1, 1}, "one knot does not move");

    Spline turned = makeSpline({{1, 0, 0}});
    turned.rotate(quaternionRotationAxis({0, 1, 0}, 3.14159265f / 2));
    // The sign of z fixes the direction of rotation; a turn the other way would give +1.
    expectNear(turned.getKnots()[0], {0, 0, -1}, "a quarter turn about y");

    // The box runs over knots 1 to n-2 only.
    Spline boxed = makeSpline({{-100, -100, -100}, {1, 5, -2}, {3, -1, 4}, {100, 100, 100}});
    // The empty box is inverted, minimum at FLT_MAX and maximum at -FLT_MAX, so the first knot
    // compared replaces both.
    EXPECT_EQ(boxed.getMin().x, FLT_MAX); // empty until computed
    boxed.computeBounds();
    expectNear(boxed.getMin(), {1, -1, -2}, "min");
    expectNear(boxed.getMax(), {3, 5, 4}, "max");
    Spline two = makeSpline({{0, 0, 0}, {1, 1, 1}});
    // With two knots the range 1 to n-2 is empty, so the box keeps its inverted start values.
    two.computeBounds();
    EXPECT_EQ(two.getMin().x, FLT_MAX);
    EXPECT_EQ(two.getMax().x, -FLT_MAX);
}

TEST(SplineShape, CopyIsNamedCloneWithFreshSampling)
{
    Spline source("Helix1", 4, true, true, true);
    for (const Vector3& k : kBent)
        source.addKnot(k);
    source.computeBounds();
    // Speed, list and budget are moved off their starting values so that a copy carrying them over
    // would show below.
    source.setSpeed(3.0f);
    source.startSampling(0.1f);
    source.step();

    Spline copy(source);
    EXPECT_EQ(copy.getName(), "Helix1_clone");
    EXPECT_EQ(copy.getKnots().size(), 4u);
    EXPECT_TRUE(copy.isClosed() && copy.isFree() && copy.isDeltaPos());
    expectNear(copy.getMin(), source.getMin(), "box copied");
    EXPECT_EQ(copy.getPoints(), nullptr);
    // A copy counts as active before it has any list, so isActive alone does not mean that
    // getPoints is non-null.
    EXPECT_TRUE(copy.isActive());
    EXPECT_FLOAT_EQ(copy.getSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(copy.getStep(), 0.1f);
    EXPECT_FLOAT_EQ(copy.getBudget(), 0.0f);
    EXPECT_EQ(copy.getSegment(), 0);
}

TEST(SplineRegistry, FirstDefinitionWinsButKnotsAppend)
{
    SplineManager m;
    // addSpline refuses this name, but addKnot can still create a spline under it, as the stray
    // knot in the reader test shows.
    m.addSpline("ERROR", 3, false, false, false);
    EXPECT_EQ(m.size(), 0u);
    m.addSpline("A", 2, false, true, false);
    m.addKnot("A", {1, 0, 0}, {}, {});
    m.addSpline("A", 9, true, false, true); // ignored
    m.addKnot("A", {2, 0, 0}, {}, {});
    ASSERT_NE(m.findSpline("A"), nullptr);
    // getKnotCount gives the number declared by the first definition, not the knots held; spline B
    // below declares 0 and holds one.
    EXPECT_EQ(m.findSpline("A")->getKnotCount(), 2);
    EXPECT_TRUE(m.findSpline("A")->isFree());
    EXPECT_EQ(m.findSpline("A")->getKnots().size(), 2u);

    m.addKnot("B", {5, 5, 5}, {}, {}); // made on the fly
    ASSERT_NE(m.findSpline("B"), nullptr);
    EXPECT_EQ(m.findSpline("B")->getKnotCount(), 0);
    EXPECT_FALSE(m.findSpline("B")->isFree());
    m.finishSpline("missing"); // nothing
    m.clear();
    EXPECT_EQ(m.size(), 0u);
}

// The prefix and number are joined into one text, and the first stored name in name order that
// begins with it wins. Helix1 sorts before Helix10, so it is found whatever the order of
// insertion, but with Helix1 absent a request for 1 is answered by Helix10.
TEST(SplineRegistry, NumberedLookUpTakesTheFirstNameWithThePrefix)
{
    struct Case {
        const char* name;
        std::vector<std::string> stored;
        int number;
        const char* expected; // null: none
    } cases[] = {
        {"exact before longer", {"Helix10", "Helix1", "Helix2"}, 1, "Helix1"},
        {"longer when alone", {"Helix10", "Helix2"}, 1, "Helix10"},
        {"suffix allowed", {"Helix3_top"}, 3, "Helix3_top"},
        {"none", {"Helix2", "Breeze1"}, 1, nullptr},
        {"prefix is case-exact", {"helix1"}, 1, nullptr},
    };
    for (const Case& c : cases) {
        SplineManager m;
        for (const std::string& n : c.stored)
            m.addSpline(n, 4, false, false, false);
        Spline* found = m.getNumberedSpline(c.number, "Helix");
        if (c.expected) {
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_EQ(found->getName(), c.expected) << c.name;
        } else {
            EXPECT_EQ(found, nullptr) << c.name;
        }
    }
    // The formatted text is cut at 39 characters.
    SplineManager m;
    const std::string longPrefix(45, 'p');
    m.addSpline(std::string(39, 'p') + "x", 4, false, false, false);
    // The 45 letters fill the 39 characters kept, so the number 7 is cut off and the stored name
    // matches on letters alone.
    EXPECT_NE(m.getNumberedSpline(7, longPrefix), nullptr);
}

TEST(SplineRegistry, RandomLookUpChoosesAmongFreeSplinesOfThePrefix)
{
    SplineManager m;
    // Added in reverse, so that a choice by insertion order would differ from the name order
    // expected below.
    m.addSpline("Breeze02", 4, false, true, false);
    m.addSpline("Breeze01", 4, false, true, false);
    m.addSpline("BreezeLocked", 4, false, false, false);
    m.addSpline("Helix1", 4, false, true, false);
    EXPECT_EQ(m.getRandomSpline("Nothing"), nullptr);

    const char* order[] = {"Breeze01", "Breeze02"}; // name order of the free ones
    for (uint32_t seed : {1u, 7u, 12345u}) {
        engineSeed(seed);
        const int r = engineRand();
        // Seeding again with the same value makes the look-up draw the r just seen, so the
        // expected index is r % 2. This holds as long as the look-up takes its choice from the
        // first draw.
        engineSeed(seed);
        Spline* chosen = m.getRandomSpline("Breeze");
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->getName(), order[r % 2]) << "seed " << seed;
    }
    m.findSpline("Breeze01")->setFree(false);
    m.findSpline("Breeze02")->setFree(false);
    EXPECT_EQ(m.getRandomSpline("Breeze"), nullptr);
    // The generator is shared by the process, so it is left in a known state for whatever runs
    // next.
    engineSeed(1);
}

TEST(SplineFile, ReaderBuildsSplinesAndNamesShortOnes)
{
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Splines>
  <knot knotPos="9 9 9"/>
  <spline name="Wave" knots="5" closed="1" deltaPos="yes">
    <knot knotPos="0 0 0" invec="1 1 1" outvec="2 2 2"/><knot knotPos="1 2 3"/>
    <knot knotPos="2 -1 0"/><knot knotPos="3 0 0"/>
  </spline>
  <spline name="Stub"><knot knotPos="1 1 1"/><knot/></spline>
  <spline name="Wave" knots="2"><knot knotPos="4 4 4"/></spline>
</Splines>)";
    SplineManager m;
    // The capture has to exist before parsing, because the short-spline message is logged while
    // the file is read.
    platform::LogCapture log;
    XMLImporterSplines reader(&m);
    ASSERT_TRUE(reader.parseBuffer(xml, "spline.xml"));

    // The root adds nothing; a stray knot before any spline lands on "ERROR".
    ASSERT_NE(m.findSpline("ERROR"), nullptr);
    EXPECT_EQ(m.findSpline("ERROR")->getKnots().size(), 1u);
    EXPECT_EQ(m.size(), 3u);

    const Spline* wave = m.findSpline("Wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->getKnotCount(), 5);
    EXPECT_TRUE(wave->isClosed());
    // Both "1" and "yes" in the file read as true.
    EXPECT_TRUE(wave->isDeltaPos());
    EXPECT_FALSE(wave->isFree());
    ASSERT_EQ(wave->getKnots().size(), 5u); // the second definition appended its knot
    expectNear(wave->getKnots()[4], {4, 4, 4}, "appended knot");
    // Bounds at the (second) end: knots 1 to 3.
    expectNear(wave->getMin(), {1, -1, 0}, "min");
    // After the first definition the box would cover knots 1 and 2 and end at x = 2. The appended
    // knot makes the old last knot an inner one, so x = 3 shows that the bounds were computed
    // again.
    expectNear(wave->getMax(), {3, 2, 3}, "max");

    const Spline* stub = m.findSpline("Stub");
    ASSERT_NE(stub, nullptr); // kept, but never sampled
    // A knot without a position still counts and sits at the origin.
    expectNear(stub->getKnots()[1], {0, 0, 0}, "knot without knotPos");
    EXPECT_EQ(log.count("Spline Stub has 2 knots"), 1u);
    // Wave's second definition brings a single knot, but the length test looks at all the knots
    // held, so no message is logged.
    EXPECT_EQ(log.count("Spline Wave"), 0u);
}

TEST(SplineFile, DemoSplinesServeTheRibbons)
{
    SplineManager m;
    XMLImporterSplines reader(&m);
    ASSERT_TRUE(reader.parseFile(NIMBRELS_SOURCE_DIR "/data/spline.xml")) << reader.lastError();
    for (int i = 1; i <= 4; ++i) {
        Spline* helix = m.getNumberedSpline(i, "Helix");
        ASSERT_NE(helix, nullptr) << i;
        // The look-up accepts longer names too, so the exact name is checked to be sure that
        // Helix10, say, did not answer for 1.
        EXPECT_EQ(helix->getName(), "Helix" + std::to_string(i));
        const std::vector<Vector3>& k = helix->getKnots();
        ASSERT_GE(k.size(), 4u) << helix->getName();
        // The copies are scaled to an air current's height by height / rise.
        EXPECT_GT(k[k.size() - 2].y - k[1].y, 0.1f) << helix->getName();
        // Helices stay out of random choice, which considers free splines alone.
        EXPECT_FALSE(helix->isFree());
    }
    for (const char* name : {"Breeze01", "Breeze02"}) {
        Spline* breeze = m.findSpline(name);
        ASSERT_NE(breeze, nullptr) << name;
        EXPECT_TRUE(breeze->isFree());
        EXPECT_GE(breeze->getKnots().size(), 4u);
    }
    EXPECT_NE(m.getRandomSpline("Breeze"), nullptr);
    // This spline would appear if the file had a knot placed before its first spline.
    EXPECT_EQ(m.findSpline("ERROR"), nullptr);
}

} // namespace
