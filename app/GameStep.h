#pragma once
// One fixed game step in the game's order, over the parts it drives. The
// game's own parts are the process-wide managers and the current world
// (makeGameStepParts); a test puts fakes in their place and sees the order.
// Main thread only.

#include "app/EscapeRule.h"

#include <memory>

class MenuMode;

class StepParts {
public:
    virtual ~StepParts() = default;

    // Completes at most two finished load tasks.
    virtual void finishLoads() = 0;
    // What Escape depends on this step (the menu mode is the step's own).
    virtual EscapeState escapeState() = 0;
    virtual void popMenu() = 0;
    virtual void pushPauseMenu() = 0;
    virtual void updateInput() = 0;
    // The sound step; the listener follows the girl when there is one.
    virtual void updateSound(float dt) = 0;
    virtual void updateProjectiles(float dt) = 0;
    // Also delivers the contact events of the step.
    virtual void updatePhysics(float dt) = 0;
    virtual void updatePlots(float dt) = 0;
    virtual void updateCinematics(float dt) = 0;
    virtual void updateTutorials(float dt) = 0;
    // The current world's update; nothing without a world.
    virtual void updateWorld(float dt, bool menuMode) = 0;
    virtual void updateParticles(float dt) = 0;
    virtual void updateDebug(float dt) = 0;
};

// One step of dt seconds: the finished loads; nothing more while the window
// is inactive; Escape (close the top menu, or open the pause menu); input;
// sound; outside menus projectiles, physics, plots, cinematics, tutorials;
// the world; outside menus particles and the debug controller. The menu mode
// is read where it matters, so closing the last menu by Escape lets the
// rest of the step run as outside menus.
void runStep(StepParts& parts, const MenuMode& mode, bool active, float dt);

// The game's parts: the process-wide managers and the current world.
std::unique_ptr<StepParts> makeGameStepParts();
