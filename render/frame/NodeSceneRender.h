#pragma once
// The render node of one map section: it takes in the render records of the
// section's objects and low-detail objects, keeps them pending until their
// resources are ready and their passes built, then holds them placed, and
// keeps the section's render-mode mask and low-quality flag. The renderer
// reads the placed records' pass lists in place every frame; it never gets
// copies. The game's nodes are NodeSceneRenderNimbrel, which also batches
// the placed objects and chooses the passes.
//
// Made once per section by the renderer, which owns it; it never owns the
// records, and reads the section's lights and box through the section, so
// it is not asked for them once the section is gone. Main thread only.

#include "platform/math/Math3D.h"
#include "render/frame/InterfaceRenderSection.h"

#include <cstdint>
#include <vector>

class ContextRender;
class RenderObject;

class NodeSceneRender {
public:
    static constexpr uint32_t kInitialRenderModeMask = 6;
    static constexpr uint32_t kRenderModeWoken = 1; // set when the section wakes

    // The section's records (in its name order) become pending; the node
    // starts in low quality.
    explicit NodeSceneRender(const InterfaceRenderSection& section);
    virtual ~NodeSceneRender();
    NodeSceneRender(const NodeSceneRender&) = delete;
    NodeSceneRender& operator=(const NodeSceneRender&) = delete;

    // One upload step: places the pending records that are ready and whose
    // passes build; once both pending lists have drained, forms the batches
    // and builds their passes. Answers how many records still wait (0 once
    // the node is finished).
    virtual int processPending(ContextRender* context);
    // Appends the record to the pending objects (or, with `lowDetail`, to
    // the pending low-detail objects) unless the node already holds it;
    // marks the node changed.
    virtual void addRenderObject(RenderObject* record, bool lowDetail);
    // Takes the record out of whichever list holds it (pending ones too),
    // with its pass lists and its built flag; marks the node changed. A
    // record the node does not hold is left alone.
    virtual void removeRenderObject(RenderObject* record);
    // The passes of a section object and of a low-detail object; false
    // while some effect is not ready.
    virtual bool buildObjectPasses(RenderObject* record, ContextRender* context) = 0;
    virtual bool buildLowPasses(RenderObject* record, ContextRender* context) = 0;
    // Forms batches from the placed objects, once the pending lists drain.
    virtual void rebuildBatches(ContextRender* context) = 0;
    // Builds the passes of the batch records still waiting; how many still wait.
    virtual int processBatches(ContextRender* context) = 0;

    // True when the record is pending or placed here.
    virtual bool holds(const RenderObject* record) const;

    // The sphere around the section's box at unit scale: centred in the box,
    // reaching its minimum corner.
    void computeSphere();
    const Vector4& getSphere() const { return sphere_; } // centre x, y, z and radius

    const InterfaceRenderSection::LightMap& getLights() const { return section_.getLights(); }
    void appendRenderLights(std::vector<RenderLight*>& out) const { section_.appendRenderLights(out); }
    const Vector3& getBoundsMin() const { return section_.getBoundsMin(); }
    const Vector3& getBoundsMax() const { return section_.getBoundsMax(); }

    void setLowQuality(bool on)
    {
        lowQuality_ = on;
        changed_ = true;
    }
    bool isLowQuality() const { return lowQuality_; }
    uint32_t getRenderModeMask() const { return renderModeMask_; }
    void setRenderModeMask(uint32_t mask) { renderModeMask_ = mask; }
    bool isChanged() const { return changed_; }
    void setChanged(bool on) { changed_ = on; }
    // Everything of the node, batches included, is placed.
    bool isFinished() const { return finished_; }

    const std::vector<RenderObject*>& getPendingObjects() const { return pendingObjects_; }
    const std::vector<RenderObject*>& getPendingLowObjects() const { return pendingLowObjects_; }
    const std::vector<RenderObject*>& getObjects() const { return objects_; }
    const std::vector<RenderObject*>& getLowObjects() const { return lowObjects_; }

protected:
    // Places the ready pending records whose passes build, in order.
    void placeReady(std::vector<RenderObject*>& pending, std::vector<RenderObject*>& placed, ContextRender* context,
                    bool lowDetail);
    // Takes the record out of the object lists, placed or pending.
    bool eraseFromLists(const RenderObject* record);
    size_t pendingCount() const { return pendingObjects_.size() + pendingLowObjects_.size(); }

    const InterfaceRenderSection& section_;
    std::vector<RenderObject*> pendingObjects_;
    std::vector<RenderObject*> pendingLowObjects_;
    std::vector<RenderObject*> objects_;    // placed object records (not taken into a batch)
    std::vector<RenderObject*> lowObjects_; // placed low-detail records
    Vector4 sphere_;
    uint32_t renderModeMask_ = kInitialRenderModeMask; // drawn: records whose lodType shares a bit
    bool changed_ = false;
    bool finished_ = false;
    bool lowQuality_ = true; // drawn from the low-detail objects alone while set
};

// Erases the first occurrence; true when there was one.
bool eraseFirstRecord(std::vector<RenderObject*>& list, const RenderObject* record);
