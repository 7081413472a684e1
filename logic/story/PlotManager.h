#pragma once
// Plays the story's plot lines: it owns every line read from the story text
// file and keeps those on screen in the order they were shown (a line may
// stand there twice, and then advances twice per step). Showing a line sets
// its text effects up on the current world's renderer and starts its
// voice-over; the game's step advances the lines on screen; a line that
// finishes clears the plot-active flag, which keeps the pause menu shut.
//
// One process-wide instance (getInstance); main thread only.

#include "engine/util/ProcessService.h"
#include "logic/story/Plotline.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class PlotManager {
public:
    static constexpr uint32_t kShadowColour = 0xFF697066; // ARGB of the shadow effect's text
    static constexpr int kShadowOffset = 2;               // pixels right and down
    static constexpr const char* kSoundFolder = ".\\data\\sounds\\";

    static PlotManager& getInstance() { return ProcessService<PlotManager>::get(); }
    PlotManager();
    ~PlotManager();
    PlotManager(const PlotManager&) = delete;
    PlotManager& operator=(const PlotManager&) = delete;

    // Keeps the line unless its id is taken (then it is deleted); false then.
    bool addPlotline(std::unique_ptr<Plotline> line);
    Plotline* findPlotline(const std::string& id) const;
    float getTotalTime(const std::string& id) const; // seconds; 0 for an unknown id

    // Puts the line on screen; false, showing nothing, for an id with no
    // line (said to the level author by name) or a line whose two text
    // effects the renderer does not have. A line whose plotName is that of
    // the oldest line on screen replaces it.
    bool showPlot(const std::string& id);
    // Advances the lines on screen in order up to the first that finishes;
    // that one leaves the list (its effects and sound left alone) and the
    // plot-active flag is cleared. At most one line leaves per step.
    void update(float dt);
    // Plotline::stop on the line, on screen or not.
    void stopPlotline(const std::string& id, float extra);
    // Takes the first line on screen with that id off at once (effects off,
    // its voice-over stopped), without rewinding it; false when none.
    bool removeActivePlotline(const std::string& id);
    // Every line off screen (effects off) and rewound; sounds and the
    // plot-active flag are left alone.
    void stopAll();
    // Deletes every line.
    void clear();

    // The screen size in pixels, handed over by the game.
    void setScreen(uint32_t width, uint32_t height);
    void setPanelSettings(float alphaMax, float fadeIn, float fadeOut, float audioCancelFadeOut);
    float getTextPanelFadeinTime() const { return textPanelFadeinTime_; }
    float getTextPanelFadeoutTime() const { return textPanelFadeoutTime_; }
    const std::vector<Plotline*>& getActive() const { return active_; }
    size_t getPlotlineCount() const { return plotlines_.size(); }

private:
    uint32_t screenWidth_ = 0; // pixels
    uint32_t screenHeight_ = 0;
    float textPanelAlphaMax_ = 0.0f;
    float textPanelFadeinTime_ = 0.0f;  // seconds, the text effects' fade-in
    float textPanelFadeoutTime_ = 0.0f; // seconds, the text effects' fade-out
    float audioCancelFadeOutTime_ = 0.0f;
    std::map<std::string, std::unique_ptr<Plotline>> plotlines_;
    std::vector<Plotline*> active_; // on screen, oldest first; into plotlines_
};
