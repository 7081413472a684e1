#pragma once
// The game logic as the menus' new-game action sees it: the script
// facade's physics switch, colour fade and delayed commands, and the plot
// lines' lengths. Owned by the game, handed to the menu manager. Main
// thread only.

#include "render/menu/MenuScriptDoor.h"

class GameMenuScript final : public MenuScriptDoor {
public:
    void enablePhysics(const std::string& name, bool on) override;
    void activeFadeToColor(float red, float green, float blue, float duration, float fadeIn, float fadeOut) override;
    float getPlotTotalTime(const std::string& id) override;
    void addCommand(const std::string& owner, const std::string& code, uint32_t delayMs) override;
};
