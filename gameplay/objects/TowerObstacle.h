#pragma once
// An obstacle inside the tower that breaks when the girl rises into it; its
// pieces are its parts. Owned by its section. Main thread only.
//
// Still to come: breaking, the smoke and the shake; this keeps its names.

#include "gameplay/objects/PartOwner.h"
#include "gameplay/objects/WorldObject.h"

#include <string>

class TowerObstacle : public WorldObject, public PartOwner {
public:
    TowerObstacle(const std::string& prefixedName, const std::string& sound)
        : WorldObject("towerObstacle"), fullName_(prefixedName), obstacleSound_(sound)
    {
    }
    const std::string& getFullName() const { return fullName_; }
    const std::string& getObstacleSound() const { return obstacleSound_; }

private:
    std::string fullName_;
    std::string obstacleSound_;
};
