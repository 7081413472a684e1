/*
 * Keeps one unowned pointer to the open lookup, null until set.
 */
#include "gameplay/objects/WorldLookup.h"

namespace {
WorldLookup* openLookup = nullptr;
}

WorldLookup* WorldLookup::get() { return openLookup; }
void WorldLookup::set(WorldLookup* lookup) { openLookup = lookup; }
