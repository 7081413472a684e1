/*
 * Every call returns the same ProcessService instance, so state set through one caller is seen by
 * the next.
 */
#include "gameplay/objects/DebugController.h"

#include "engine/util/ProcessService.h"

DebugController* DebugController::getInstance() { return &ProcessService<DebugController>::get(); }
