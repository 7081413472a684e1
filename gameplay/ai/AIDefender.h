#pragma once
// The golem's AI: the controller of the golem bot, which walks its
// waypoints, protects the girl and launches her. The level reader makes the
// prototype from which the bot is spawned. Owned by the bot registry. Main
// thread only.
//
// Still to come: the whole AI.

#include "gameplay/ai/Controller.h"

class AIDefender : public Controller {
public:
    static constexpr const char* kPrototypeName = "aiDefender";
};
