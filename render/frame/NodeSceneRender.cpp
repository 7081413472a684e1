/*
 * Moves a section's render records from the pending lists to the placed lists as their resources
 * arrive and their passes build. Each upload step tries both pending lists; the step that empties
 * them forms the batches, and later steps finish the batch passes until none wait. The derived
 * node supplies the passes and the batching, so the order of the steps is fixed here while their
 * content is not.
 */
#include "render/frame/NodeSceneRender.h"

#include "render/device/MeshHeader.h"
#include "render/frame/RenderObject.h"

#include <algorithm>

namespace {

bool contains(const std::vector<RenderObject*>& list, const RenderObject* record)
{
    return std::find(list.begin(), list.end(), record) != list.end();
}

} // namespace

bool eraseFirstRecord(std::vector<RenderObject*>& list, const RenderObject* record)
{
    auto it = std::find(list.begin(), list.end(), record);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

NodeSceneRender::NodeSceneRender(const InterfaceRenderSection& section)
    : section_(section),
      pendingObjects_(section.getRenderRecords()),
      pendingLowObjects_(section.getLowDetailRenderRecords())
{
}

NodeSceneRender::~NodeSceneRender() = default;

bool NodeSceneRender::holds(const RenderObject* record) const
{
    return contains(pendingObjects_, record) || contains(objects_, record) || contains(pendingLowObjects_, record) ||
           contains(lowObjects_, record);
}

void NodeSceneRender::placeReady(std::vector<RenderObject*>& pending, std::vector<RenderObject*>& placed,
                                 ContextRender* context, bool lowDetail)
{
    // Compacts in place and keeps the order: from A, B, C with only B ready, C moves to index 1
    // and the list shrinks to two.
    size_t kept = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
        RenderObject* record = pending[i];
        // Readiness first: it uploads what has arrived and empties the lists
        // the builders fill.
        if (record->isReady(context) &&
            (lowDetail ? buildLowPasses(record, context) : buildObjectPasses(record, context))) {
            record->setPassesBuilt(true);
            placed.push_back(record);
            changed_ = true;
            continue;
        }
        pending[kept++] = record;
    }
    pending.resize(kept);
}

int NodeSceneRender::processPending(ContextRender* context)
{
    // A record added after the node finished makes the count non-zero, so the whole sequence runs
    // again.
    if (pendingCount() == 0 && finished_)
        return 0;
    const bool hadPending = pendingCount() != 0;
    placeReady(pendingObjects_, objects_, context, false);
    placeReady(pendingLowObjects_, lowObjects_, context, true);
    // Batches form only in the step that drains the lists. A node that began empty skips this and
    // goes straight to the batch step, which finds nothing waiting.
    if (hadPending && pendingCount() == 0) {
        rebuildBatches(context);
        finished_ = false;
    }
    if (!finished_ && pendingCount() == 0) {
        const int waiting = processBatches(context);
        if (waiting == 0)
            finished_ = true;
        return waiting;
    }
    return static_cast<int>(pendingCount());
}

void NodeSceneRender::addRenderObject(RenderObject* record, bool lowDetail)
{
    // The virtual check also sees records a derived node keeps in batches.
    if (!record || holds(record))
        return;
    (lowDetail ? pendingLowObjects_ : pendingObjects_).push_back(record);
    changed_ = true;
}

bool NodeSceneRender::eraseFromLists(const RenderObject* record)
{
    // Stops at the first list that holds the record.
    return eraseFirstRecord(objects_, record) || eraseFirstRecord(lowObjects_, record) ||
           eraseFirstRecord(pendingObjects_, record) || eraseFirstRecord(pendingLowObjects_, record);
}

void NodeSceneRender::removeRenderObject(RenderObject* record)
{
    if (!record || !holds(record))
        return;
    record->clearPassLists();
    record->setPassesBuilt(false);
    eraseFromLists(record);
    changed_ = true;
}

void NodeSceneRender::computeSphere()
{
    // A box from (0, 0, 0) to (2, 4, 4) gives centre (1, 2, 2) and radius 3.
    const BoundingSphere s = computeBoundingSphere({getBoundsMin(), getBoundsMax()}, Vector3(1, 1, 1));
    sphere_ = Vector4(s.center, s.radius);
}
