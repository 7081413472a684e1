#pragma once
// What the objects made of other level objects share: the list of their
// parts, the level objects that named them as owner before them in the
// same file, in file order. The parts belong to their section; the owner
// holds them through checked handles, so a part destroyed meanwhile drops
// out of the list instead of being touched. Main thread only.

#include "engine/util/ScriptHandle.h"

#include <vector>

class WorldObject;

class PartOwner {
public:
    virtual ~PartOwner() = default;
    virtual void setParts(const std::vector<WorldObject*>& parts);
    // The parts still alive, in order (the destroyed ones are dropped).
    std::vector<WorldObject*> getParts() const;

private:
    mutable std::vector<ScriptHandle> parts_;
};
