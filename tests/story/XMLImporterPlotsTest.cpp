// The story text file: settings, shadow colours for the lines after them,
// line breaks, defaults, duplicate ids, stray subtitles.
#include "logic/story/PlotManager.h"
#include "logic/story/XMLImporterPlots.h"

#include "../support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The order of elements is what this text exercises: "early" stands before the only plot element,
// "intro" after it and twice, one subtitle lies between plotlines, and "bare" sits inside a group
// with nothing but its id. In a raw string \n stays a backslash and an n, so the line breaks have
// to come from the importer's side.
constexpr const char* kTexts = R"XML(<texts>
  <plotline id="early" plotName="plot">
    <subtitle text="before any plot" duration="2" color="255 1 2 3"/>
  </plotline>
  <subtitle text="stray" duration="5"/>
  <plot textPanelFadeinTime="0.5" textPanelFadeoutTime="0.25" shadowColor="200 20 30 40"/>
  <plotline id="intro" plotName="plot" position="10 78 90 95" format="right" font="DejaVu Sans"
            sound="voz.ogg" italic="1" weight="700" fontSize="28" textFadeInTime="0.5" textFadeOutTime="0.75">
    <subtitle text="one\n\ntwo" begin="0" duration="4" color="255 255 255 255"/>
    <subtitle text="three" begin="4" duration="3"/>
  </plotline>
  <plotline id="intro" plotName="other">
    <subtitle text="second of the id" duration="9"/>
  </plotline>
  <group><plotline id="bare"/></group>
</texts>
)XML";

TEST(XMLImporterPlotsTest, ReadsTheStoryTexts)
{
    testsupport::TempFolder folder("texts");
    const std::string path = (folder.path() / "texts.xml").string();
    testsupport::writeText(folder.path() / "texts.xml", kTexts);
    PlotManager plots;
    XMLImporterPlots reader(&plots);
    ASSERT_TRUE(reader.parseFile(path));

    // Four plotline elements but three ids, as the second "intro" adds nothing.
    EXPECT_EQ(plots.getPlotlineCount(), 3u);
    EXPECT_FLOAT_EQ(plots.getTextPanelFadeinTime(), 0.5f);
    EXPECT_FLOAT_EQ(plots.getTextPanelFadeoutTime(), 0.25f);

    const Plotline* early = plots.findPlotline("early");
    ASSERT_NE(early, nullptr);
    for (float c : early->shadowColour)
        EXPECT_FLOAT_EQ(c, 0.0f) << "no plot element before it";
    EXPECT_EQ(early->getSubtitles().size(), 1u) << "the stray subtitle joins no line";
    // Joining the stray subtitle would show here too, as its 5 would come on top of these 2.
    EXPECT_FLOAT_EQ(early->getTotalTime(), 2.0f);

    const Plotline* intro = plots.findPlotline("intro");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->plotName, "plot") << "the first of an id stays";
    // The text gives 200 as the first of the four numbers, yet it reads back as 0, while 20, 30
    // and 40 arrive unchanged at indices 1 to 3.
    EXPECT_FLOAT_EQ(intro->shadowColour[0], 0.0f) << "the fades own the alpha";
    EXPECT_FLOAT_EQ(intro->shadowColour[1], 20.0f);
    EXPECT_FLOAT_EQ(intro->shadowColour[3], 40.0f);
    EXPECT_FLOAT_EQ(intro->position[1], 78.0f);
    EXPECT_EQ(intro->format, 2);
    EXPECT_EQ(intro->font, "DejaVu Sans");
    EXPECT_EQ(intro->sound, "voz.ogg");
    EXPECT_TRUE(intro->italic);
    EXPECT_EQ(intro->weight, 700);
    EXPECT_EQ(intro->fontSize, 28);
    EXPECT_FLOAT_EQ(intro->textFadeOutTime, 0.75f);
    ASSERT_EQ(intro->getSubtitles().size(), 2u);
    EXPECT_EQ(intro->getSubtitles()[0]->text, "one\n\ntwo") << "each backslash-n pair is a line break";
    EXPECT_FLOAT_EQ(intro->getSubtitles()[1]->begin, 4.0f);
    // This subtitle gives no colour, and the 255 of the one before it is not carried over.
    EXPECT_FLOAT_EQ(intro->getSubtitles()[1]->colour[0], 0.0f);
    // The two subtitles run 0 to 4 and 4 to 7. The 9 of the repeated "intro" is not in the total,
    // so its subtitle was dropped along with it.
    EXPECT_FLOAT_EQ(intro->getTotalTime(), 7.0f);

    const Plotline* bare = plots.findPlotline("bare");
    ASSERT_NE(bare, nullptr) << "elements count wherever they stand";
    EXPECT_EQ(bare->plotName, "ERROR");
    EXPECT_EQ(bare->sound, "ERROR");
    EXPECT_EQ(bare->fontSize, 10);
    EXPECT_EQ(bare->format, 1) << "centred by default";
    // With no subtitle there is no first colour, so callers must be ready for null.
    EXPECT_EQ(bare->getFirstColour(), nullptr);
}

} // namespace
