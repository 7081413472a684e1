#pragma once
// The render node of one map section: it takes in the render records of the
// section's objects and low-detail objects, keeps them pending until the
// renderer prepares them, and holds the section's render-mode mask and
// low-quality flag. Made once per section by the renderer, which owns it;
// it never owns the records. Main thread only.
//
// Still to come: this holds the lists and flags the sections use; the
// preparation of pending records, the passes and static batching grow here.

#include "platform/math/Math3D.h"

#include <cstdint>
#include <vector>

class InterfaceRenderSection;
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

    // Appends the record to the pending objects (or, with `lowDetail`, to
    // the pending low-detail objects) unless the node already holds it;
    // marks the node changed.
    virtual void addRenderObject(RenderObject* record, bool lowDetail);
    // Takes the record out of whichever list holds it; marks the node changed.
    virtual void removeRenderObject(RenderObject* record);

    // The sphere around the section's box at unit scale: centred in the box,
    // reaching its minimum corner.
    void computeSphere();
    const Vector4& getSphere() const { return sphere_; }

    void setLowQuality(bool on) { lowQuality_ = on; changed_ = true; }
    bool isLowQuality() const { return lowQuality_; }
    uint32_t getRenderModeMask() const { return renderModeMask_; }
    void setRenderModeMask(uint32_t mask) { renderModeMask_ = mask; }
    bool isChanged() const { return changed_; }
    void setChanged(bool on) { changed_ = on; }
    bool holds(const RenderObject* record) const;

    const std::vector<RenderObject*>& getPendingObjects() const { return pendingObjects_; }
    const std::vector<RenderObject*>& getPendingLowObjects() const { return pendingLowObjects_; }
    const std::vector<RenderObject*>& getObjects() const { return objects_; }
    const std::vector<RenderObject*>& getLowObjects() const { return lowObjects_; }

protected:
    const InterfaceRenderSection& section_;
    std::vector<RenderObject*> pendingObjects_;
    std::vector<RenderObject*> pendingLowObjects_;
    std::vector<RenderObject*> objects_;    // placed object records
    std::vector<RenderObject*> lowObjects_; // placed low-detail records
    Vector4 sphere_;                        // centre x, y, z and radius
    uint32_t renderModeMask_ = kInitialRenderModeMask; // drawn: records whose lodType shares a bit
    bool changed_ = false;
    bool finished_ = false;
    bool lowQuality_ = true;
};
