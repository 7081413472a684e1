#pragma once
// One ambient emitter of a level section as the level file describes it:
// the emitter template to clone, its kind ("vegetation", "clouds",
// "firefly", "butterfly" or a flock type containing "pajaros"), where it
// stands and how big it is. The object factory fills one per "emitter"
// object; the section keeps copies until it makes its emitters. A value.

#include "platform/math/Math3D.h"

#include <string>

struct EmitterInfo {
    float radius = 0.0f; // world units
    float scale = 0.0f;
    int numParticles = 0;
    int imageId = -1; // first atlas image of the vegetation, -1: the type's default
    int lastImageId = -1;
    Vector3 position; // world space (the section offset already added)
    Vector3 direction;
    std::string emitter; // the emitter template's name
    std::string type;
};
