#pragma once
// The game world's parts in the running game: the managers below the world
// and, above it, the script facade (its delayed commands and its player
// controller), the plot lines, the tutorials and the menu stack. Main thread only.

#include "scene/world/WorldParts.h"

#include <memory>

class GameWorldParts : public WorldManagers {
public:
    void runDelayedCommands(uint32_t nowMs) override;
    void setScriptPlayerController(Controller* controller) override;
    void setPlotScreen(uint32_t width, uint32_t height) override;
    void stopAllPlots() override;
    void pushMenu(int id) override;
    bool setScreenColor(Effect* effect, const Vector3& color) override;
    bool isTutorialEnabled() override;
    bool setWarningZone(Effect* effect, const Trigger* zone, const WorldObject* watched) override;
};

std::unique_ptr<WorldParts> makeGameWorldParts();
