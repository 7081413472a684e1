#pragma once
// The scriptable base of everything in a level that scripts can address:
// world objects, trigger volumes, interest points, lights and the render
// camera. It keeps the registry id, the driving controller, the particle
// emitters attached to it and the enabled flag. Owned by the section,
// registry or object that created it; scripts hold it through checked
// handles. Main thread only.

#include "engine/util/ScriptHandle.h"
#include "platform/math/Math3D.h"

#include <cstdint>
#include <map>
#include <string>

class Controller;
class InterfaceParticleEmitter;
class Value;

class InterfaceWorldObject : public ScriptHandled<InterfaceWorldObject> {
public:
    InterfaceWorldObject() = default;
    // Gives every attached emitter back to the particle registry.
    virtual ~InterfaceWorldObject();
    InterfaceWorldObject(const InterfaceWorldObject&) = delete;
    InterfaceWorldObject& operator=(const InterfaceWorldObject&) = delete;

    virtual const char* getWorldObjectType() const { return nullptr; }
    virtual int getEntityType() { return 0; }
    virtual InterfaceWorldObject* getFather() { return nullptr; }
    virtual InterfaceWorldObject* getTarget() { return nullptr; }
    // The world position; (0, 0, 0) for things without one.
    virtual Vector3 getPosition() const { return Vector3(); }
    virtual void setPosition(const Vector3& /*p*/) { }
    // The rotation; the identity for things without one.
    virtual Quaternion getRotation() const { return Quaternion(); }
    virtual void setRotation(const Quaternion& /*q*/) { }
    virtual void move(const Vector3& /*delta*/) { }
    virtual void activate() { }
    virtual bool canActivate() const { return false; }
    virtual void init() { }
    // A script hook for the class's own notion of being destroyed; it never
    // deletes the object.
    virtual void destroy() { }
    virtual void setData(Value* /*value*/) { }
    virtual bool isEnable() const { return enabled; }
    virtual void setEnable(bool on) { enabled = on; }

    // A clone of the named emitter template attached under a new id from one
    // process-wide counter (from 1, never reused); 0 when there is no such
    // template, and nothing is attached.
    uint32_t newParticleEmitter(const std::string& name, unsigned count, bool takeBlock);
    InterfaceParticleEmitter* getParticleEmitter(uint32_t id) const;
    // Stops emitting; the emitter stays attached.
    void stopParticleEmitter(uint32_t id);
    // Deletes the emitter and detaches the id.
    void removeParticleEmitter(uint32_t id);

    int getId() const { return id; }
    Controller* getController() const { return controller; }
    void setController(Controller* c) { controller = c; }

    int id = 0;                       // registry id given by EntityRegistry, 0 when not registered
    Controller* controller = nullptr; // not owned; set when a bot is spawned on this object
    std::map<uint32_t, InterfaceParticleEmitter*> emitters; // the particle registry owns them
    bool enabled = true;

protected:
    // Gives every attached emitter back to the particle registry, once.
    void releaseEmitters();
};

// The text up to and including the last '_'; empty when there is none.
std::string namePrefix(const std::string& name);
