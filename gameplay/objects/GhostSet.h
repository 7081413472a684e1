#pragma once
// The ghosts of a set piece's parts: one copy of each part's render record,
// sharing the part's transform but with a shown flag and an alpha of its
// own, kept in the render node of the section, so that the pieces can fade
// while their own records are hidden. The set owns the copies and takes
// them out of the node when it goes. Main thread only.

#include <memory>
#include <vector>

class NodeSceneRender;
class RenderObject;
class WorldObject;

class GhostSet {
public:
    GhostSet();
    ~GhostSet();
    GhostSet(const GhostSet&) = delete;
    GhostSet& operator=(const GhostSet&) = delete;

    // A hidden copy at alpha 1 of each part's record (parts without one
    // have no ghost), prepared anew by the node; null node: none.
    void make(const std::vector<WorldObject*>& parts, NodeSceneRender* node);
    // Only when hidden: the parts' records hidden, the ghosts shown.
    void show(const std::vector<WorldObject*>& parts);
    // Only when shown: the parts' records shown, the ghosts hidden.
    void hide(const std::vector<WorldObject*>& parts);
    void setAlpha(float alpha);

    bool isShown() const { return shown_; }
    size_t size() const { return ghosts_.size(); }
    const RenderObject* ghost(size_t i) const { return ghosts_[i].get(); }

private:
    std::vector<std::unique_ptr<RenderObject>> ghosts_;
    NodeSceneRender* node_ = nullptr; // the renderer's
    bool shown_ = false;
};
