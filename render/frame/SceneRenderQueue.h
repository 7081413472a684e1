#pragma once
// A render queue that also holds the shadow-depth, glow and god-rays lists
// and the records waiting for their resources. The renderer keeps three:
// the girl's, the golem's and the one of the records added at run time. A
// record enters `pending` through addRenderObject, moves once into the
// sorted lists when its resources are ready and every pass built, and stays
// there until removeRenderObject; the lists are sorted once, when the
// pending list drains, and the frame draws them as they are. Records are
// never owned. Main thread only (processPending runs in the upload step).

#include "render/frame/RenderQueue.h"

#include <vector>

class ContextRender;
class RenderObject;

class SceneRenderQueue : public RenderQueue {
public:
    SceneRenderQueue() = default;

    // Queues the record to be prepared; the same record twice is placed twice.
    void addRenderObject(RenderObject* record);
    // Takes every entry of the record out of all lists and out of the
    // pending list, then clears its pass lists.
    void removeRenderObject(RenderObject* record);
    // Places every pending record that is ready; returns how many still wait.
    int processPending(ContextRender* context);

    const RenderEntryList& getDepthList() const { return depthList_; }     // pass 6
    const RenderEntryList& getGlowList() const { return glowList_; }       // pass 7
    const RenderEntryList& getGodRaysList() const { return godRaysList_; } // pass 8
    const std::vector<RenderObject*>& getPending() const { return pending_; }

private:
    bool place(RenderObject& record, ContextRender* context);

    RenderEntryList depthList_;
    RenderEntryList glowList_;
    RenderEntryList godRaysList_;
    std::vector<RenderObject*> pending_; // in the order added
};
