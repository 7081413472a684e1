#pragma once
// An emitter kind that takes colour and size gradients from the template
// files: the emitter template reader hands each gradient element's points to
// the template it is filling through this. Main thread only.

#include "particles/ControlPoint.h"

#include <vector>

enum class GradientKind {
    Color,     // colour and opacity over a particle's life
    Size,      // size factor over a particle's life, in the alpha byte
    InitColor, // the spread of the particles' start colours
};

class GradientOwner {
public:
    virtual ~GradientOwner() = default;
    // Replaces the gradient of that kind; a kind without one drops the points.
    virtual void setGradient(GradientKind kind, std::vector<ControlPoint> points) = 0;
};
