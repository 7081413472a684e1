#pragma once
// The game's section render node: the passes its objects are drawn in, and
// static batching. Once the pending records have drained it forms batches of
// the placed objects that draw alike: `batches` (with their LOD meshes)
// stand for their members in every pass, `shadowBatches` (without) carry
// only the shadow depth pass; the members leave `objects`. Records added
// later join a matching batch of both lists or are placed on their own,
// never both. Owns its batches and, through them, the batch records.
// Main thread only.

#include "render/frame/NodeSceneRender.h"
#include "render/frame/StaticBatch.h"

#include <memory>
#include <vector>

class Shader;

class NodeSceneRenderNimbrel : public NodeSceneRender {
public:
    using BatchList = std::vector<std::unique_ptr<StaticBatch>>;

    explicit NodeSceneRenderNimbrel(const InterfaceRenderSection& section);
    ~NodeSceneRenderNimbrel() override;

    // An object record first tries to join a batch of `batches` and then
    // one of `shadowBatches`; unless both take it, it leaves the batch it
    // joined and waits to be placed on its own.
    void addRenderObject(RenderObject* record, bool lowDetail) override;
    // Takes the record out of the batches that hold it (a batch left empty
    // is dissolved with its record) or out of the object lists.
    void removeRenderObject(RenderObject* record) override;
    bool buildObjectPasses(RenderObject* record, ContextRender* context) override;
    // Pass 0 alone.
    bool buildLowPasses(RenderObject* record, ContextRender* context) override;
    void rebuildBatches(ContextRender* context) override;
    int processBatches(ContextRender* context) override;
    bool holds(const RenderObject* record) const override;

    // The passes of a section object or a batch record: the geometry passes
    // with shadows, the transparent ones when it is transparent, shadow
    // depth, every LOD's geometry and the last LOD's transparent passes,
    // and glow, all with the given glow effect. No god-ray pass. Missing
    // effects leave their passes out.
    bool buildPasses(Shader* glowEffect, RenderObject* record, ContextRender* context, Shader* depthEffect);
    // The shadow depth pass alone; true at once for a record that casts no
    // shadow or draws no mesh.
    bool buildBatchDepthPass(RenderObject* record, Shader* depthEffect, ContextRender* context);

    const BatchList& getBatches() const { return batches_; }
    const BatchList& getShadowBatches() const { return shadowBatches_; }
    const std::vector<RenderObject*>& getPendingBatchRecords() const { return pendingBatchRecords_; }
    const std::vector<RenderObject*>& getPendingShadowBatchRecords() const { return pendingShadowBatchRecords_; }

private:
    // The batch of the list that takes the record, or null.
    StaticBatch* join(BatchList& list, RenderObject* record);
    // Removes the record from the batch of the list that holds it; a batch
    // left empty is deleted and its record forgotten. True when one held it.
    bool leaveBatch(BatchList& list, std::vector<RenderObject*>& pendingRecords, RenderObject* record);
    // Builds the waiting batch records' passes; how many still wait.
    int buildWaiting(std::vector<RenderObject*>& waiting, ContextRender* context, bool depthOnly, Shader* glowEffect,
                     Shader* depthEffect);

    BatchList batches_;
    BatchList shadowBatches_;
    std::vector<RenderObject*> pendingBatchRecords_;
    std::vector<RenderObject*> pendingShadowBatchRecords_;
};
