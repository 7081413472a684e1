#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsOwner.h"
#include "platform/math/Math3D.h"

class BasicShapeAttributes;
class KinematicObject;
class PhysicObject;
class PhysicsDebugger;
class RigidObject;
template <typename T> class btAlignedObjectArray;
class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btGhostPairCallback;
class btPersistentManifold;
class btSequentialImpulseConstraintSolver;

// Values of configuration section "physics" that the bodies use.
struct PhysicsSettings {
    float gravity = -9.8f;         // "gravity", m/s^2 along Y (negative: down)
    float stepHeight = 0.35f;      // "stepHeight", metres a walker climbs
    float maxSlopeDegrees = 45.0f; // "maxSlope", degrees a walker climbs
};

// Reads "physics" "gravity", "stepHeight" and "maxSlope" from the
// configuration store; keys that are missing keep their value in `out`.
void readPhysicsSettings(PhysicsSettings& out);

enum class ContactEventKind : int32_t { Begin = 0, End = 1 };

// The one physics world of the game over Bullet: a discrete dynamics world
// stepped once per game step, the shape cache, the additions and removals
// deferred to the next step, contact begin and end events for registered
// owners delivered after each step, and ray tests. Nothing moves and no
// pending request applies until enable(). Process-wide (getInstance);
// main thread only, the contact hooks run inside the world's step.
class PhysicsManager {
public:
    static PhysicsManager& getInstance();
    PhysicsManager();
    ~PhysicsManager();
    PhysicsManager(const PhysicsManager&) = delete;
    PhysicsManager& operator=(const PhysicsManager&) = delete;

    // Builds the world (reads the settings from the configuration).
    void init();
    // Empties everything and builds a fresh world, switched off: a new run
    // of the game, and tests.
    void reset();
    void enable() { enabled_ = true; }
    bool isEnabled() const { return enabled_; }
    // One step of dt seconds (1/60 in the game): pending removals, pending
    // additions, the world step, then the begin and end events.
    void update(float dt);

    // Shape cache key of a description; `name` is used by compounds only.
    static std::string getShapeKey(std::string_view name, const BasicShapeAttributes& description);
    // The shared shape for a description. The manager takes the description:
    // it keeps it while the shape may refer to it, and drops it on a cache
    // hit. The caller applies the description's scale. Never null.
    btCollisionShape* createShape(std::string_view name, std::unique_ptr<BasicShapeAttributes> description);

    // A new body whose contacts and rays name `user`; the caller hands it to
    // whoever keeps it (a section keeps the slippery bodies). Null when the
    // description can make no body (a mesh without triangles), with a
    // logged message naming `name`.
    std::unique_ptr<RigidObject> createRigidBody(std::string_view name, InterfacePhysicsOwner* user,
                                                 const Vector3& position,
                                                 std::unique_ptr<BasicShapeAttributes> description, float mass,
                                                 int32_t group, int32_t mask, bool response, bool addNow);
    // New bodies handed to `owner` (setPhysicObject), which their contacts
    // name; the result is the owner's body, for the caller's set-up. Null
    // when no body can be made (as above) or there is no owner to take it.
    RigidObject* createRigidObject(std::string_view name, InterfacePhysicsOwner* owner, const Vector3& position,
                                   std::unique_ptr<BasicShapeAttributes> description, float mass, int32_t group,
                                   int32_t mask, bool response, bool addNow);
    KinematicObject* createKinematicObject(InterfacePhysicsOwner* owner, const Vector3& position,
                                           const Quaternion& rotation,
                                           std::unique_ptr<BasicShapeAttributes> description, int32_t group,
                                           int32_t mask, bool addNow);
    // A clone of the body, added to the world at once, for the caller, who
    // also sets its user object. Null for null.
    std::unique_ptr<PhysicObject> addObject(const PhysicObject* object);
    void queueAddition(PhysicObject* object);
    // Adds a body to the world at once and lists it (the add-now path of
    // the constructors).
    void addToWorldNow(PhysicObject* object);
    // Queues taking the body out of the world at the next update; its
    // holder keeps it. Queued twice: false.
    bool removeObject(PhysicObject* object);
    // Takes the body back: it leaves the world at the next update and is
    // deleted then; it stops naming its owner at once. Handed twice: false.
    bool removeObject(std::unique_ptr<PhysicObject> object);

    // Contact events of `object`'s bodies with bodies whose group shares a
    // bit with `mask`. A second registration keeps the first handler and
    // widens the mask.
    void registerCollisionCallback(InterfacePhysicsOwner* object, InterfaceCollisionHandler* handler, uint32_t mask);
    // Drops the registration of `object` and every pending event that names
    // it. Owners call it when they are destroyed.
    void unregisterCollisionCallback(InterfacePhysicsOwner* object);

    // Nearest hit from the object's position to target, of a non-ethereal
    // body the object collides with, other than the object itself. Outputs
    // are untouched when nothing counts.
    InterfacePhysicsOwner* rayCastFromObject(InterfacePhysicsOwner* object, const Vector3& target, Vector3& hitPoint,
                                             Vector3& hitNormal);
    // Nearest hit between two points of a body whose group shares a bit with
    // mask (-1: every group), other than the bodies of `ignore`.
    InterfacePhysicsOwner* rayCast(const Vector3& from, const Vector3& to, int32_t mask, Vector3& hitPoint,
                                   Vector3& hitNormal, const InterfacePhysicsOwner* ignore = nullptr);

    // Frees the world, the shapes and the descriptions; runs the pending
    // removals first. Bodies still owned by their owners stay alive, out of
    // any world. Only init() or reset() may follow.
    void clear();

    // Library hooks, installed as the global contact-started and
    // contact-ended callbacks.
    static void contactStartedHook(btPersistentManifold* const& manifold);
    static void contactEndedHook(btPersistentManifold* const& manifold);
    // Queues the event of `body` touching `other`; bodyIsFirst says whether
    // `body` is the manifold's body 0 (for the contact point's sides).
    void queueContactEvent(const PhysicObject& body, const PhysicObject& other, const btPersistentManifold& manifold,
                           bool bodyIsFirst, ContactEventKind kind);

    const PhysicsSettings& settings() const { return settings_; }
    void setSettings(const PhysicsSettings& settings) { settings_ = settings; }
    btDiscreteDynamicsWorld* getWorld() const { return world_.get(); }
    size_t objectCount() const { return objects_.size(); }
    bool isListed(const PhysicObject* object) const;
    size_t cachedShapeCount() const { return shapes_.size(); }
    size_t pendingAdditionCount() const { return pendingAdditions_.size(); }
    size_t pendingRemovalCount() const { return pendingRemovals_.size(); }

    // Called by a body's constructor and destructor; a destroyed body leaves
    // the world (when fromWorld), the object list and every pending list.
    static void onObjectCreated(PhysicObject* object);
    static void onObjectDestroyed(PhysicObject* object, bool fromWorld);

    static constexpr float kFixedStep = 1.0f / 60.0f;        // seconds
    static constexpr float kAllowedCcdPenetration = 0.0001f; // metres

private:
    struct CollisionCallback {
        ContactPoint point;
        InterfacePhysicsOwner* other = nullptr;
        InterfaceCollisionHandler* handler = nullptr;
        uint32_t mask = 0;
        bool pendingBegin = false;
        bool pendingEnd = false;
    };
    struct PendingRemoval {
        PhysicObject* object;
        std::unique_ptr<PhysicObject> owned; // set when the body was handed back
    };

    btCollisionShape* buildShape(std::string_view name, const BasicShapeAttributes& description);
    btCollisionShape* emptyShape();
    void listObject(PhysicObject* object);
    void unlistObject(PhysicObject* object);
    void cancelAdditionsOf(const PhysicObject* object);
    void runRemovals();
    void deliverEvents(std::vector<CollisionCallback*>& pending, ContactEventKind kind);
    void forget(PhysicObject* object, bool fromWorld);
    static void onContact(btPersistentManifold* manifold, ContactEventKind kind);
    // Whether the manifold is one of the walker's private contacts (its
    // controller's own pair cache) rather than one of the world's.
    bool isWalkerOwnManifold(const PhysicObject& body, const PhysicObject& other, const btPersistentManifold& manifold);

    std::unique_ptr<PhysicsDebugger> debugDrawer_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btGhostPairCallback> ghostPairCallback_;

    std::vector<PhysicObject*> objects_;                 // not owned
    std::unordered_set<const PhysicObject*> liveBodies_; // every body that exists
    std::vector<PhysicObject*> pendingAdditions_;
    std::vector<PendingRemoval> pendingRemovals_;
    std::vector<PendingRemoval> removing_; // the batch being applied
    std::unordered_map<std::string, std::unique_ptr<btCollisionShape>> shapes_;
    // Child shapes of compounds: never shared, since scaling a compound
    // scales its children in place.
    std::vector<std::unique_ptr<btCollisionShape>> compoundChildren_;
    std::vector<std::unique_ptr<BasicShapeAttributes>> descriptions_;

    // Node-based: the pointers in the pending lists stay valid.
    std::unordered_map<InterfacePhysicsOwner*, CollisionCallback> callbacks_;
    std::vector<CollisionCallback*> pendingBegin_;
    std::vector<CollisionCallback*> pendingEnd_;
    std::vector<CollisionCallback*> delivering_;
    std::unique_ptr<btAlignedObjectArray<btPersistentManifold*>> manifoldScratch_;

    PhysicsSettings settings_;
    bool enabled_ = false;

    static PhysicsManager* s_instance;
};
