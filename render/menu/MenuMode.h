#pragma once
// The game as the menu manager and the menu actions see it: the game keeps
// the menu-mode flag (its step and the world update read it), which the
// menu manager switches when the first menu opens or the last one closes,
// and ends the main loop when a menu asks it to quit. App implements it.
// Main thread only.

class MenuMode {
public:
    virtual ~MenuMode() = default;
    virtual bool isMenuMode() const = 0;
    virtual void setMenuMode(bool on) = 0;
    // The main loop ends after the current pass.
    virtual void requestQuit() = 0;
};
