#pragma once
// The process-wide map from animation name to its skeletal animation info.
// Still to come: this holds only what the game shell calls, and does nothing yet.
// Main thread only.

#include "engine/util/ProcessService.h"

class AnimationManager {
public:
    static AnimationManager& getInstance() { return ProcessService<AnimationManager>::get(); }
    void clear() {}
};
