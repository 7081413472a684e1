#pragma once
// One of the two sets the frame draws from (near and far of the split
// distance): what of the scene the camera sees, gathered each frame.
// Owned by the renderer. Main thread only.
//
// Still to come: the gathering that fills them; the frame draws the render
// queue, the glow list and the lights.

#include "render/frame/RenderEntry.h"
#include "render/frame/RenderQueue.h"

#include <vector>

class RenderLight;

struct VisibleSet {
    RenderQueue queue;        // this frame's passes 0-5
    RenderEntryList glowList; // this frame's pass 7
    RenderEntryList shadowCasters;
    std::vector<RenderLight*> lights;       // of the nodes' sections
    float fullDetailSquaredDistance = 0.0f; // objects nearer than this draw at full detail
};
