#pragma once
// The registry of flying projectiles (ballista bolts): fires, moves and removes them.
// Still to come: this holds only what the game shell calls, and does nothing yet.
// Main thread only.

class ProjectileManager {
public:
    static ProjectileManager& getInstance()
    {
        static ProjectileManager instance;
        return instance;
    }
    void update(float dt) { (void)dt; }
    void clear() {}
};
