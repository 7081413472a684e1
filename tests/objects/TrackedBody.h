#pragma once
// A real rigid body (a small static sphere) that counts its deaths, for the
// world-object tests.

#include "engine/physics/RigidObject.h"
#include "engine/physics/ShapeAttributes.h"

#include <memory>

struct BodyLog {
    int destroyed = 0;
};

inline std::unique_ptr<BasicShapeAttributes> smallSphere()
{
    auto sphere = std::make_unique<SphereShapeAttributes>();
    sphere->radius = 0.5f;
    return sphere;
}

class TrackedBody : public RigidObject {
public:
    explicit TrackedBody(BodyLog* log)
        : RigidObject("tracked", Vector3(0, 0, 0), smallSphere(), 0.0f, 1, -1, true), log_(log)
    {
    }
    ~TrackedBody() override { ++log_->destroyed; }

private:
    BodyLog* log_;
};
