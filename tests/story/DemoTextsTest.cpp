// The demo's story texts: the lines the game and the scripts name exist on
// the two registered effect pairs, story lines last whole seconds and end
// by themselves, tutorial texts hold, voice-overs are listed sounds, and the
// lines that play over a white screen can be read on it.
#include "logic/story/PlotManager.h"
#include "logic/story/XMLImporterPlots.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string sourceFile(const char* relative)
{
    std::ifstream file(std::string(NIMBRELS_SOURCE_DIR) + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(DemoTextsTest, TheLinesTheGameNamesAreThereAndWellFormed)
{
    PlotManager plots;
    XMLImporterPlots reader(&plots);
    ASSERT_TRUE(reader.parseFile(std::string(NIMBRELS_SOURCE_DIR) + "/data/texts.xml"));
    const std::string sounds = sourceFile("/data/sounds/sounds.xml");

    struct Named {
        const char* id;
        const char* plotName;
    };
    const Named named[] = {{"monologoIntro", "plot"},
                           {"golemFollow", "plot"},
                           {"tourTexto", "plot"},
                           {"tutoGlideTeclado", "tutorialPlot"},
                           {"tutoGlidePad", "tutorialPlot"}};
    for (const Named& n : named) {
        SCOPED_TRACE(n.id);
        const Plotline* line = plots.findPlotline(n.id);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->plotName, n.plotName);
        EXPECT_EQ(line->font, "DejaVu Sans");
        ASSERT_FALSE(line->getSubtitles().empty());
        for (const auto& subtitle : line->getSubtitles()) {
            EXPECT_GT(subtitle->colour[0], 0.0f) << "visible";
            if (line->plotName == std::string("plot")) {
                EXPECT_GT(subtitle->duration, 0.0f) << "a story line ends by itself";
                EXPECT_EQ(subtitle->duration, static_cast<float>(static_cast<int>(subtitle->duration)))
                    << "whole seconds";
            } else {
                EXPECT_EQ(subtitle->duration, -1.0f) << "a tutorial text holds until the tutorial ends";
            }
        }
        if (line->sound != Plotline::kNoSound) {
            EXPECT_NE(sounds.find("name=\"" + line->sound + "\""), std::string::npos) << line->sound;
        }
    }
    EXPECT_FLOAT_EQ(plots.getTotalTime("monologoIntro"), 7.0f);
    EXPECT_EQ(plots.findPlotline("monologoIntro")->sound, "vozIntro.ogg");
}

// The intro monologue plays under the new game's white fade (the monologue's
// length plus 5 s, at full white from its start to past its end), and the
// tour's line under the tour's white flash: white text there shows only as
// its shadow. Their text is dark and their shadow light, and the tour's line
// keeps below the tagline of the title card shown with it (the card fills
// the screen, its tagline ends at 84 % of the height).
TEST(DemoTextsTest, TheLinesOverTheWhiteFlashReadOnWhite)
{
    PlotManager plots;
    XMLImporterPlots reader(&plots);
    ASSERT_TRUE(reader.parseFile(std::string(NIMBRELS_SOURCE_DIR) + "/data/texts.xml"));
    auto luminance = [](const float argb[4]) { return 0.3f * argb[1] + 0.59f * argb[2] + 0.11f * argb[3]; };
    for (const char* id : {"monologoIntro", "tourTexto"}) {
        SCOPED_TRACE(id);
        const Plotline* line = plots.findPlotline(id);
        ASSERT_NE(line, nullptr);
        for (const auto& subtitle : line->getSubtitles())
            EXPECT_LT(luminance(subtitle->colour), 110.0f) << subtitle->text;
        EXPECT_GT(luminance(line->shadowColour), 200.0f);
    }
    EXPECT_GE(plots.findPlotline("tourTexto")->position[1], 86.0f);
    // The lines over the world keep their light text on a dark shadow.
    for (const char* id : {"golemFollow", "tutoGlideTeclado", "tutoGlidePad"}) {
        SCOPED_TRACE(id);
        const Plotline* line = plots.findPlotline(id);
        ASSERT_NE(line, nullptr);
        EXPECT_GT(luminance(line->getFirstColour()), 200.0f);
        EXPECT_LT(luminance(line->shadowColour), 60.0f);
    }
}

} // namespace
