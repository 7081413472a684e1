#pragma once
// Anything that drives something once per step: actor controllers, camera
// controllers and the debug controller. The physics manager hands it the
// contact begin and end events of the object it is registered for. Owned by
// whoever created it (the bot registry, the camera manager, the world);
// main thread only.

#include "platform/math/Math3D.h"

class WorldObject;

// One contact as the physics world reports it, in world space.
struct ContactPoint {
    Vector3 positionOnA;  // on the registered object's body
    Vector3 positionOnB;  // on the other body
    Vector3 normalOnB;    // contact normal, pointing from B towards A
    float distance = 0;   // negative while the bodies penetrate
};

class InterfaceController {
public:
    virtual ~InterfaceController() = default;

    virtual void setActive(bool on) { enabled = on; }
    virtual void disable() { enabled = false; }
    virtual void reset() {}
    virtual void update(float dt) = 0; // dt in seconds
    virtual void onCollisionEnter(const ContactPoint& /*point*/, WorldObject* /*other*/) {}
    virtual void onCollisionExit(const ContactPoint& /*point*/, WorldObject* /*other*/) {}

    bool isEnabled() const { return enabled; }

    bool enabled = true;
};
