/*
 * Gives the story tests an empty plot manager on a screen of known size, builds lines in code and
 * reads back what the text effects show. A test adds lines, shows them through the manager and
 * then advances them with fixed steps. The manager is shared by the whole process, so it is
 * cleared both before and after each test.
 */
#pragma once
// Plot lines made in code on a world with the game's text effects.
#include "../facade/ScreenWorld.h"

#include "logic/story/PlotManager.h"

#include <initializer_list>
#include <string>

// Times are in seconds from the start of the line; a duration of -1 holds the subtitle until the
// line is stopped.
struct SubtitleSpec {
    const char* text;
    float begin;
    float duration;
};

class StoryTest : public ScreenWorldTest {
protected:
    static constexpr uint32_t kWidth = 1000; // pixels
    static constexpr uint32_t kHeight = 500;

    void SetUp() override
    {
        ScreenWorldTest::SetUp();
        PlotManager& plots = PlotManager::getInstance();
        plots.clear();
        plots.setScreen(kWidth, kHeight);
        // The 0.5 and 0.25 become the fade-in and fade-out of the text effects.
        plots.setPanelSettings(0, 0.5f, 0.25f, 0);
    }
    void TearDown() override
    {
        PlotManager::getInstance().clear();
        ScreenWorldTest::TearDown();
    }

    // A line of white subtitles with 1 s fades, on the effect pair `plotName`.
    static Plotline* addLine(const std::string& id, std::initializer_list<SubtitleSpec> subtitles,
                             const std::string& plotName = "plot", float fade = 1.0f)
    {
        auto line = std::make_unique<Plotline>();
        line->id = id;
        line->plotName = plotName;
        line->textFadeInTime = fade;
        line->textFadeOutTime = fade;
        line->font = "DejaVu Sans";
        line->fontSize = 28;
        line->weight = 700;
        const float white[4] = {255, 255, 255, 255};
        for (const SubtitleSpec& s : subtitles)
            line->addSubtitle(s.text, s.begin, s.duration, white);
        // Taken before the move, as the manager owns the line afterwards. The pointer serves until
        // the manager is cleared.
        Plotline* raw = line.get();
        EXPECT_TRUE(PlotManager::getInstance().addPlotline(std::move(line)));
        return raw;
    }

    TextPlotEffect* text(const char* name = "plot") { return effect<TextPlotEffect>(name); }
    TextPlotEffect* shadow(const char* name = "plotShadow") { return effect<TextPlotEffect>(name); }
    // 999 lies above the highest alpha of 255, so an effect without a font fails the comparison
    // instead of passing as transparent.
    static uint32_t alphaOf(const TextPlotEffect* e) { return e->getFont() ? e->getFont()->getColour() >> 24 : 999u; }
    static void steps(int n, float dt = 0.5f)
    {
        for (int i = 0; i < n; ++i)
            PlotManager::getInstance().update(dt);
    }
};
