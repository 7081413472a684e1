#pragma once
// A spot the game points the player to with two guide emitters. Owned by
// the world; main thread only.
//
// Still to come: the guide emitters.

#include "gameplay/objects/InterfaceWorldObject.h"
#include "platform/math/Math3D.h"

class InterestPoint : public InterfaceWorldObject {
public:
    explicit InterestPoint(const Vector3& position) : position_(position) {}
    // The spot (the base's getPosition stays the null position).
    const Vector3& getSpot() const { return position_; }

private:
    Vector3 position_;
};
