#pragma once
// What a game object drives of a light it carries (a wisp and its glow):
// where the light stands and how bright it is. The section lights
// (render/lights) implement it, so gameplay moves and dims them without
// reaching into the renderer's floor. The light's owner is its section;
// whoever holds this keeps a plain, non-owning pointer. Main thread only.

#include "platform/math/Math3D.h"

class CarriedLight {
public:
    virtual ~CarriedLight() = default;

    // Moves the light, and the halo emitters it carries, to `p` (world space).
    virtual void placeLight(const Vector3& p) = 0;
    // The light's intensity from now on (its key walk may change it again).
    virtual void setLightIntensity(float intensity) = 0;
};
