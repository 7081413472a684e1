#pragma once
// Runs the tutorial hint sequences.
// Still to come: this holds only what the game shell calls, and does nothing yet.
// Main thread only.

class TutorialManager {
public:
    static TutorialManager& getInstance()
    {
        static TutorialManager instance;
        return instance;
    }
    void update(float dt) { (void)dt; }
    bool isEnabled() const { return false; }
};
