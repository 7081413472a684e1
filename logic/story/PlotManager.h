#pragma once
// Plays the story's plot lines and their subtitles.
// Still to come: this holds only what the game shell calls, and does nothing yet.
// Main thread only.

class PlotManager {
public:
    static PlotManager& getInstance()
    {
        static PlotManager instance;
        return instance;
    }
    void update(float dt) { (void)dt; }
    void stopAll() {}
};
