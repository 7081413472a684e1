#pragma once
// Plays the story's plot lines and their subtitles.
// Still to come: this holds only what the game shell calls, and does nothing yet.
// Main thread only.

#include "engine/util/ProcessService.h"

class ContextRender;

class PlotManager {
public:
    static PlotManager& getInstance() { return ProcessService<PlotManager>::get(); }
    void update(float dt) { (void)dt; }
    void stopAll() { }
    // The rendering context the subtitles are sized for (not owned).
    void setContext(ContextRender* context) { context_ = context; }
    ContextRender* getContext() const { return context_; }

private:
    ContextRender* context_ = nullptr;
};
