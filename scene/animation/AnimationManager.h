#pragma once
// The process-wide map from animation name to its skeletal animation info.
// Still to come: this holds only what the game shell calls, and does nothing yet.
// Main thread only.

class AnimationManager {
public:
    static AnimationManager& getInstance()
    {
        static AnimationManager instance;
        return instance;
    }
    void clear() {}
};
