/*
 * Keeps one unowned pointer to the open door, null until set.
 */
#include "gameplay/objects/ScriptDoor.h"

namespace {
ScriptDoor* openDoor = nullptr;
}

ScriptDoor* ScriptDoor::get() { return openDoor; }
void ScriptDoor::set(ScriptDoor* door) { openDoor = door; }
