#pragma once

#include "platform/math/Math3D.h"

// One contact as the physics world reports it to collision handlers, copied
// from the first point of the contact manifold, in world space. Controllers
// receive it in their onCollisionEnter / onCollisionExit.
struct ContactPoint {
    Vector3 positionOnA; // on the registered object's body
    Vector3 positionOnB; // on the other body
    Vector3 normalOnB;   // contact normal, pointing from B towards A
    float distance = 0;  // negative while the bodies penetrate
};
