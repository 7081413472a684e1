#pragma once
// The entries of the edge-outline pass (pass 9) for the records that get an
// outline (the girl and the golem), with their own pending list: a record
// is placed once its resources are ready and its outline is built, and the
// list is sorted when the pending list drains. Records are never owned.
// Main thread only.

#include "render/frame/RenderEntry.h"

#include <vector>

class ContextRender;
class RenderObject;

class EdgeRenderList {
public:
    EdgeRenderList() = default;

    void addRenderObject(RenderObject* record);
    // Takes the record's entries out of the list and the record out of the
    // pending list.
    void removeRenderObject(RenderObject* record);
    // Places every pending record that is ready; returns how many still wait.
    int processPending(ContextRender* context);

    const RenderEntryList& getEdges() const { return edges_; }
    const std::vector<RenderObject*>& getPending() const { return pending_; }

private:
    RenderEntryList edges_;
    std::vector<RenderObject*> pending_; // in the order added
};
