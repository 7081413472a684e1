#pragma once
// Anything that drives something once per step: actor controllers, camera
// controllers and the debug controller. The physics manager hands it the
// contact begin and end events of the object it is registered for (the
// other object is the world object that owns the other body). Owned by
// whoever created it (the bot registry, the camera manager, the world);
// main thread only.

#include "engine/physics/ContactPoint.h"
#include "engine/physics/PhysicsOwner.h"

class InterfaceController : public InterfaceCollisionHandler {
public:
    ~InterfaceController() override = default;

    virtual void setActive(bool on) { enabled = on; }
    virtual void disable() { enabled = false; }
    virtual void reset() { }
    virtual void update(float dt) = 0; // dt in seconds
    void onCollisionEnter(const ContactPoint& /*point*/, InterfacePhysicsOwner* /*other*/) override { }
    void onCollisionExit(const ContactPoint& /*point*/, InterfacePhysicsOwner* /*other*/) override { }

    bool isEnabled() const { return enabled; }

    bool enabled = true;
};
