#pragma once
// A level object that its owner's cinematics move (the parts of breakable
// platforms, altars and tower obstacles, and free nodes). It keeps its level
// matrix. Owned by its section. Main thread only.
//
// Still to come: its part in the owner's cinematics.

#include "gameplay/objects/WorldObject.h"

#include <string>

class CinematicNodeObject : public WorldObject {
public:
    CinematicNodeObject(const std::string& type, const Matrix& matrix) : WorldObject(type), levelMatrix_(matrix) { }
    const Matrix& getLevelMatrix() const { return levelMatrix_; }

private:
    Matrix levelMatrix_;
};
