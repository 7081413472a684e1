#pragma once
// What the objects made of other level objects share: the list of their
// parts, the level objects that named them as owner before them in the
// same file, in file order. The parts belong to their section. Main thread
// only.

#include <vector>

class WorldObject;

class PartOwner {
public:
    virtual ~PartOwner() = default;
    virtual void setParts(const std::vector<WorldObject*>& parts) { parts_ = parts; }
    const std::vector<WorldObject*>& getParts() const { return parts_; }

protected:
    std::vector<WorldObject*> parts_; // not owned
};
