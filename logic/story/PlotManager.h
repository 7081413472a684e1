#pragma once
// Plays the story's plot lines and their subtitles.
// Still to come: this holds only what the game shell calls, and does nothing yet.
// Main thread only.

#include "engine/util/ProcessService.h"

class PlotManager {
public:
    static PlotManager& getInstance() { return ProcessService<PlotManager>::get(); }
    void update(float dt) { (void)dt; }
    void stopAll() { }
};
