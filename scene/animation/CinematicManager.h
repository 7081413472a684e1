#pragma once
// The registry of cinematics bound to world objects: plays, pauses, stops and steps them.
// Still to come: this holds only what the game shell calls, and does nothing yet.
// Main thread only.

class CinematicManager {
public:
    static CinematicManager& getInstance()
    {
        static CinematicManager instance;
        return instance;
    }
    void update(float dt) { (void)dt; }
    void clear() {}
};
