#pragma once
// Plays the story's plot lines and their subtitles.
// Still to come: this holds only what the game shell calls, and does nothing yet.
// Main thread only.

#include "engine/util/ProcessService.h"

#include <string>

class PlotManager {
public:
    static PlotManager& getInstance() { return ProcessService<PlotManager>::get(); }
    void update(float dt) { (void)dt; }
    void stopAll() { }
    // The plot line's whole time in seconds; 0 for an id with no plot line
    // (there are none yet).
    float getTotalTime(const std::string& id) const
    {
        (void)id;
        return 0.0f;
    }
};
