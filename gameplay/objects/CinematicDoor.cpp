/*
 * Holds one process-wide pointer, null until set is called; it owns nothing.
 */
#include "gameplay/objects/CinematicDoor.h"

namespace {
CinematicDoor* openDoor = nullptr;
}

CinematicDoor* CinematicDoor::get() { return openDoor; }
void CinematicDoor::set(CinematicDoor* door) { openDoor = door; }
