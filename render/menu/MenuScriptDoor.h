#pragma once
// What the menu's new-game action asks of the game logic above the menus:
// the script facade's physics switch and colour fade, the length of a plot
// line and the delayed commands. The game shell implements it over the
// logic manager and hands it to the menu manager. Main thread only.

#include <cstdint>
#include <string>

class MenuScriptDoor {
public:
    virtual ~MenuScriptDoor() = default;
    virtual void enablePhysics(const std::string& name, bool on) = 0;
    // A colour fade: red, green, blue 0..1; duration, fade-in and fade-out
    // in seconds.
    virtual void activeFadeToColor(float red, float green, float blue, float duration, float fadeIn, float fadeOut) = 0;
    // Seconds; 0 for an id with no plot line.
    virtual float getPlotTotalTime(const std::string& id) = 0;
    // Queues `code` on the owner's track, due in `delayMs` ms, with no caller.
    virtual void addCommand(const std::string& owner, const std::string& code, uint32_t delayMs) = 0;
};
