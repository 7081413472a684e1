#include "gameplay/objects/DebugController.h"

DebugController* DebugController::getInstance()
{
    static DebugController instance;
    return &instance;
}
