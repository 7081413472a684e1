#pragma once
// The base of every game object: one transform (Entity) joined with an
// optional physics body, render record, skeletal instance, 3D sound and the
// particle emitters of its base, stepped together once per game step.
// Registers with EntityRegistry (kind 1) for its life. Owned by its section,
// by PrototypeManager, by AIManager or by the object that made it; scripts
// hold it through checked handles. Main thread only.

#include "engine/physics/PhysicsOwner.h"
#include "engine/sound/ChannelHandle.h"
#include "gameplay/objects/Entity.h"
#include "gameplay/objects/EntityRegistry.h"
#include "gameplay/objects/InterfaceWorldObject.h"
#include "engine/util/MathHelpers.h"
#include "render/frame/RenderActor.h"

#include <memory>
#include <string>

class InstanceSkeletalAnimation;
class PhysicObject;
class RenderObject;

class WorldObject : public InterfaceWorldObject, public InterfacePhysicsOwner, public RenderActor {
public:
    static constexpr int kEntityKind = EntityRegistry::kKindWorldObject;
    static constexpr int kNoNumber = -100; // number of an object no level file numbered
    static constexpr const char* kNoName = "ERROR";
    static constexpr const char* kSoundFolder = ".\\data\\sounds\\";
    static constexpr const char* kCloneCycle = "idle"; // what a clone's skeleton plays

    WorldObject(); // type "INVALID"
    explicit WorldObject(const std::string& type);
    ~WorldObject() override;

    // ---- InterfaceWorldObject ----
    const char* getWorldObjectType() const override { return "WorldObject"; }
    int getEntityType() override { return 1; }
    // The body's position while physics is on (without the centre offset);
    // otherwise the entity's (with it).
    Vector3 getPosition() const override;
    void setPosition(const Vector3& p) override;
    Quaternion getRotation() const override { return entity->rotation; }
    void setRotation(const Quaternion& q) override;
    void move(const Vector3& delta) override;
    void init() override;

    // ---- own slots ----
    virtual void update(float dt);                // dt in seconds
    virtual std::unique_ptr<WorldObject> clone(); // a new object
    virtual const Box* getBoundingBox();          // the render record's mesh box, or null
    virtual void reset() { }
    virtual void setSoundName(const std::string& s) { soundName = s; }
    virtual void setPhysicsEnable(bool on);

    // ---- transform helpers ----
    void setCenterOffset(const Vector3& o);
    const Vector3& getCenterOffset() const { return centerOffset; }
    void setMatrix(const Matrix& m);
    void rotate(float yaw, float pitch, float roll); // radians
    void setRotationOffset(const Quaternion& q) { rotationOffset = q; }
    const Quaternion& getRotationOffset() const { return rotationOffset; }
    void addMoveDelta(const Vector3& d) { moveDelta += d; }
    const Vector3& getMoveDelta() const { return moveDelta; }

    // ---- parts ----
    // Takes the record; the previous one leaves the renderer and is deleted.
    void setRenderInstance(std::unique_ptr<RenderObject> record);
    RenderObject* getRenderInstance() const override { return renderObject.get(); }
    // Takes the instance; it also becomes the render record's skinning.
    void setAnimationInstance(std::unique_ptr<InstanceSkeletalAnimation> instance);
    InstanceSkeletalAnimation* getAnimationInstance() const { return animation.get(); }
    Entity* getEntity() const { return entity.get(); }
    // The render record's shown flag; false without a record.
    void setVisible(bool on);
    bool isVisible() const;

    // ---- InterfacePhysicsOwner ----
    // Takes the body (handed back through PhysicsManager::removeObject, as
    // is a body it replaces) and names this object as its user object. The
    // physics manager calls it when it builds the object's body.
    void setPhysicObject(std::unique_ptr<PhysicObject> b) override;
    PhysicObject* getPhysicObject() const override { return body.get(); }
    Vector3 getPhysicsPosition() const override { return getPosition(); }
    // A walker's body built from its mesh is centred half the mesh's height up.
    void setPhysicsCenterOffset(const Vector3& offset) override { setCenterOffset(offset); }

    // ---- plain fields ----
    const std::string& getName() const { return name; }
    void setName(const std::string& n) { name = n; }
    const std::string& getType() const { return type; }
    const std::string& getSoundName() const { return soundName; }
    ChannelHandle getSound() const { return sound; }
    bool isPhysicsEnabled() const { return physicsEnabled; }
    bool isStatic() const { return staticObject; }
    void setStatic(bool s) { staticObject = s; }
    bool isDestroyed() const { return destroyed; }

    int number = kNoNumber;
    std::string type;
    std::string soundName = kNoName;
    bool staticObject = true; // static objects are not updated each step
    bool listed = false;      // set by the section that lists it
    bool physicsEnabled = true;
    std::string name;

protected:
    // Clone steps shared with subclasses that clone themselves: position,
    // rotation, centre offset, a copy of the render record, a copy of the
    // body added to the physics world at once, and a fresh skeletal instance
    // playing the clone cycle.
    void cloneInto(WorldObject& copy) const;
    // The release steps of the destructor; they run at most once.
    void releaseParts();

    std::unique_ptr<Entity> entity;
    std::unique_ptr<PhysicObject> body; // handed back through PhysicsManager::removeObject
    std::unique_ptr<RenderObject> renderObject;
    std::unique_ptr<InstanceSkeletalAnimation> animation;
    Vector3 centerOffset;      // visible pivot minus body centre
    Vector3 moveDelta;         // gathered during one step, applied by update
    ChannelHandle sound;       // the 3D sound; SoundManager owns the channel
    bool destroyed = false;    // only guards the release steps against re-entry
    Quaternion rotationOffset; // applied to the body's orientation only
    Box boundingBox;           // what getBoundingBox last read from the mesh
};

// The object that contacts with the slippery bodies built from level
// collision sets name (their sections keep the bodies). Created on first use; the world deletes it when it
// goes, and it goes with the process-wide services when it still exists.
WorldObject* getDefaultWorldObject();
void deleteDefaultWorldObject();

// Where the default object lives: a process-wide service of its own.
class DefaultWorldObject {
public:
    std::unique_ptr<WorldObject> object;
};
