#pragma once
// A rock that spins slowly (at most 30 degrees a second) about an axis of
// its own, both drawn from the shared generator when it is made. Updated by
// its section (the level must say staticObject="0"). Owned by its section.
// Main thread only.

#include "gameplay/objects/WorldObject.h"

class Asteroid : public WorldObject {
public:
    static constexpr float kMaxDegreesPerSecond = 30.0f;

    Asteroid();

    void update(float dt) override;

    const Vector3& getAxis() const { return axis_; }
    float getAngularSpeed() const { return angularSpeed_; } // radians per second

private:
    Vector3 axis_;
    float angularSpeed_;
};
