#pragma once
// The registry of flying projectiles (ballista bolts): fires, moves and removes them.
// Still to come: this holds only what the game shell calls, and does nothing yet.
// Main thread only.

#include "engine/util/ProcessService.h"

class ProjectileManager {
public:
    static ProjectileManager& getInstance() { return ProcessService<ProjectileManager>::get(); }
    void update(float dt) { (void)dt; }
    void clear() {}
};
