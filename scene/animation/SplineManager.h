#pragma once
// The named Catmull-Rom splines of the level paths and particle ribbons.
// Still to come: this holds only what the game shell calls, and does nothing yet.
// Main thread only.

class SplineManager {
public:
    static SplineManager& getInstance()
    {
        static SplineManager instance;
        return instance;
    }
    void clear() {}
};
