#pragma once
// The trigger volumes, tested against the girl each step.
// Still to come: this holds only what the game shell calls, and does nothing yet.
// Main thread only.

#include "engine/util/ProcessService.h"

class TriggerManager {
public:
    static TriggerManager& getInstance() { return ProcessService<TriggerManager>::get(); }
    void clear() {}
};
