#pragma once
// One piece of a bridge that flies from its level place to its assembled
// place when its bridge section is enabled. Owned by its section. Main
// thread only.
//
// Still to come: the flight; this keeps both placements.

#include "gameplay/objects/CinematicNodeObject.h"

class BridgePart : public CinematicNodeObject {
public:
    // `finalMatrix` already stands in the section (its offset added).
    BridgePart(const Matrix& finalMatrix, const Matrix& startMatrix)
        : CinematicNodeObject("bridgePart", startMatrix), finalMatrix_(finalMatrix)
    {
    }
    const Matrix& getFinalMatrix() const { return finalMatrix_; }

private:
    Matrix finalMatrix_;
};
