#pragma once
// The registry of flying projectiles (ballista bolts): fires, moves and removes them.
// The map reader hands it the world its projectiles fly in.
// Still to come: this holds only what the game shell and the map reader
// call, and does nothing yet. Main thread only.

class MultiScene;

#include "engine/util/ProcessService.h"

class ProjectileManager {
public:
    static ProjectileManager& getInstance() { return ProcessService<ProjectileManager>::get(); }
    void update(float dt) { (void)dt; }
    void clear() { }
    // Not owned.
    void setWorld(MultiScene* world) { world_ = world; }
    MultiScene* getWorld() const { return world_; }

private:
    MultiScene* world_ = nullptr;
};
