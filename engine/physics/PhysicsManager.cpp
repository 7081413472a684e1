/*
 * Runs one Bullet world: it builds and shares collision shapes, tracks bodies that other objects
 * own, and steps the simulation. Removals and later additions are queued, and update carries out
 * the removals, then the additions, then one step, and only then hands the collected contact
 * events to their handlers. Contacts arrive through Bullet's global hooks, which find the manager
 * through s_instance and queue pointers into callbacks_. Bodies report their creation and
 * destruction, so the lists can drop an object before its memory goes.
 */
#include "engine/physics/PhysicsManager.h"

#include "engine/util/ProcessService.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <charconv>

#include "engine/physics/KinematicObject.h"
#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsDebugger.h"
#include "engine/xml/CollisionGroup.h"
#include "engine/physics/RigidObject.h"
#include "engine/physics/ShapeAttributes.h"
#include "platform/core/Log.h"

PhysicsManager* PhysicsManager::s_instance = nullptr;

namespace {

constexpr int kKeyDecimals = 3;
constexpr size_t kPendingReserve = 64;

btVector3 toBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
Vector3 fromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

// Writes an underscore and the value with three fixed decimals, so 0.5 becomes _0.500. Values that
// round to the same thousandth, such as 1.0001 and 1.0004, give the same text and so share a
// shape. Even the largest float fits the buffer.
void appendNumber(std::string& key, float value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, kKeyDecimals);
    key += '_';
    key.append(buffer, result.ptr);
}

void appendScale(std::string& key, const BasicShapeAttributes& d)
{
    appendNumber(key, d.scale.x);
    appendNumber(key, d.scale.y);
    appendNumber(key, d.scale.z);
}

PhysicObject* physicObjectOf(const btCollisionObject* object)
{
    return object ? static_cast<PhysicObject*>(object->getUserPointer()) : nullptr;
}

bool isMeshWithoutTriangles(const BasicShapeAttributes* d)
{
    if (!d || d->kind != ShapeKind::BvhTriangleMesh)
        return false;
    return static_cast<const TriangleMeshShapeAttributes*>(d)->getTriangleMesh() == nullptr;
}

// Streams the hits of one ray in the library's order and keeps the nearest
// one that `counts`; of equal fractions the first wins. Allocates nothing.
template <typename Counts> struct NearestHitCallback : public btCollisionWorld::RayResultCallback {
    NearestHitCallback(const btVector3& from, const btVector3& to, Counts counts)
        : from_(from), to_(to), counts_(counts)
    {
    }

    // The returned fraction tells the library how much of the ray still matters, so a rejected hit
    // hands back the old limit and cannot hide a body behind it. With a rejected hit at 0.2 and
    // accepted ones at 0.6 and then 0.3, the limit goes from 1 to 0.6 to 0.3.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        PhysicObject* body = physicObjectOf(result.m_collisionObject);
        if (!body || !body->getUserObject() || !counts_(*body))
            return m_closestHitFraction;
        // The first accepted hit skips the comparison, so one exactly at the ray's end (fraction
        // 1) still counts; later ones must be strictly nearer.
        if (m_collisionObject && !(result.m_hitFraction < m_closestHitFraction))
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        owner_ = body->getUserObject();
        point_.setInterpolate3(from_, to_, result.m_hitFraction);
        // A local normal is turned by the body's rotation only, since a direction must not pick up
        // its translation.
        normal_ = normalInWorldSpace
                      ? result.m_hitNormalLocal
                      : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return m_closestHitFraction;
    }

    btVector3 from_, to_;
    Counts counts_;
    InterfacePhysicsOwner* owner_ = nullptr;
    btVector3 point_{0.0f, 0.0f, 0.0f};
    btVector3 normal_{0.0f, 0.0f, 0.0f};
};

// Writes hitPoint and hitNormal only when a hit counted; when it returns null, the caller's values
// stay as they were.
template <typename Counts>
InterfacePhysicsOwner* nearestHit(btDiscreteDynamicsWorld* world, const Vector3& from, const Vector3& to, Counts counts,
                                  Vector3& hitPoint, Vector3& hitNormal)
{
    if (!world)
        return nullptr;
    // The default filter (group 1, every mask bit) is kept on purpose: rays
    // only see bodies whose own mask holds the "player" bit.
    NearestHitCallback<Counts> callback(toBt(from), toBt(to), counts);
    world->rayTest(callback.from_, callback.to_, callback);
    if (!callback.owner_)
        return nullptr;
    hitPoint = fromBt(callback.point_);
    hitNormal = fromBt(callback.normal_);
    return callback.owner_;
}

} // namespace

PhysicsManager& PhysicsManager::getInstance() { return ProcessService<PhysicsManager>::get(); }

PhysicsManager::PhysicsManager() : manifoldScratch_(std::make_unique<btAlignedObjectArray<btPersistentManifold*>>())
{
    s_instance = this;
    pendingAdditions_.reserve(kPendingReserve);
    pendingRemovals_.reserve(kPendingReserve);
    removing_.reserve(kPendingReserve);
    pendingBegin_.reserve(kPendingReserve);
    pendingEnd_.reserve(kPendingReserve);
    delivering_.reserve(kPendingReserve);
    clear();
    init();
}

PhysicsManager::~PhysicsManager()
{
    clear();
    // The hooks are process-wide pointers inside Bullet, so each is cleared only while it still
    // points here; one installed by other code is left in place.
    if (gContactStartedCallback == &PhysicsManager::contactStartedHook)
        gContactStartedCallback = nullptr;
    if (gContactEndedCallback == &PhysicsManager::contactEndedHook)
        gContactEndedCallback = nullptr;
    s_instance = nullptr;
}

// Can be called with a world already standing, which is then torn down first. The parts are built
// in order of dependency: the world keeps plain pointers to the dispatcher, broadphase, solver and
// configuration, which stay owned here.
void PhysicsManager::init()
{
    if (world_)
        clear();
    readPhysicsSettings(settings_);
    gContactStartedCallback = &PhysicsManager::contactStartedHook;
    gContactEndedCallback = &PhysicsManager::contactEndedHook;
    debugDrawer_ = std::make_unique<PhysicsDebugger>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get());
    world_->setGravity(btVector3(0.0f, settings_.gravity, 0.0f));
    world_->getDispatchInfo().m_allowedCcdPenetration = kAllowedCcdPenetration;
    world_->setDebugDrawer(debugDrawer_.get());
    // Ghost objects learn of their overlaps through this callback; without it a walker's own pair
    // cache would stay empty and isWalkerOwnManifold would find no pair.
    ghostPairCallback_ = std::make_unique<btGhostPairCallback>();
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghostPairCallback_.get());
}

// Leaves the new world switched off: update returns at once until enabled_ is set again, though
// bodies can already be created and queued.
void PhysicsManager::reset()
{
    clear();
    init();
    enabled_ = false;
}

bool PhysicsManager::isListed(const PhysicObject* object) const { return object && object->listIndex_ >= 0; }

void PhysicsManager::listObject(PhysicObject* object)
{
    if (object->listIndex_ >= 0)
        return;
    object->listIndex_ = static_cast<int32_t>(objects_.size());
    objects_.push_back(object);
}

// Fills the gap with the last entry, so no search or shifting is needed, but the order is not
// kept. Taking B out of A, B, C, D leaves A, D, C, and D's index changes from 3 to 1.
void PhysicsManager::unlistObject(PhysicObject* object)
{
    const int32_t index = object->listIndex_;
    if (index < 0)
        return;
    PhysicObject* last = objects_.back();
    objects_[index] = last;
    last->listIndex_ = index;
    objects_.pop_back();
    // Has to come last: when the object is itself the final entry, the index written through last
    // lands on this same object, and -1 must win.
    object->listIndex_ = -1;
}

void PhysicsManager::addToWorldNow(PhysicObject* object)
{
    if (!object)
        return;
    if (world_ && !object->isInWorld()) {
        object->addToWorld(*world_);
        object->setInWorld(true);
    }
    listObject(object);
}

// --- shapes -----------------------------------------------------------------

std::string PhysicsManager::getShapeKey(std::string_view name, const BasicShapeAttributes& description)
{
    // Equal keys mean one shared shape, so what sets two shapes apart has to appear in the key. A
    // box with half extents 0.5, 1, 0.5 and unit scale gives
    // box_0.500_1.000_0.500_1.000_1.000_1.000.
    std::string key;
    switch (description.kind) {
    case ShapeKind::Box: {
        const auto& box = static_cast<const BoxShapeAttributes&>(description);
        key = "box";
        appendNumber(key, box.halfExtents.x);
        appendNumber(key, box.halfExtents.y);
        appendNumber(key, box.halfExtents.z);
        break;
    }
    case ShapeKind::Sphere:
        key = "sphere";
        appendNumber(key, static_cast<const SphereShapeAttributes&>(description).radius);
        break;
    case ShapeKind::Capsule: {
        const auto& capsule = static_cast<const CapsuleShapeAttributes&>(description);
        key = "capsule";
        appendNumber(key, capsule.radius);
        appendNumber(key, capsule.height);
        break;
    }
    case ShapeKind::Cylinder: {
        const auto& cylinder = static_cast<const CylinderShapeAttributes&>(description);
        key = "cylinder";
        appendNumber(key, cylinder.halfExtents.x);
        appendNumber(key, cylinder.halfExtents.y);
        appendNumber(key, cylinder.halfExtents.z);
        break;
    }
    // The children do not enter the key. A compound is known by the caller's name and its scale
    // alone, so the first layout built under them serves later requests until the cache is
    // cleared.
    case ShapeKind::Compound:
        key = "compound_";
        key += name;
        break;
    case ShapeKind::BvhTriangleMesh: key = description.name; break;
    default: return "empty";
    }
    appendScale(key, description);
    return key;
}

btCollisionShape* PhysicsManager::emptyShape()
{
    auto& slot = shapes_["empty"];
    if (!slot)
        slot = std::make_unique<btEmptyShape>();
    return slot.get();
}

// Returns a new shape that the caller must take over; only the children of a compound are stored
// here, in compoundChildren_. The description's own scale is not applied, while a child's scale
// is.
btCollisionShape* PhysicsManager::buildShape(std::string_view name, const BasicShapeAttributes& description)
{
    switch (description.kind) {
    case ShapeKind::Box: return new btBoxShape(toBt(static_cast<const BoxShapeAttributes&>(description).halfExtents));
    case ShapeKind::Sphere: return new btSphereShape(static_cast<const SphereShapeAttributes&>(description).radius);
    case ShapeKind::Capsule: {
        const auto& capsule = static_cast<const CapsuleShapeAttributes&>(description);
        // Bullet measures a capsule's height between the centres of its end caps, so radius 0.5
        // and height 1 stand 2 tall. A negative height is raised to 0, which leaves a sphere.
        return new btCapsuleShape(capsule.radius, std::max(0.0f, capsule.height));
    }
    case ShapeKind::Cylinder:
        return new btCylinderShape(toBt(static_cast<const CylinderShapeAttributes&>(description).halfExtents));
    case ShapeKind::Compound: {
        constexpr bool kDynamicAabbTree = false;
        auto* compound = new btCompoundShape(kDynamicAabbTree);
        const auto& parent = static_cast<const CompoundShapeAttributes&>(description);
        for (BasicShapeAttributes* child : parent.getChildren()) {
            std::string childName = child->name;
            childName += name;
            // Children are built for this compound alone (empty shapes for
            // cones and meshes without triangles): scaling a compound scales
            // its children in place, so they cannot be shared.
            btCollisionShape* childShape = buildShape(childName, *child);
            // Scaling comes before addChildShape because the compound works out its bounds from
            // the child as it is at that moment; scaling afterwards would leave them stale.
            childShape->setLocalScaling(toBt(child->scale));
            compoundChildren_.emplace_back(childShape);
            const Quaternion& r = child->rotation;
            compound->addChildShape(btTransform(btQuaternion(r.x, r.y, r.z, r.w), toBt(child->offset)), childShape);
        }
        return compound;
    }
    case ShapeKind::BvhTriangleMesh: {
        const auto& mesh = static_cast<const BvhTriangleMeshShapeAttributes&>(description);
        if (!mesh.getTriangleMesh()) {
            debugLog("PhysicsManager: collision mesh %s has no triangles\n", mesh.name.c_str());
            return new btEmptyShape();
        }
        return new btBvhTriangleMeshShape(mesh.getTriangleMesh(), mesh.useQuantizedAabbCompression, mesh.buildBvh);
    }
    default: return new btEmptyShape();
    }
}

btCollisionShape* PhysicsManager::createShape(std::string_view name, std::unique_ptr<BasicShapeAttributes> description)
{
    if (!description)
        return emptyShape();
    const std::string key = getShapeKey(name, *description);
    if (key == "empty")
        return emptyShape();
    auto found = shapes_.find(key);
    if (found != shapes_.end())
        return found->second.get(); // the description is dropped
    btCollisionShape* shape = buildShape(name, *description);
    shapes_.emplace(key, std::unique_ptr<btCollisionShape>(shape));
    // A mesh shape points to its triangles and does not copy them, so the description it was built
    // from is kept for as long as the shape.
    descriptions_.push_back(std::move(description));
    return shape;
}

// --- bodies -----------------------------------------------------------------

std::unique_ptr<RigidObject> PhysicsManager::createRigidBody(std::string_view name, InterfacePhysicsOwner* user,
                                                             const Vector3& position,
                                                             std::unique_ptr<BasicShapeAttributes> description,
                                                             float mass, int32_t group, int32_t mask, bool response,
                                                             bool addNow)
{
    if (isMeshWithoutTriangles(description.get())) {
        const std::string bodyName(name);
        debugLog("PhysicsManager: no body for %s, its collision mesh has no triangles\n", bodyName.c_str());
        return nullptr;
    }
    auto body = std::make_unique<RigidObject>(name, position, std::move(description), mass, group, mask, response);
    // The user may be null: the body can still collide, but rays and contact events pass over it.
    body->setUserObject(user);
    if (addNow)
        addToWorldNow(body.get());
    else
        listObject(body.get());
    return body;
}

RigidObject* PhysicsManager::createRigidObject(std::string_view name, InterfacePhysicsOwner* owner,
                                               const Vector3& position,
                                               std::unique_ptr<BasicShapeAttributes> description, float mass,
                                               int32_t group, int32_t mask, bool response, bool addNow)
{
    if (!owner) {
        const std::string bodyName(name);
        debugLog("PhysicsManager: no body for %s, nobody would hold it\n", bodyName.c_str());
        return nullptr;
    }
    std::unique_ptr<RigidObject> body =
        createRigidBody(name, owner, position, std::move(description), mass, group, mask, response, addNow);
    // Taken before the move empties body. If no body was made, this is null and the owner's
    // setPhysicObject is not called.
    RigidObject* result = body.get();
    if (body)
        owner->setPhysicObject(std::move(body));
    return result;
}

KinematicObject* PhysicsManager::createKinematicObject(InterfacePhysicsOwner* owner, const Vector3& position,
                                                       const Quaternion& rotation,
                                                       std::unique_ptr<BasicShapeAttributes> description, int32_t group,
                                                       int32_t mask, bool addNow)
{
    if (!owner) {
        debugLog("PhysicsManager: no walker body without an owner to hold it\n");
        return nullptr;
    }
    auto body = std::make_unique<KinematicObject>(group, mask, std::move(description), owner, position, rotation);
    KinematicObject* result = body.get();
    if (addNow)
        addToWorldNow(result);
    else
        listObject(result);
    owner->setPhysicObject(std::move(body));
    return result;
}

// The clone skips the queue and enters the world at once. The returned pointer is its only owner,
// so dropping it destroys the clone.
std::unique_ptr<PhysicObject> PhysicsManager::addObject(const PhysicObject* object)
{
    if (!object)
        return nullptr;
    std::unique_ptr<PhysicObject> clone = object->clone();
    addToWorldNow(clone.get());
    return clone;
}

// The lookup uses only the address, so a pointer to a destroyed body is turned away without being
// read. Queuing a body twice is allowed: the first entry adds it, and the second finds it in the
// world and only restores its gravity.
void PhysicsManager::queueAddition(PhysicObject* object)
{
    if (object && liveBodies_.count(object))
        pendingAdditions_.push_back(object);
}

bool PhysicsManager::removeObject(PhysicObject* object)
{
    if (!object)
        return false;
    if (!liveBodies_.count(object)) {
        // A link to a body that is already gone (two holders of one body);
        // touching it would use freed memory.
        debugLog("PhysicsManager::removeObject: body %p no longer exists\n", static_cast<void*>(object));
        return false;
    }
    // An owning entry for the same body does not count as a duplicate. Either order works:
    // deleting the body blanks the other entry, and a plain removal that runs first only takes it
    // out of the world early.
    for (const PendingRemoval& pending : pendingRemovals_)
        if (pending.object == object && !pending.owned)
            return false;
    pendingRemovals_.push_back({object, nullptr});
    return true;
}

// Takes ownership but puts the deletion off until the next removal pass, so a handler can give up
// a body while events are being delivered.
bool PhysicsManager::removeObject(std::unique_ptr<PhysicObject> object)
{
    PhysicObject* body = object.get();
    if (!body)
        return false;
    if (!liveBodies_.count(body)) {
        debugLog("PhysicsManager::removeObject: body %p no longer exists\n", static_cast<void*>(body));
        (void)object.release(); // not a body: nothing to delete
        return false;
    }
    for (const PendingRemoval& pending : pendingRemovals_)
        if (pending.owned.get() == body) {
            (void)object.release(); // already ours
            return false;
        }
    // Until it is deleted the body stays in the world, but rays and contact events now skip it, so
    // nobody is handed an owner that may be gone.
    body->setUserObject(nullptr);
    pendingRemovals_.push_back({body, std::move(object)});
    return true;
}

// Drops each entry for the body, as it can be queued more than once. Erasing shifts the list, so
// this must not run during the walk in update, where forget blanks entries instead.
void PhysicsManager::cancelAdditionsOf(const PhysicObject* object)
{
    pendingAdditions_.erase(std::remove(pendingAdditions_.begin(), pendingAdditions_.end(), object),
                            pendingAdditions_.end());
}

void PhysicsManager::runRemovals()
{
    // The batch is moved aside: deleting a body calls back into
    // onObjectDestroyed, which clears its later entries here.
    removing_.swap(pendingRemovals_);
    // Removals requested while this batch runs go to pendingRemovals_ and wait for the next pass,
    // so removing_ keeps its size during the walk.
    for (size_t i = 0; i < removing_.size(); ++i) {
        PhysicObject* object = removing_[i].object;
        if (!object)
            continue;
        // A removal always wins over an addition requested in the same step.
        // A body that is not in the world simply never enters it; one that
        // is leaves it normally.
        cancelAdditionsOf(object);
        if (object->isInWorld() && world_) {
            object->removeFromWorld(*world_);
            object->setInWorld(false);
        }
        unlistObject(object);
        // Comes last because the steps above still use the object. An entry without ownership
        // deletes nothing; otherwise the body's destruction reaches forget, which blanks later
        // entries for the same body.
        removing_[i].owned.reset();
    }
    removing_.clear();
}

void PhysicsManager::update(float dt)
{
    // While switched off, queued removals and additions are not carried out; they stay until the
    // next enabled update or until clear.
    if (!enabled_ || !world_)
        return;
    runRemovals();

    // Additions may grow while a body is added (nothing does so today); walk
    // by index.
    for (size_t i = 0; i < pendingAdditions_.size(); ++i) {
        PhysicObject* object = pendingAdditions_[i];
        if (!object)
            continue;
        if (object->isInWorld()) {
            // Switched off and on again without leaving: the world gives the
            // body its gravity back, as an addition would.
            object->restoreWorldGravity(world_->getGravity());
            continue;
        }
        addToWorldNow(object);
    }
    pendingAdditions_.clear();

    constexpr int kMaxSubSteps = 0; // exactly one step of dt
    // With no substeps allowed, Bullet uses dt itself as the step length and ignores kFixedStep: a
    // dt of 0.04 is one step of 0.04, and a dt of 0 simulates nothing.
    world_->stepSimulation(dt, kMaxSubSteps, kFixedStep);

    deliverEvents(pendingBegin_, ContactEventKind::Begin);
    deliverEvents(pendingEnd_, ContactEventKind::End);
}

void PhysicsManager::deliverEvents(std::vector<CollisionCallback*>& pending, ContactEventKind kind)
{
    delivering_.swap(pending);
    // The flags of the whole batch drop before the first handler runs; otherwise a contact raised
    // by a handler could be taken as already queued and get no new entry.
    for (CollisionCallback* callback : delivering_)
        if (callback) {
            if (kind == ContactEventKind::Begin)
                callback->pendingBegin = false;
            else
                callback->pendingEnd = false;
        }
    for (size_t i = 0; i < delivering_.size(); ++i) {
        CollisionCallback* callback = delivering_[i];
        if (!callback || !callback->handler)
            continue;
        // Copied before the call, because the handler may unregister its own object and so erase
        // the registration that callback points to.
        const ContactPoint point = callback->point;
        InterfacePhysicsOwner* other = callback->other;
        if (!other)
            continue;
        if (kind == ContactEventKind::Begin)
            callback->handler->onCollisionEnter(point, other);
        else
            callback->handler->onCollisionExit(point, other);
    }
    delivering_.clear();
}

void PhysicsManager::onObjectCreated(PhysicObject* object) { getInstance().liveBodies_.insert(object); }

// Uses s_instance and not getInstance, so a body destroyed after the manager finds null and leaves
// it alone.
void PhysicsManager::onObjectDestroyed(PhysicObject* object, bool fromWorld)
{
    if (s_instance)
        s_instance->forget(object, fromWorld);
}

void PhysicsManager::forget(PhysicObject* object, bool fromWorld)
{
    liveBodies_.erase(object);
    // fromWorld is false when the base destructor calls: the derived part is gone by then, and
    // removeFromWorld would work on a library object that may no longer exist.
    if (fromWorld && object->isInWorld() && world_)
        object->removeFromWorld(*world_);
    object->setInWorld(false);
    unlistObject(object);
    // Entries are blanked and not erased, because update or runRemovals may be walking these lists
    // by index further up the call chain.
    for (PhysicObject*& pending : pendingAdditions_)
        if (pending == object)
            pending = nullptr;
    for (PendingRemoval& pending : pendingRemovals_)
        if (pending.object == object)
            pending.object = nullptr;
    for (PendingRemoval& pending : removing_)
        if (pending.object == object)
            pending.object = nullptr;
}

// --- contacts ---------------------------------------------------------------

void PhysicsManager::registerCollisionCallback(InterfacePhysicsOwner* object, InterfaceCollisionHandler* handler,
                                               uint32_t mask)
{
    if (!object)
        return;
    // Only the first registration sets the handler; a later one just widens the mask. Masks 1 and
    // then 4 give 5, and bits are taken away only by unregistering.
    auto [it, inserted] = callbacks_.try_emplace(object);
    if (inserted) {
        it->second.handler = handler;
        it->second.mask = mask;
    } else {
        it->second.mask |= mask;
    }
}

void PhysicsManager::unregisterCollisionCallback(InterfacePhysicsOwner* object)
{
    if (!object)
        return;
    // The lists hold pointers into callbacks_, so a registration must vanish from all three before
    // it is erased. Blanking keeps positions stable for deliverEvents, whose handler may have made
    // this call.
    auto dropFromPending = [this](CollisionCallback* callback) {
        for (auto* list : {&pendingBegin_, &pendingEnd_, &delivering_})
            for (CollisionCallback*& entry : *list)
                if (entry == callback)
                    entry = nullptr;
        callback->pendingBegin = callback->pendingEnd = false;
    };
    // Events of other registrations that would name the departing object.
    for (auto& [owner, callback] : callbacks_)
        if (callback.other == object) {
            // This registration itself stays and can collect new events; only those waiting to
            // name the departing object are dropped.
            callback.other = nullptr;
            dropFromPending(&callback);
        }
    auto found = callbacks_.find(object);
    if (found == callbacks_.end())
        return;
    dropFromPending(&found->second);
    callbacks_.erase(found);
}

void PhysicsManager::contactStartedHook(btPersistentManifold* const& manifold)
{
    onContact(manifold, ContactEventKind::Begin);
}

void PhysicsManager::contactEndedHook(btPersistentManifold* const& manifold)
{
    onContact(manifold, ContactEventKind::End);
}

bool PhysicsManager::isWalkerOwnManifold(const PhysicObject& body, const PhysicObject& other,
                                         const btPersistentManifold& manifold)
{
    // Only walkers have a ghost with its own pair cache. The pair is looked up there and its
    // manifolds are compared by address; a missing proxy, pair or algorithm means the ghost holds
    // no contact for it, hence false.
    if (body.getKind() != PhysicKind::Kinematic)
        return false;
    btPairCachingGhostObject* ghost = static_cast<const KinematicObject&>(body).getGhostObject();
    if (!ghost || !other.getCollisionObject())
        return false;
    btBroadphaseProxy* proxy0 = ghost->getBroadphaseHandle();
    btBroadphaseProxy* proxy1 = other.getCollisionObject()->getBroadphaseHandle();
    if (!proxy0 || !proxy1)
        return false;
    btBroadphasePair* pair = ghost->getOverlappingPairCache()->findPair(proxy0, proxy1);
    if (!pair || !pair->m_algorithm)
        return false;
    btAlignedObjectArray<btPersistentManifold*>& scratch = *manifoldScratch_;
    scratch.resize(0); // keeps its storage: no allocation per contact
    pair->m_algorithm->getAllContactManifolds(scratch);
    for (int i = 0; i < scratch.size(); ++i)
        if (scratch[i] == &manifold)
            return true;
    return false;
}

void PhysicsManager::onContact(btPersistentManifold* manifold, ContactEventKind kind)
{
    // With no registrations the contact is dropped before either body is looked at. clear relies
    // on this when bodies leave the world after callbacks_ has been emptied.
    if (!s_instance || !manifold || s_instance->callbacks_.empty())
        return;
    PhysicObject* first = physicObjectOf(manifold->getBody0());
    PhysicObject* second = physicObjectOf(manifold->getBody1());
    if (!first || !second || !first->getUserObject() || !second->getUserObject())
        return;
    // A walker's controller keeps a second set of contacts with everything
    // its ghost overlaps, for its own penetration recovery. Those would
    // repeat the world's begin one step apart: only the world's count.
    if (s_instance->isWalkerOwnManifold(*first, *second, *manifold) ||
        s_instance->isWalkerOwnManifold(*second, *first, *manifold))
        return;
    s_instance->queueContactEvent(*first, *second, *manifold, true, kind);
    s_instance->queueContactEvent(*second, *first, *manifold, false, kind);
}

void PhysicsManager::queueContactEvent(const PhysicObject& body, const PhysicObject& other,
                                       const btPersistentManifold& manifold, bool bodyIsFirst, ContactEventKind kind)
{
    auto found = callbacks_.find(body.getUserObject());
    if (found == callbacks_.end())
        return;
    CollisionCallback& callback = found->second;
    // Only the other body's group is tested: a mask of 5 lets groups 1 and 4 through but not 2.
    if ((static_cast<uint32_t>(other.getGroup()) & callback.mask) == 0)
        return;
    // A registration holds one other and one point, so several contacts in a step merge into one
    // event with the latest data: touching A and then B gives a single enter that names B.
    callback.other = other.getUserObject();
    // A contact that ends may have no points left; the event then keeps the point recorded
    // earlier.
    if (manifold.getNumContacts() > 0) {
        const btManifoldPoint& p = manifold.getContactPoint(0);
        ContactPoint& point = callback.point;
        point.distance = p.getDistance();
        if (bodyIsFirst) {
            point.positionOnA = fromBt(p.getPositionWorldOnA());
            point.positionOnB = fromBt(p.getPositionWorldOnB());
            point.normalOnB = fromBt(p.m_normalWorldOnB);
        } else {
            // The registered body is A in its own event, so for the manifold's second body the
            // positions trade places and the normal turns round: (0, 1, 0) becomes (0, -1, 0).
            point.positionOnA = fromBt(p.getPositionWorldOnB());
            point.positionOnB = fromBt(p.getPositionWorldOnA());
            point.normalOnB = fromBt(-p.m_normalWorldOnB);
        }
    }
    if (kind == ContactEventKind::Begin) {
        if (!callback.pendingBegin) {
            callback.pendingBegin = true;
            pendingBegin_.push_back(&callback);
        }
    } else if (!callback.pendingEnd) {
        callback.pendingEnd = true;
        pendingEnd_.push_back(&callback);
    }
}

// --- rays -------------------------------------------------------------------

InterfacePhysicsOwner* PhysicsManager::rayCastFromObject(InterfacePhysicsOwner* object, const Vector3& target,
                                                         Vector3& hitPoint, Vector3& hitNormal)
{
    if (!object)
        return nullptr;
    const PhysicObject* self = object->getPhysicObject();
    if (!self)
        return nullptr;
    // Leaves out the caster itself, bodies that share no bit with its group and mask, and ethereal
    // ones.
    auto counts = [object, self](const PhysicObject& hit) {
        return hit.getUserObject() != object && PhysicObject::collidesWith(hit, *self) && !hit.isEthereal();
    };
    return nearestHit(world_.get(), object->getPhysicsPosition(), target, counts, hitPoint, hitNormal);
}

InterfacePhysicsOwner* PhysicsManager::rayCast(const Vector3& from, const Vector3& to, int32_t mask, Vector3& hitPoint,
                                               Vector3& hitNormal, const InterfacePhysicsOwner* ignore)
{
    // The mask is compared with the hit body's group, and a null ignore leaves nobody out. Unlike
    // rayCastFromObject, this does not exclude ethereal bodies, so the mask decides about them.
    auto counts = [mask, ignore](const PhysicObject& hit) {
        return (hit.getGroup() & mask) != 0 && (!ignore || hit.getUserObject() != ignore);
    };
    return nearestHit(world_.get(), from, to, counts, hitPoint, hitNormal);
}

// --- teardown ---------------------------------------------------------------

void PhysicsManager::clear()
{
    // Registrations go first, along with the lists that point into them; contact ends that Bullet
    // reports while bodies leave the world then queue nothing.
    callbacks_.clear();
    pendingBegin_.clear();
    pendingEnd_.clear();
    delivering_.clear();
    runRemovals();
    pendingAdditions_.clear();
    // Owners keep their bodies; they only leave the (dying) world.
    for (PhysicObject* object : objects_) {
        if (object->isInWorld() && world_)
            object->removeFromWorld(*world_);
        object->setInWorld(false);
        // Without this, destroying the body later would make unlistObject index into the emptied
        // list.
        object->listIndex_ = -1;
    }
    objects_.clear();
    // The world goes before the parts it only points to, and the dispatcher before the
    // configuration whose allocators it uses.
    world_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    configuration_.reset();
    debugDrawer_.reset();
    ghostPairCallback_.reset();
    // Shapes after the world (its pair caches still refer to them), and
    // descriptions after the shapes (mesh shapes refer to their triangles).
    shapes_.clear();
    compoundChildren_.clear();
    descriptions_.clear();
}
