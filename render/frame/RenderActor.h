#pragma once
// What the renderer follows of the girl and the golem: the render record
// that goes into their queues and the edge pass, and where they stand (the
// player shadow camera aims at the girl; the shaders get both positions).
// The world objects themselves, which outlive their place in the renderer.
// Main thread only.

#include "platform/math/Math3D.h"

class RenderObject;

class RenderActor {
public:
    virtual ~RenderActor() = default;
    virtual RenderObject* getRenderInstance() const = 0;
    virtual Vector3 getPosition() const = 0;
};
