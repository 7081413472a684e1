#pragma once
// A level object that its owner's cinematics move (the parts of breakable
// platforms, altars and tower obstacles, and free nodes). It keeps its level
// matrix, so that its owner can put it back. Owned by its section. Main
// thread only.

#include "gameplay/objects/WorldObject.h"

#include <string>

class CinematicNodeObject : public WorldObject {
public:
    CinematicNodeObject(const std::string& type, const Matrix& matrix) : WorldObject(type), levelMatrix_(matrix) { }
    const Matrix& getLevelMatrix() const { return levelMatrix_; }
    // Back to the level pose.
    void restoreLevelPose() { setMatrix(levelMatrix_); }

private:
    Matrix levelMatrix_;
};

// A part back to its level pose (parts that are no cinematic nodes stay).
inline void restoreLevelPose(WorldObject* part)
{
    if (auto* node = dynamic_cast<CinematicNodeObject*>(part))
        node->restoreLevelPose();
}
