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

void appendNumber(std::string& key, float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed,
                                kKeyDecimals);
    key += '_';
    key.append(buffer, result.ptr);
}

void appendScale(std::string& key, const BasicShapeAttributes& d) {
    appendNumber(key, d.scale.x);
    appendNumber(key, d.scale.y);
    appendNumber(key, d.scale.z);
}

PhysicObject* physicObjectOf(const btCollisionObject* object) {
    return object ? static_cast<PhysicObject*>(object->getUserPointer()) : nullptr;
}

bool isMeshWithoutTriangles(const BasicShapeAttributes* d) {
    if (!d || d->kind != ShapeKind::BvhTriangleMesh) return false;
    return static_cast<const TriangleMeshShapeAttributes*>(d)->getTriangleMesh() == nullptr;
}

// Streams the hits of one ray in the library's order and keeps the nearest
// one that `counts`; of equal fractions the first wins. Allocates nothing.
template <typename Counts>
struct NearestHitCallback : public btCollisionWorld::RayResultCallback {
    NearestHitCallback(const btVector3& from, const btVector3& to, Counts counts)
        : m_from(from), m_to(to), m_counts(counts) {}

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        PhysicObject* body = physicObjectOf(result.m_collisionObject);
        if (!body || !body->getUserObject() || !m_counts(*body)) return m_closestHitFraction;
        if (m_collisionObject && !(result.m_hitFraction < m_closestHitFraction))
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        m_owner = body->getUserObject();
        m_point.setInterpolate3(m_from, m_to, result.m_hitFraction);
        m_normal = normalInWorldSpace ? result.m_hitNormalLocal
                                      : result.m_collisionObject->getWorldTransform().getBasis() *
                                            result.m_hitNormalLocal;
        return m_closestHitFraction;
    }

    btVector3 m_from, m_to;
    Counts m_counts;
    InterfacePhysicsOwner* m_owner = nullptr;
    btVector3 m_point{0.0f, 0.0f, 0.0f};
    btVector3 m_normal{0.0f, 0.0f, 0.0f};
};

template <typename Counts>
InterfacePhysicsOwner* nearestHit(btDiscreteDynamicsWorld* world, const Vector3& from,
                                  const Vector3& to, Counts counts, Vector3& hitPoint,
                                  Vector3& hitNormal) {
    if (!world) return nullptr;
    // The default filter (group 1, every mask bit) is kept on purpose: rays
    // only see bodies whose own mask holds the "player" bit.
    NearestHitCallback<Counts> callback(toBt(from), toBt(to), counts);
    world->rayTest(callback.m_from, callback.m_to, callback);
    if (!callback.m_owner) return nullptr;
    hitPoint = fromBt(callback.m_point);
    hitNormal = fromBt(callback.m_normal);
    return callback.m_owner;
}

}  // namespace

PhysicsManager& PhysicsManager::getInstance() { return ProcessService<PhysicsManager>::get(); }

PhysicsManager::PhysicsManager()
    : m_manifoldScratch(std::make_unique<btAlignedObjectArray<btPersistentManifold*>>()) {
    s_instance = this;
    m_pendingAdditions.reserve(kPendingReserve);
    m_pendingRemovals.reserve(kPendingReserve);
    m_removing.reserve(kPendingReserve);
    m_pendingBegin.reserve(kPendingReserve);
    m_pendingEnd.reserve(kPendingReserve);
    m_delivering.reserve(kPendingReserve);
    clear();
    init();
}

PhysicsManager::~PhysicsManager() {
    clear();
    if (gContactStartedCallback == &PhysicsManager::contactStartedHook)
        gContactStartedCallback = nullptr;
    if (gContactEndedCallback == &PhysicsManager::contactEndedHook) gContactEndedCallback = nullptr;
    s_instance = nullptr;
}

void PhysicsManager::init() {
    if (m_world) clear();
    readPhysicsSettings(m_settings);
    gContactStartedCallback = &PhysicsManager::contactStartedHook;
    gContactEndedCallback = &PhysicsManager::contactEndedHook;
    m_debugDrawer = std::make_unique<PhysicsDebugger>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_configuration = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_configuration.get());
    m_world = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(),
                                                        m_solver.get(), m_configuration.get());
    m_world->setGravity(btVector3(0.0f, m_settings.gravity, 0.0f));
    m_world->getDispatchInfo().m_allowedCcdPenetration = kAllowedCcdPenetration;
    m_world->setDebugDrawer(m_debugDrawer.get());
    m_ghostPairCallback = std::make_unique<btGhostPairCallback>();
    m_broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(m_ghostPairCallback.get());
}

void PhysicsManager::reset() {
    clear();
    init();
    m_enabled = false;
}

bool PhysicsManager::isListed(const PhysicObject* object) const {
    return object && object->m_listIndex >= 0;
}

void PhysicsManager::listObject(PhysicObject* object) {
    if (object->m_listIndex >= 0) return;
    object->m_listIndex = static_cast<int32_t>(m_objects.size());
    m_objects.push_back(object);
}

void PhysicsManager::unlistObject(PhysicObject* object) {
    const int32_t index = object->m_listIndex;
    if (index < 0) return;
    PhysicObject* last = m_objects.back();
    m_objects[index] = last;
    last->m_listIndex = index;
    m_objects.pop_back();
    object->m_listIndex = -1;
}

void PhysicsManager::addToWorldNow(PhysicObject* object) {
    if (!object) return;
    if (m_world && !object->isInWorld()) {
        object->addToWorld(*m_world);
        object->setInWorld(true);
    }
    listObject(object);
}

// --- shapes -----------------------------------------------------------------

std::string PhysicsManager::getShapeKey(std::string_view name,
                                        const BasicShapeAttributes& description) {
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
    case ShapeKind::Compound:
        key = "compound_";
        key += name;
        break;
    case ShapeKind::BvhTriangleMesh:
        key = description.name;
        break;
    default:
        return "empty";
    }
    appendScale(key, description);
    return key;
}

btCollisionShape* PhysicsManager::emptyShape() {
    auto& slot = m_shapes["empty"];
    if (!slot) slot = std::make_unique<btEmptyShape>();
    return slot.get();
}

btCollisionShape* PhysicsManager::buildShape(std::string_view name,
                                             const BasicShapeAttributes& description) {
    switch (description.kind) {
    case ShapeKind::Box:
        return new btBoxShape(toBt(static_cast<const BoxShapeAttributes&>(description).halfExtents));
    case ShapeKind::Sphere:
        return new btSphereShape(static_cast<const SphereShapeAttributes&>(description).radius);
    case ShapeKind::Capsule: {
        const auto& capsule = static_cast<const CapsuleShapeAttributes&>(description);
        return new btCapsuleShape(capsule.radius, std::max(0.0f, capsule.height));
    }
    case ShapeKind::Cylinder:
        return new btCylinderShape(
            toBt(static_cast<const CylinderShapeAttributes&>(description).halfExtents));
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
            childShape->setLocalScaling(toBt(child->scale));
            m_compoundChildren.emplace_back(childShape);
            const Quaternion& r = child->rotation;
            compound->addChildShape(
                btTransform(btQuaternion(r.x, r.y, r.z, r.w), toBt(child->offset)), childShape);
        }
        return compound;
    }
    case ShapeKind::BvhTriangleMesh: {
        const auto& mesh = static_cast<const BvhTriangleMeshShapeAttributes&>(description);
        if (!mesh.getTriangleMesh()) {
            debugLog("PhysicsManager: collision mesh %s has no triangles\n", mesh.name.c_str());
            return new btEmptyShape();
        }
        return new btBvhTriangleMeshShape(mesh.getTriangleMesh(), mesh.useQuantizedAabbCompression,
                                          mesh.buildBvh);
    }
    default:
        return new btEmptyShape();
    }
}

btCollisionShape* PhysicsManager::createShape(std::string_view name,
                                              std::unique_ptr<BasicShapeAttributes> description) {
    if (!description) return emptyShape();
    const std::string key = getShapeKey(name, *description);
    if (key == "empty") return emptyShape();
    auto found = m_shapes.find(key);
    if (found != m_shapes.end()) return found->second.get();  // the description is dropped
    btCollisionShape* shape = buildShape(name, *description);
    m_shapes.emplace(key, std::unique_ptr<btCollisionShape>(shape));
    m_descriptions.push_back(std::move(description));
    return shape;
}

// --- bodies -----------------------------------------------------------------

std::unique_ptr<RigidObject> PhysicsManager::createRigidBody(std::string_view name, InterfacePhysicsOwner* user,
                                                             const Vector3& position,
                                                             std::unique_ptr<BasicShapeAttributes> description,
                                                             float mass, int32_t group, int32_t mask,
                                                             bool response, bool addNow) {
    if (isMeshWithoutTriangles(description.get())) {
        const std::string bodyName(name);
        debugLog("PhysicsManager: no body for %s, its collision mesh has no triangles\n",
                 bodyName.c_str());
        return nullptr;
    }
    auto body = std::make_unique<RigidObject>(name, position, std::move(description), mass, group, mask, response);
    body->setUserObject(user);
    if (addNow)
        addToWorldNow(body.get());
    else
        listObject(body.get());
    return body;
}

RigidObject* PhysicsManager::createRigidObject(std::string_view name, InterfacePhysicsOwner* owner,
                                               const Vector3& position,
                                               std::unique_ptr<BasicShapeAttributes> description,
                                               float mass, int32_t group, int32_t mask,
                                               bool response, bool addNow) {
    if (!owner) {
        const std::string bodyName(name);
        debugLog("PhysicsManager: no body for %s, nobody would hold it\n", bodyName.c_str());
        return nullptr;
    }
    std::unique_ptr<RigidObject> body =
        createRigidBody(name, owner, position, std::move(description), mass, group, mask, response, addNow);
    RigidObject* result = body.get();
    if (body) owner->setPhysicObject(std::move(body));
    return result;
}

KinematicObject* PhysicsManager::createKinematicObject(
    InterfacePhysicsOwner* owner, const Vector3& position, const Quaternion& rotation,
    std::unique_ptr<BasicShapeAttributes> description, int32_t group, int32_t mask, bool addNow) {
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

std::unique_ptr<PhysicObject> PhysicsManager::addObject(const PhysicObject* object) {
    if (!object) return nullptr;
    std::unique_ptr<PhysicObject> clone = object->clone();
    addToWorldNow(clone.get());
    return clone;
}

void PhysicsManager::queueAddition(PhysicObject* object) {
    if (object && m_liveBodies.count(object)) m_pendingAdditions.push_back(object);
}

bool PhysicsManager::removeObject(PhysicObject* object) {
    if (!object) return false;
    if (!m_liveBodies.count(object)) {
        // A link to a body that is already gone (two holders of one body);
        // touching it would use freed memory.
        debugLog("PhysicsManager::removeObject: body %p no longer exists\n", static_cast<void*>(object));
        return false;
    }
    for (const PendingRemoval& pending : m_pendingRemovals)
        if (pending.object == object && !pending.owned) return false;
    m_pendingRemovals.push_back({object, nullptr});
    return true;
}

bool PhysicsManager::removeObject(std::unique_ptr<PhysicObject> object) {
    PhysicObject* body = object.get();
    if (!body) return false;
    if (!m_liveBodies.count(body)) {
        debugLog("PhysicsManager::removeObject: body %p no longer exists\n", static_cast<void*>(body));
        (void)object.release(); // not a body: nothing to delete
        return false;
    }
    for (const PendingRemoval& pending : m_pendingRemovals)
        if (pending.owned.get() == body) {
            (void)object.release(); // already ours
            return false;
        }
    body->setUserObject(nullptr);
    m_pendingRemovals.push_back({body, std::move(object)});
    return true;
}

void PhysicsManager::cancelAdditionsOf(const PhysicObject* object) {
    m_pendingAdditions.erase(
        std::remove(m_pendingAdditions.begin(), m_pendingAdditions.end(), object),
        m_pendingAdditions.end());
}

void PhysicsManager::runRemovals() {
    // The batch is moved aside: deleting a body calls back into
    // onObjectDestroyed, which clears its later entries here.
    m_removing.swap(m_pendingRemovals);
    for (size_t i = 0; i < m_removing.size(); ++i) {
        PhysicObject* object = m_removing[i].object;
        if (!object) continue;
        // A removal always wins over an addition requested in the same step.
        // A body that is not in the world simply never enters it; one that
        // is leaves it normally.
        cancelAdditionsOf(object);
        if (object->isInWorld() && m_world) {
            object->removeFromWorld(*m_world);
            object->setInWorld(false);
        }
        unlistObject(object);
        m_removing[i].owned.reset();
    }
    m_removing.clear();
}

void PhysicsManager::update(float dt) {
    if (!m_enabled || !m_world) return;
    runRemovals();

    // Additions may grow while a body is added (nothing does so today); walk
    // by index.
    for (size_t i = 0; i < m_pendingAdditions.size(); ++i) {
        PhysicObject* object = m_pendingAdditions[i];
        if (!object) continue;
        if (object->isInWorld()) {
            // Switched off and on again without leaving: the world gives the
            // body its gravity back, as an addition would.
            object->restoreWorldGravity(m_world->getGravity());
            continue;
        }
        addToWorldNow(object);
    }
    m_pendingAdditions.clear();

    constexpr int kMaxSubSteps = 0;  // exactly one step of dt
    m_world->stepSimulation(dt, kMaxSubSteps, kFixedStep);

    deliverEvents(m_pendingBegin, ContactEventKind::Begin);
    deliverEvents(m_pendingEnd, ContactEventKind::End);
}

void PhysicsManager::deliverEvents(std::vector<CollisionCallback*>& pending, ContactEventKind kind) {
    m_delivering.swap(pending);
    for (CollisionCallback* callback : m_delivering)
        if (callback) {
            if (kind == ContactEventKind::Begin)
                callback->pendingBegin = false;
            else
                callback->pendingEnd = false;
        }
    for (size_t i = 0; i < m_delivering.size(); ++i) {
        CollisionCallback* callback = m_delivering[i];
        if (!callback || !callback->handler) continue;
        const ContactPoint point = callback->point;
        InterfacePhysicsOwner* other = callback->other;
        if (!other) continue;
        if (kind == ContactEventKind::Begin)
            callback->handler->onCollisionEnter(point, other);
        else
            callback->handler->onCollisionExit(point, other);
    }
    m_delivering.clear();
}

void PhysicsManager::onObjectCreated(PhysicObject* object) {
    getInstance().m_liveBodies.insert(object);
}

void PhysicsManager::onObjectDestroyed(PhysicObject* object, bool fromWorld) {
    if (s_instance) s_instance->forget(object, fromWorld);
}

void PhysicsManager::forget(PhysicObject* object, bool fromWorld) {
    m_liveBodies.erase(object);
    if (fromWorld && object->isInWorld() && m_world) object->removeFromWorld(*m_world);
    object->setInWorld(false);
    unlistObject(object);
    for (PhysicObject*& pending : m_pendingAdditions)
        if (pending == object) pending = nullptr;
    for (PendingRemoval& pending : m_pendingRemovals)
        if (pending.object == object) pending.object = nullptr;
    for (PendingRemoval& pending : m_removing)
        if (pending.object == object) pending.object = nullptr;
}

// --- contacts ---------------------------------------------------------------

void PhysicsManager::registerCollisionCallback(InterfacePhysicsOwner* object,
                                               InterfaceCollisionHandler* handler, uint32_t mask) {
    if (!object) return;
    auto [it, inserted] = m_callbacks.try_emplace(object);
    if (inserted) {
        it->second.handler = handler;
        it->second.mask = mask;
    } else {
        it->second.mask |= mask;
    }
}

void PhysicsManager::unregisterCollisionCallback(InterfacePhysicsOwner* object) {
    if (!object) return;
    auto dropFromPending = [this](CollisionCallback* callback) {
        for (auto* list : {&m_pendingBegin, &m_pendingEnd, &m_delivering})
            for (CollisionCallback*& entry : *list)
                if (entry == callback) entry = nullptr;
        callback->pendingBegin = callback->pendingEnd = false;
    };
    // Events of other registrations that would name the departing object.
    for (auto& [owner, callback] : m_callbacks)
        if (callback.other == object) {
            callback.other = nullptr;
            dropFromPending(&callback);
        }
    auto found = m_callbacks.find(object);
    if (found == m_callbacks.end()) return;
    dropFromPending(&found->second);
    m_callbacks.erase(found);
}

void PhysicsManager::contactStartedHook(btPersistentManifold* const& manifold) {
    onContact(manifold, ContactEventKind::Begin);
}

void PhysicsManager::contactEndedHook(btPersistentManifold* const& manifold) {
    onContact(manifold, ContactEventKind::End);
}

bool PhysicsManager::isWalkerOwnManifold(const PhysicObject& body, const PhysicObject& other,
                                         const btPersistentManifold& manifold) {
    if (body.getKind() != PhysicKind::Kinematic) return false;
    btPairCachingGhostObject* ghost = static_cast<const KinematicObject&>(body).getGhostObject();
    if (!ghost || !other.getCollisionObject()) return false;
    btBroadphaseProxy* proxy0 = ghost->getBroadphaseHandle();
    btBroadphaseProxy* proxy1 = other.getCollisionObject()->getBroadphaseHandle();
    if (!proxy0 || !proxy1) return false;
    btBroadphasePair* pair = ghost->getOverlappingPairCache()->findPair(proxy0, proxy1);
    if (!pair || !pair->m_algorithm) return false;
    btAlignedObjectArray<btPersistentManifold*>& scratch = *m_manifoldScratch;
    scratch.resize(0);  // keeps its storage: no allocation per contact
    pair->m_algorithm->getAllContactManifolds(scratch);
    for (int i = 0; i < scratch.size(); ++i)
        if (scratch[i] == &manifold) return true;
    return false;
}

void PhysicsManager::onContact(btPersistentManifold* manifold, ContactEventKind kind) {
    if (!s_instance || !manifold || s_instance->m_callbacks.empty()) return;
    PhysicObject* first = physicObjectOf(manifold->getBody0());
    PhysicObject* second = physicObjectOf(manifold->getBody1());
    if (!first || !second || !first->getUserObject() || !second->getUserObject()) return;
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
                                       const btPersistentManifold& manifold, bool bodyIsFirst,
                                       ContactEventKind kind) {
    auto found = m_callbacks.find(body.getUserObject());
    if (found == m_callbacks.end()) return;
    CollisionCallback& callback = found->second;
    if ((static_cast<uint32_t>(other.getGroup()) & callback.mask) == 0) return;
    callback.other = other.getUserObject();
    if (manifold.getNumContacts() > 0) {
        const btManifoldPoint& p = manifold.getContactPoint(0);
        ContactPoint& point = callback.point;
        point.distance = p.getDistance();
        if (bodyIsFirst) {
            point.positionOnA = fromBt(p.getPositionWorldOnA());
            point.positionOnB = fromBt(p.getPositionWorldOnB());
            point.normalOnB = fromBt(p.m_normalWorldOnB);
        } else {
            point.positionOnA = fromBt(p.getPositionWorldOnB());
            point.positionOnB = fromBt(p.getPositionWorldOnA());
            point.normalOnB = fromBt(-p.m_normalWorldOnB);
        }
    }
    if (kind == ContactEventKind::Begin) {
        if (!callback.pendingBegin) {
            callback.pendingBegin = true;
            m_pendingBegin.push_back(&callback);
        }
    } else if (!callback.pendingEnd) {
        callback.pendingEnd = true;
        m_pendingEnd.push_back(&callback);
    }
}

// --- rays -------------------------------------------------------------------

InterfacePhysicsOwner* PhysicsManager::rayCastFromObject(InterfacePhysicsOwner* object,
                                                         const Vector3& target, Vector3& hitPoint,
                                                         Vector3& hitNormal) {
    if (!object) return nullptr;
    const PhysicObject* self = object->getPhysicObject();
    if (!self) return nullptr;
    auto counts = [object, self](const PhysicObject& hit) {
        return hit.getUserObject() != object && PhysicObject::collidesWith(hit, *self) &&
               !hit.isEthereal();
    };
    return nearestHit(m_world.get(), object->getPhysicsPosition(), target, counts, hitPoint,
                      hitNormal);
}

InterfacePhysicsOwner* PhysicsManager::rayCast(const Vector3& from, const Vector3& to, int32_t mask,
                                               Vector3& hitPoint, Vector3& hitNormal) {
    auto counts = [mask](const PhysicObject& hit) { return (hit.getGroup() & mask) != 0; };
    return nearestHit(m_world.get(), from, to, counts, hitPoint, hitNormal);
}

// --- teardown ---------------------------------------------------------------

void PhysicsManager::clear() {
    m_callbacks.clear();
    m_pendingBegin.clear();
    m_pendingEnd.clear();
    m_delivering.clear();
    runRemovals();
    m_pendingAdditions.clear();
    // Owners keep their bodies; they only leave the (dying) world.
    for (PhysicObject* object : m_objects) {
        if (object->isInWorld() && m_world) object->removeFromWorld(*m_world);
        object->setInWorld(false);
        object->m_listIndex = -1;
    }
    m_objects.clear();
    m_world.reset();
    m_solver.reset();
    m_broadphase.reset();
    m_dispatcher.reset();
    m_configuration.reset();
    m_debugDrawer.reset();
    m_ghostPairCallback.reset();
    // Shapes after the world (its pair caches still refer to them), and
    // descriptions after the shapes (mesh shapes refer to their triangles).
    m_shapes.clear();
    m_compoundChildren.clear();
    m_descriptions.clear();
}
