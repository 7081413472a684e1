/*
 * Routes the emitters' questions about their surroundings to the one world held in openWorld. The
 * two lookups report false without a world and leave their output untouched, while a ray falls
 * back to the physics world.
 */
#include "particles/EmitterWorld.h"

#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/PhysicsOwner.h"

namespace {

// Borrowed, not owned: whoever sets a world must set null before destroying it.
EmitterWorld* openWorld = nullptr;

bool physicsRay(const Vector3& from, const Vector3& to, Vector3& hit, int32_t& group)
{
    Vector3 normal;
    InterfacePhysicsOwner* owner = PhysicsManager::getInstance().rayCast(from, to, -1, hit, normal);
    if (!owner)
        return false;
    const PhysicObject* body = owner->getPhysicObject();
    // An owner without a body still counts as a hit, with group 0.
    group = body ? body->getGroup() : 0;
    return true;
}

} // namespace

bool EmitterWorld::castRay(const Vector3& from, const Vector3& to, Vector3& hit, int32_t& group)
{
    return physicsRay(from, to, hit, group);
}

EmitterWorld* EmitterWorld::get() { return openWorld; }
void EmitterWorld::set(EmitterWorld* world) { openWorld = world; }

bool EmitterWorld::ownerFrame(const InterfaceWorldObject* owner, EmitterOwnerFrame& frame)
{
    return owner && openWorld && openWorld->getOwnerFrame(*owner, frame);
}

bool EmitterWorld::objectPosition(const std::string& name, Vector3& position)
{
    return openWorld && openWorld->findObjectPosition(name, position);
}

bool EmitterWorld::ray(const Vector3& from, const Vector3& to, Vector3& hit, int32_t& group)
{
    return openWorld ? openWorld->castRay(from, to, hit, group) : physicsRay(from, to, hit, group);
}
