/*
 * Turns a list of scene nodes into the entries drawn for one camera. updateMembership compares the
 * nodes and calls rebuild for the lists that last across frames, while buildFrameLists refills the
 * queue and the glow list from `nodes`, so membership has to be settled first. Outside low-quality
 * nodes, batches and loose records are filtered by visibility, mode mask and frustum, then
 * distance picks all passes or one LOD's opaque pass. These tests read the shared frustum, which
 * buildFrameLists and snapLods set before anything else.
 */
#include "render/frame/VisibleSet.h"

#include "render/frame/Frustum.h"
#include "render/frame/NodeSceneRenderNimbrel.h"
#include "render/frame/Render.h"
#include "render/frame/RenderObject.h"
#include "render/frame/StaticBatch.h"

#include <algorithm>
#include <cmath>

namespace {

// The translation is row 3 of the matrix; a record without a matrix gets a default Vector3 instead
// of a null read.
Vector3 translationOf(const RenderObject& record)
{
    const Matrix* m = record.getWorldMatrix();
    return m ? Vector3(m->m[3][0], m->m[3][1], m->m[3][2]) : Vector3();
}

// Inside or crossing the shared frustum; a record without a sphere counts
// as inside.
bool inFrustum(const RenderObject& record)
{
    BoundingSphere sphere;
    return !record.getWorldSphere(sphere) || Frustum::getInstance().testSphere(sphere) != Frustum::kOutside;
}

bool inMask(const RenderObject& record, uint32_t mask) { return (uint32_t(record.getLodType()) & mask) != 0; }

void append(RenderEntryList& to, const RenderEntryList& from)
{
    if (from.size() == 1)
        to.push_back(from.front()); // most pass lists hold one entry
    else
        to.insert(to.end(), from.begin(), from.end());
}

const NodeSceneRenderNimbrel::BatchList* batchesOf(NodeSceneRender* node, bool shadow)
{
    // Other kinds of node have no batch lists; null tells callers to skip the batch step.
    auto* nimbrel = dynamic_cast<NodeSceneRenderNimbrel*>(node);
    if (!nimbrel)
        return nullptr;
    return shadow ? &nimbrel->getShadowBatches() : &nimbrel->getBatches();
}

} // namespace

bool VisibleSet::updateMembership(const std::vector<NodeSceneRender*>& newNodes)
{
    bool changed = false;
    for (NodeSceneRender* node : newNodes) {
        // There is no early exit: a flag left set here would force another rebuild next time.
        if (node->isChanged()) {
            node->setChanged(false);
            changed = true;
        }
    }
    if (!changed && newNodes.size() == nodes.size()) {
        // Copies are sorted so that order does not matter: {A, B} against {B, A} counts as
        // unchanged, and `nodes` keeps its old order.
        std::vector<NodeSceneRender*> a = newNodes, b = nodes;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a == b)
            return false;
    }
    rebuild(newNodes);
    return true;
}

void VisibleSet::rebuild(const std::vector<NodeSceneRender*>& newNodes)
{
    nodes = newNodes;
    shadowCasters.clear();
    lights.clear();
    for (NodeSceneRender* node : nodes) {
        // Lights are gathered before the low-quality test, so a low-quality node still gives its
        // lights though it adds no shadow casters.
        node->appendRenderLights(lights);
        if (node->isLowQuality())
            continue;
        for (const RenderObject* record : node->getObjects())
            append(shadowCasters, record->getPassList(kPassShadowDepth));
        if (const auto* batches = batchesOf(node, true))
            for (const auto& batch : *batches)
                append(shadowCasters, batch->getRecord().getPassList(kPassShadowDepth));
    }
    sortRenderEntries(shadowCasters);
}

void VisibleSet::addAllPasses(const RenderObject& record)
{
    // Passes 0-5 into the queue's lists and 7 into the glow list; most of a
    // record's lists are empty.
    const PassLists& lists = record.getPassLists();
    // Lists past the glow pass are ignored and a short set is not overrun: 3 lists give passes 0
    // to 2, 10 lists give 0 to 7.
    const size_t count = std::min(lists.size(), size_t(kPassGlow) + 1);
    for (size_t pass = 0; pass < count; ++pass) {
        const RenderEntryList& from = lists[pass];
        if (from.empty() || pass == size_t(kPassShadowDepth))
            continue;
        append(pass == size_t(kPassGlow) ? glowList : *queue.getListOfPass(int(pass)), from);
    }
}

void VisibleSet::buildFrameLists(const CameraView* camera, const Vector3& p, ContextRender* context, bool build)
{
    Render::setFrustumFromCamera(camera);
    queue.clear();
    glowList.clear();
    // For a record drawn at a reduced level: only that level's opaque entries are queued, and a
    // level without lists adds nothing.
    auto lodPassZero = [this](const RenderObject& record, int lod) {
        const auto& lods = record.getLodPassLists();
        if (size_t(lod) < lods.size() && lods[size_t(lod)].size() > size_t(kPassOpaque))
            append(queue.getOpaque(), lods[size_t(lod)][kPassOpaque]);
    };
    for (NodeSceneRender* node : nodes) {
        // The shadow caster entries outlive the frame but their instance data does not, so it is
        // refreshed here. No frustum test is made, since a caster out of view can still throw a
        // shadow into it.
        if (const auto* shadowBatches = batchesOf(node, true))
            for (const auto& batch : *shadowBatches)
                if (batch->getRecord().isVisible())
                    batch->update(context, build);
        // Low-quality objects skip the mask, frustum and LOD tests and queue opaque entries only.
        if (node->isLowQuality()) {
            for (RenderObject* record : node->getLowObjects()) {
                if (!record->isVisible())
                    continue;
                record->setDistance(vec3Length(p - translationOf(*record)));
                append(queue.getOpaque(), record->getPassList(kPassOpaque));
            }
            continue;
        }
        const uint32_t mask = node->getRenderModeMask();
        if (const auto* batches = batchesOf(node, false)) {
            for (const auto& batch : *batches) {
                RenderObject& record = batch->getRecord();
                if (!record.isVisible() || !inMask(record, mask))
                    continue;
                const float d2 = vec3LengthSq(p - translationOf(record));
                // Both sides are squared, so a limit of 2500 means 50 units.
                if (d2 <= fullDetailDistance) {
                    bool empty = true;
                    batch->updateCulled(context, build, empty);
                    // The frustum test must follow the update, which moves the record's sphere
                    // around the members just written.
                    if (!empty && inFrustum(record))
                        addAllPasses(record);
                    continue;
                }
                int lod = -1;
                bool allEmpty = true;
                if (batch->updateWithLod(context, p, lod, allEmpty, build) && inFrustum(record) && !allEmpty) {
                    // Measured again because the update may have moved the batch centre since d2
                    // was taken.
                    record.setDistance(vec3Length(p - translationOf(record)));
                    if (lod != -1)
                        lodPassZero(record, lod);
                    else
                        addAllPasses(record);
                }
            }
        }
        for (RenderObject* record : node->getObjects()) {
            if (!record->isVisible() || !inFrustum(*record) || !inMask(*record, mask))
                continue;
            const float d2 = vec3LengthSq(p - translationOf(*record));
            if (d2 <= fullDetailDistance) {
                addAllPasses(*record);
                continue;
            }
            int lod = -1;
            bool empty = false;
            record->selectLod(d2, lod, empty);
            if (empty)
                continue;
            // selectLod works on the squared distance, so the root waits until the record is known
            // to be drawn; 400 gives 20.
            record->setDistance(std::sqrt(d2));
            if (lod != -1)
                lodPassZero(*record, lod);
            else
                addAllPasses(*record);
        }
    }
    queue.sort();
    sortRenderEntries(glowList, sortRoom_);
}

void VisibleSet::snapLods(const CameraView* camera, const Vector3& p, ContextRender* context)
{
    Render::setFrustumFromCamera(camera);
    for (NodeSceneRender* node : nodes) {
        if (node->isLowQuality()) {
            for (RenderObject* record : node->getLowObjects())
                if (record->isVisible())
                    record->setDistance(vec3Length(p - translationOf(*record)));
            continue;
        }
        const uint32_t mask = node->getRenderModeMask();
        if (const auto* batches = batchesOf(node, false)) {
            for (const auto& batch : *batches) {
                RenderObject& record = batch->getRecord();
                if (!record.isVisible() || !inMask(record, mask))
                    continue;
                int lod = -1;
                bool allEmpty = true;
                // Unlike the frame lists, this selects a level at any distance, with no
                // full-detail radius. A batch with no member in view also reports allEmpty.
                batch->updateWithLod(context, p, lod, allEmpty, false);
                if (record.getLodCount() > 0)
                    record.setLodShown(!allEmpty);
            }
        }
        for (RenderObject* record : node->getObjects()) {
            // A record outside the frustum keeps the LOD state it had.
            if (!record->isVisible() || !inFrustum(*record) || !inMask(*record, mask))
                continue;
            int lod = -1;
            bool empty = false;
            record->selectLod(vec3LengthSq(p - translationOf(*record)), lod, empty);
            if (record->getLodCount() > 0)
                record->setLodShown(!empty);
        }
    }
}
