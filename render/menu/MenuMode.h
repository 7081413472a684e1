#pragma once
// The menu-mode flag as the menu manager sees it: the game keeps the flag
// (its step and the world update read it) and the menu manager switches it
// when the first menu opens or the last one closes. App implements it.
// Main thread only.

class MenuMode {
public:
    virtual ~MenuMode() = default;
    virtual bool isMenuMode() const = 0;
    virtual void setMenuMode(bool on) = 0;
};
