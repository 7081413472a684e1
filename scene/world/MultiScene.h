#pragma once
// The world: the set of map sections with their objects, lights and
// ambient emitters. MultiSceneNimbrel is the game's world, which also holds
// the girl, the golem, the sky and the checkpoints.
// Still to come: this holds only what the game shell calls.
// Main thread only.

#include "engine/loading/LoaderCounter.h"

class WorldObject;

// Counts the load tasks made for the world (sounds, story texts, sections).
class MultiScene : public LoaderCounter {
public:
    virtual ~MultiScene() = default;
    virtual void update(float dt, bool menuMode) { (void)dt; (void)menuMode; }
    // Hands one frame to the renderer.
    virtual void render() {}
    virtual void unload() {}
};

class MultiSceneNimbrel : public MultiScene {
public:
    // The girl's world object ("chica"); null until the map has loaded her.
    WorldObject* getPlayer() const { return player_; }
    void loadCinematics() {}

private:
    WorldObject* player_ = nullptr;
};
