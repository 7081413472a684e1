#pragma once
// One of the two sets the frame draws from (near and far of the split
// distance): what of the scene the camera sees, gathered each frame.
// Owned by the renderer. Main thread only.
//
// Still to come: the set's render queue, glow and light lists and the
// gathering; this keeps the shadow casters and the detail distance.

#include "render/frame/RenderEntry.h"

struct VisibleSet {
    RenderEntryList shadowCasters;
    float fullDetailSquaredDistance = 0.0f; // objects nearer than this draw at full detail
};
