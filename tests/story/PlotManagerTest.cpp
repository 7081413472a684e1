// Plot lines on screen: subtitle timing and fades, holding and stopping,
// replacement by plotName, the order of the lines on screen, and the
// facade's showPlot and getTotalTimeOfPlotLine.
#include "StoryFixture.h"

namespace {

using PlotManagerTest = StoryTest;

// Alpha is 255 times the faded share, cut to a whole number. Halfway through a 1 s fade the text
// has 255 * 0.5 = 127 and the shadow, which takes the square, 255 * 0.25 = 63.
TEST_F(PlotManagerTest, TwoSubtitlesFadeInHoldFadeOutAndTheLineFinishesAStepLate)
{
    addLine("pair", {{"first", 0, 3}, {"second", 3, 3}});
    // Raised by hand, so that the false after the last step shows the finishing line lowering it.
    LogicManager::getInstance().setPlotActive(true);
    ASSERT_TRUE(PlotManager::getInstance().showPlot("pair"));

    struct Expect {
        int step; // updates so far, each of 0.5 s (the one just run started at 0.5 * (step - 1) s)
        const char* text;
        uint32_t alpha;
        uint32_t shadowAlpha;
    };
    // The steps must rise from row to row, since the loop runs just the difference to the row
    // before. The first subtitle's fade-out starts at 3 - 1 = 2 s, so its alpha jumps there from
    // the held 127 to 255.
    const Expect table[] = {
        {1, "first", 0, 0},                           // shown at 0 s
        {2, "first", 127, 63},                        // 0.5 s: halfway in, the shadow at the square
        {3, "first", 127, 63},                        // 1 s: faded in, held at the last value
        {5, "first", 255, 255},                       // 2 s: the fade-out starts
        {6, "first", 127, 63},                        // 2.5 s
        {7, "second", 0, 0},                          // 3 s: the first at 0, the second shown
        {8, "second", 127, 63}, {13, "second", 0, 0}, // 6 s
    };
    int done = 0;
    for (const Expect& e : table) {
        steps(e.step - done);
        done = e.step;
        SCOPED_TRACE(e.step);
        EXPECT_EQ(text()->getText(), e.text);
        EXPECT_EQ(shadow()->getText(), e.text);
        EXPECT_EQ(alphaOf(text()), e.alpha);
        EXPECT_EQ(alphaOf(shadow()), e.shadowAlpha);
    }
    // The last subtitle ends at 3 + 3 = 6 s, yet the line stays active for this update too; the
    // next one takes it off, lowers the flag and rewinds it.
    steps(1); // 6.5 s: the second is done
    EXPECT_EQ(PlotManager::getInstance().getActive().size(), 1u);
    EXPECT_TRUE(LogicManager::getInstance().isPlotActive());
    steps(1); // 7 s: finished
    EXPECT_TRUE(PlotManager::getInstance().getActive().empty());
    EXPECT_FALSE(LogicManager::getInstance().isPlotActive());
    EXPECT_FLOAT_EQ(PlotManager::getInstance().findPlotline("pair")->getElapsed(), 0.0f) << "rewound";
    EXPECT_TRUE(active("plot")) << "the text effects end by their own duration";
}

// Positions are percentages of the 1000 by 500 screen, cut to whole percent before they are
// scaled: 10.9 becomes 10 and gives left 100, not 109, and the top is 78 % of 500 = 390. The
// shadow's rectangle lies 2 pixels further right and down.
TEST_F(PlotManagerTest, ShowingSetsUpBothEffects)
{
    Plotline* line = addLine("intro", {{"a", 0, 4}, {"b", 4, 3}});
    line->position[0] = 10.9f;
    line->position[1] = 78;
    line->position[2] = 90;
    line->position[3] = 95;
    line->format = 1;
    // Brings the renderer clock to 1 s, so the start checked below can be told from a default of
    // 0.
    renderSteps(4);
    ASSERT_TRUE(PlotManager::getInstance().showPlot("intro"));
    ASSERT_EQ(render_->getActiveEffects().size(), 2u);
    EXPECT_EQ(render_->getActiveEffects()[0], shadow()) << "the shadow draws first";
    EXPECT_EQ(render_->getActiveEffects()[1], text());

    const TextRect& r = text()->getRect();
    EXPECT_EQ(r.left, 100) << "percentages are truncated";
    EXPECT_EQ(r.top, 390);
    EXPECT_EQ(r.right, 900);
    EXPECT_EQ(r.bottom, 475);
    EXPECT_EQ(shadow()->getRect().left, 102);
    EXPECT_EQ(shadow()->getRect().bottom, 477);
    // The duration spans both subtitles, 4 + 3 s. The effect fades are the 0.5 and 0.25 s of the
    // fixture's panel settings; the line's own 1 s fades shape the subtitle alpha instead.
    EXPECT_FLOAT_EQ(text()->getDuration(), 7.0f);
    EXPECT_FLOAT_EQ(text()->getFadeIn(), 0.5f);
    EXPECT_FLOAT_EQ(text()->getFadeOut(), 0.25f);
    EXPECT_FLOAT_EQ(text()->getStart(), 1.0f);
    EXPECT_EQ(text()->getFont()->getColour(), 0xFFFFFFFFu);
    EXPECT_EQ(shadow()->getFont()->getColour(), PlotManager::kShadowColour);
    EXPECT_EQ(text()->getFont()->getFace(), "DejaVu Sans");
    EXPECT_EQ(text()->getFont()->getFormat(), 1);
    EXPECT_EQ(text()->getText(), "") << "the text comes with the first step";

    addLine("tutor", {{"t", 0, -1}}, "tutorialPlot");
    // No effect carries this plotName, so showing the line fails and the active list keeps just
    // the intro.
    addLine("orphan", {{"x", 0, 1}}, "noSuchEffect");
    EXPECT_FALSE(PlotManager::getInstance().showPlot("orphan"));
    EXPECT_EQ(PlotManager::getInstance().getActive().size(), 1u);
}

// A duration of -1 holds the subtitle. Two updates bring the elapsed time to the end of the 1 s
// fade-in, where it stays for the other 18, and the alpha keeps the value of the second update.
TEST_F(PlotManagerTest, AHeldSubtitleWaitsForTheStopThenTheLineRewinds)
{
    Plotline* line = addLine("hold", {{"press space", 0, -1}});
    ASSERT_TRUE(PlotManager::getInstance().showPlot("hold"));
    steps(20);
    EXPECT_EQ(alphaOf(text()), 127u) << "held at the last alpha of the fade-in, computed at 0.5 s";
    EXPECT_FLOAT_EQ(line->getElapsed(), 1.0f) << "held: the time stops once it faded in";

    // The renderer clock and the line's elapsed time run apart: this moves the first to 2 s while
    // the line stays at 1 s.
    renderSteps(8); // renderer clock 2
    PlotManager::getInstance().stopPlotline("hold", 0);
    // The stop turns the held subtitle into a timed one: 1 s elapsed + 0 extra + 1 s fade-out = 2
    // s. The effects restart at the renderer's 2 s for the remaining 1 s, without a fade-in, so
    // the text does not dim before it goes.
    EXPECT_FLOAT_EQ(line->getSubtitles()[0]->duration, 2.0f) << "elapsed + extra + fade-out";
    for (TextPlotEffect* e : {text(), shadow()}) {
        EXPECT_FLOAT_EQ(e->getStart(), 2.0f);
        EXPECT_FLOAT_EQ(e->getDuration(), 1.0f);
        EXPECT_FLOAT_EQ(e->getFadeIn(), 0.0f);
    }
    steps(1); // 1 s: fading out from full
    EXPECT_EQ(alphaOf(text()), 255u);
    steps(1); // 1.5 s
    EXPECT_EQ(alphaOf(text()), 127u);
    steps(2); // 2.5 s: done
    EXPECT_EQ(PlotManager::getInstance().getActive().size(), 1u);
    steps(1);
    EXPECT_TRUE(PlotManager::getInstance().getActive().empty());
    EXPECT_FLOAT_EQ(line->getSubtitles()[0]->duration, -1.0f) << "the duration comes back at the rewind";
    // An unknown id must simply be put up with; the call only has to return.
    PlotManager::getInstance().stopPlotline("noSuchLine", 0);
}

// Showing a line compares its plotName with the front of the active list alone. The list grows
// from tip, story1, story2 to a second story2, and an equal name further back is left standing.
TEST_F(PlotManagerTest, OnlyTheOldestLineIsReplacedByOneOfTheSamePlotName)
{
    PlotManager& plots = PlotManager::getInstance();
    addLine("story1", {{"s1", 0, 10}});
    addLine("story2", {{"s2", 0, 10}});
    addLine("tip", {{"t", 0, -1}}, "tutorialPlot");

    ASSERT_TRUE(plots.showPlot("tip"));
    ASSERT_TRUE(plots.showPlot("story1"));
    ASSERT_TRUE(plots.showPlot("story2")); // the oldest is "tip": no replacement
    ASSERT_EQ(plots.getActive().size(), 3u);

    ASSERT_TRUE(plots.showPlot("story2")); // not first: it stands twice
    ASSERT_EQ(plots.getActive().size(), 4u);
    // Each entry in the list advances its line, so story2 gains 2 * 2 * 0.5 = 2 s here and story1
    // half of that.
    steps(2);
    EXPECT_FLOAT_EQ(plots.findPlotline("story2")->getElapsed(), 2.0f) << "twice per step";
    EXPECT_FLOAT_EQ(plots.findPlotline("story1")->getElapsed(), 1.0f);

    ASSERT_TRUE(plots.removeActivePlotline("tip"));
    EXPECT_FALSE(active("tutorialPlot"));
    EXPECT_FLOAT_EQ(plots.findPlotline("tip")->getElapsed(), 1.0f) << "taken off, not rewound";
    // With tip gone, story1 is in front and shares the plotName: it is taken off and added at the
    // end, which leaves story2, story2, story1.
    ASSERT_TRUE(plots.showPlot("story1")); // now the oldest is story1: replaced
    ASSERT_EQ(plots.getActive().size(), 3u);
    EXPECT_EQ(plots.getActive()[0]->id, "story2");
    EXPECT_EQ(plots.getActive()[2]->id, "story1");
    EXPECT_FALSE(plots.removeActivePlotline("none"));

    LogicManager::getInstance().setPlotActive(true);
    plots.stopAll();
    EXPECT_TRUE(plots.getActive().empty());
    EXPECT_FALSE(active("plot"));
    EXPECT_FLOAT_EQ(plots.findPlotline("story1")->getElapsed(), 0.0f) << "rewound";
    EXPECT_TRUE(LogicManager::getInstance().isPlotActive()) << "stopAll leaves the flag";
}

// The two lines use different plotNames, as the second would otherwise replace the first. The
// update that takes a finished line off does not reach those behind it, so after four updates the
// long line has 3 * 0.5 = 1.5 s.
TEST_F(PlotManagerTest, LinesBehindOneThatFinishesWaitForTheNextStep)
{
    PlotManager& plots = PlotManager::getInstance();
    addLine("short", {{"s", 0, 0.5f}}, "tutorialPlot");
    addLine("long", {{"l", 0, 10}});
    plots.showPlot("short");
    plots.showPlot("long");
    steps(3); // short: shown, faded, done
    ASSERT_EQ(plots.getActive().size(), 2u);
    steps(1); // short finishes
    ASSERT_EQ(plots.getActive().size(), 1u);
    EXPECT_FLOAT_EQ(plots.findPlotline("long")->getElapsed(), 1.5f) << "not advanced in the fourth step";
}

TEST_F(PlotManagerTest, TheFacadeShowsLinesAndGivesTheirLengthInWholeSeconds)
{
    addLine("long", {{"a", 0, 2}, {"b", 2, 0.7f}});
    addLine("brief", {{"a", 0, 0.9f}});
    run("a = lm:getTotalTimeOfPlotLine('long')\n"
        "b = lm:getTotalTimeOfPlotLine('brief')\n"
        "c = lm:getTotalTimeOfPlotLine('none')");
    EXPECT_EQ(global("a"), "2000") << "2.7 s truncated to whole seconds";
    EXPECT_EQ(global("b"), "0");
    EXPECT_EQ(global("c"), "0");

    // The capture has to exist before the script runs, or the message would be missed.
    platform::LogCapture log;
    run("lm:showPlot('typo')");
    EXPECT_TRUE(log.contains("typo")) << "an unknown id is said by name";
    EXPECT_FALSE(LogicManager::getInstance().isPlotActive());
    EXPECT_TRUE(PlotManager::getInstance().getActive().empty());

    run("lm:showPlot('brief')");
    EXPECT_TRUE(LogicManager::getInstance().isPlotActive());
    ASSERT_EQ(PlotManager::getInstance().getActive().size(), 1u);
    // The updates fall at 0, 0.5, 1 and 1.5 s: the third is past the end at 0.9 s, and the fourth
    // finishes the line.
    steps(4);
    EXPECT_FALSE(LogicManager::getInstance().isPlotActive()) << "the line finished";
}

} // namespace
