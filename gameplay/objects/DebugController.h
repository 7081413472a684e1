#pragma once
// The debug controller: a do-nothing driver that the game steps outside
// menu mode and that keeps the renderer and the girl's controller for
// debugging aids. Created on first use; main thread only.

#include "gameplay/ai/InterfaceController.h"

class InterfaceRender;
class PlayerController;

class DebugController : public InterfaceController {
public:
    static DebugController* getInstance();
    DebugController() = default;

    void reset() override { value = 0; }
    void update(float /*dt*/) override { }

    void setRender(InterfaceRender* r) { render = r; }
    InterfaceRender* getRender() const { return render; }
    void setPlayerController(PlayerController* p) { playerController = p; }
    PlayerController* getPlayerController() const { return playerController; }

    InterfaceRender* render = nullptr;            // not owned
    PlayerController* playerController = nullptr; // not owned
    bool flag = false;
    int value = 0;
};
