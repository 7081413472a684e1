#pragma once
// One passage of the story: its subtitles shown in turn at a fixed place on
// the screen, each fading in and out with a drop shadow, optionally over a
// voice-over stream. Drawn by the text effect named `plotName` and its
// shadow twin `plotName` + "Shadow", which the line looks up on the current
// world's renderer each time it uses them (so it never holds an effect of a
// renderer that has gone).
// Owned by PlotManager; main thread only.

#include "logic/story/Subtitle.h"

#include <memory>
#include <string>
#include <vector>

class TextPlotEffect;

class Plotline {
public:
    static constexpr const char* kShadowSuffix = "Shadow";
    static constexpr const char* kNoSound = "ERROR";

    Plotline() = default;
    virtual ~Plotline();
    Plotline(const Plotline&) = delete;
    Plotline& operator=(const Plotline&) = delete;

    // Appends a waiting subtitle; the line's total time grows by its duration.
    void addSubtitle(const std::string& text, float begin, float duration, const float colour[4]);

    // One step of dt seconds: shows, fades and ends subtitles; false when the
    // line has finished (it is then rewound). The line finishes one step
    // after its last subtitle is done.
    bool update(float dt);
    // Ends the shown subtitle early: its fade-out starts after `extra`
    // seconds, and both text effects end after the fade-out time.
    void stop(float extra);
    // Back to the start: every subtitle waiting, a stopped subtitle's
    // duration put back.
    void reset();

    // The text effects on the current world's renderer; null when not there.
    TextPlotEffect* getTextEffect() const;
    TextPlotEffect* getShadowEffect() const;

    // ---- fields the reader fills ----
    std::string id = "ERROR";
    std::string sound = kNoSound;         // below ".\data\sounds\"
    float position[4] = {0, 0, 0, 0};     // left, top, right, bottom; percent of the screen
    float shadowColour[4] = {0, 0, 0, 0}; // alpha, red, green, blue, 0 to 255; the fades drive the alpha
    float textFadeInTime = 0.0f;          // seconds
    float textFadeOutTime = 0.0f;         // seconds
    std::string font = "ERROR";           // face name
    int fontSize = 10;                    // pixels
    int weight = 0;
    int format = 0; // TextAlignment flags
    bool italic = false;
    std::string plotName = "ERROR"; // the text effect's name

    float getTotalTime() const { return totalTime_; } // seconds, the sum of the durations
    float getElapsed() const { return elapsed_; }     // seconds
    const std::vector<std::unique_ptr<Subtitle>>& getSubtitles() const { return subtitles_; }
    // The first subtitle's colour; null without subtitles.
    const float* getFirstColour() const { return subtitles_.empty() ? nullptr : subtitles_.front()->colour; }

private:
    void setColours(const Subtitle& subtitle, TextPlotEffect* text, TextPlotEffect* shadow) const;

    float totalTime_ = 0.0f;
    float elapsed_ = 0.0f;
    std::vector<std::unique_ptr<Subtitle>> subtitles_;
    Subtitle* stopped_ = nullptr;  // the subtitle Plotline::stop cut short
    float stoppedDuration_ = 0.0f; // its duration before
};
