#pragma once
// The base of every particle emitter kind: the object it is attached to and
// whether it is updated each step. Live emitters are owned by
// ParticleManager; objects hold them by id and give them back through it.
// Main thread only.

#include "platform/math/Math3D.h"

#include <memory>

class InterfaceWorldObject;
class InterfaceParticleType;

class InterfaceParticleEmitter {
public:
    virtual ~InterfaceParticleEmitter() { owner = nullptr; }

    virtual void update(float dt) = 0;                                   // dt in seconds
    virtual std::unique_ptr<InterfaceParticleEmitter> clone() const = 0; // inactive, without a pool block
    virtual void setNumParticles(unsigned n) = 0;
    virtual unsigned allocateParticles(unsigned n) = 0; // the granted count
    virtual void computeNumParticles() = 0;
    virtual void releaseParticles() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void setActive(bool on) { active = on; }
    virtual bool isActive() const { return active; }
    virtual bool reservedQuery() const { return false; }
    virtual void setPosition(const Vector3& p) = 0;
    virtual Vector3 getPosition() const = 0;
    virtual void setDirection(const Vector3& d) = 0;
    virtual void setParticleType(InterfaceParticleType* type, bool reallocate) = 0;

    InterfaceWorldObject* owner = nullptr; // the object it is attached to, not owned
    bool active = false;
};
