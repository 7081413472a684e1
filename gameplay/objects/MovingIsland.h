#pragma once
// An island that a cinematic moves, carrying the section's objects it
// names as children. Owned by its section. Main thread only.
//
// Still to come: carrying; this keeps the children's bare names.

#include "gameplay/objects/WorldObject.h"

#include <string>
#include <vector>

class MovingIsland : public WorldObject {
public:
    explicit MovingIsland(const std::vector<std::string>& childs) : WorldObject("movingIsland"), childs_(childs) { }
    const std::vector<std::string>& getChilds() const { return childs_; }

private:
    std::vector<std::string> childs_;
};
