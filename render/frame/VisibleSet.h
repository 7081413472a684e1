#pragma once
// One of the two sets the frame draws the static world from: the scene
// nodes visible this frame on one side of the split distance (near or far)
// and the lists built from them. The shadow casters (pass 6) and the
// lights are rebuilt only when the set's nodes change; the render queue
// (passes 0-5) and the glow list (pass 7) every frame, with full detail
// within fullDetailDistance and level-of-detail selection beyond it. Owned
// by the renderer (nearSet and farSet). Main thread only.

#include "platform/math/Math3D.h"
#include "render/frame/RenderEntry.h"
#include "render/frame/RenderQueue.h"

#include <vector>

class CameraView;
class ContextRender;
class RenderLight;
class NodeSceneRender;
class RenderObject;

struct VisibleSet {
    // Clears the nodes' changed flags; rebuilds (true) unless none was set
    // and the nodes are the same as before, in any order.
    bool updateMembership(const std::vector<NodeSceneRender*>& newNodes);
    // The nodes, their sections' lights and, from the nodes not in low
    // quality, the shadow casters (objects, then shadow batches), sorted.
    void rebuild(const std::vector<NodeSceneRender*>& newNodes);
    // This frame's queue and glow list for a camera at p; `build` fills the
    // batches' instance streams.
    void buildFrameLists(const CameraView* camera, const Vector3& p, ContextRender* context, bool build);
    // Passes 0, 5, 1, 2, 3, 4 into the queue, 7 into the glow list.
    void addAllPasses(const RenderObject& record);
    // The level-of-detail state of the nodes' records for a camera at p,
    // without building anything (a respawn).
    void snapLods(const CameraView* camera, const Vector3& p, ContextRender* context);

    std::vector<NodeSceneRender*> nodes; // as last rebuilt
    RenderQueue queue;                   // this frame's passes 0-5
    RenderEntryList glowList;            // this frame's pass 7
    RenderEntryList shadowCasters;       // pass 6 of the nodes; kept between rebuilds
    std::vector<RenderLight*> lights;    // of the nodes' sections; kept between rebuilds
    float fullDetailDistance = 0.0f;     // squared; nearer objects draw at full detail

private:
    RenderEntryList sortRoom_; // the glow list's sort room, kept between frames
};
