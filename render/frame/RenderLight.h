#pragma once
// What the frame reads of a point light to draw its volume: its world
// position, colour, the radius of full intensity, the radius where it ends
// and its intensity. The section lights (render/lights) implement it; the
// visible sets list the lights of their sections by it. Main thread only.

#include "platform/math/Math3D.h"

class RenderLight {
public:
    virtual ~RenderLight() = default;

    virtual Vector3 getPosition() const = 0;
    virtual const Vector3& getColor() const = 0;
    virtual float getRadiusFull() const = 0; // world units
    virtual float getRadiusEnd() const = 0;
    virtual float getIntensity() const = 0;
};
