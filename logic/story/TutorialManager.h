#pragma once
// Runs the tutorial hint sequences.
// Still to come: this holds only what the game shell calls, and does nothing yet.
// Main thread only.

#include "engine/util/ProcessService.h"

class TutorialManager {
public:
    static TutorialManager& getInstance() { return ProcessService<TutorialManager>::get(); }
    void update(float dt) { (void)dt; }
    bool isEnabled() const { return false; }
};
