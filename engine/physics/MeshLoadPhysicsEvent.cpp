/*
 * Turns the collision sets read for one object into physics bodies in two steps. buildShapes
 * parses the sets into descriptions; createObjects then gives those descriptions to the physics
 * manager, sets friction and hands the slippery bodies to their keeper.
 */
#include "engine/physics/MeshLoadPhysicsEvent.h"

#include <btBulletCollisionCommon.h>

#include "engine/physics/KinematicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/PhysicsOwner.h"
#include "engine/physics/RigidObject.h"
#include "engine/physics/ShapeParser.h"

namespace {

constexpr const char* kNoMeshName = "no_mesh";
constexpr const char* kSlipperySuffix = "_slippery";

// Null says that no mesh was named, as distinct from a pointer to an empty list, which is a named
// mesh without triangles.
const std::vector<Vector3>* trianglesOf(const MeshLoadPhysicsEvent::MeshData& mesh)
{
    return mesh.present ? &mesh.triangles : nullptr;
}

CollisionSet collisionSetOf(const MeshLoadPhysicsEvent::Set& set)
{
    return CollisionSet{set.attributes, trianglesOf(set.mesh)};
}

} // namespace

MeshLoadPhysicsEvent::MeshLoadPhysicsEvent() = default;
MeshLoadPhysicsEvent::~MeshLoadPhysicsEvent() = default;

void MeshLoadPhysicsEvent::buildShapes()
{
    // These entries point at the triangle lists inside collisionSets, which must stay unchanged
    // until the description is built.
    std::vector<CollisionSet> sets;
    sets.reserve(collisionSets.size());
    for (const Set& set : collisionSets)
        sets.push_back(collisionSetOf(set));
    description = buildCollisionDescription(sets, scale);

    slipperyDescriptions.clear();
    for (const Set& set : slipperySets)
        slipperyDescriptions.push_back(parseShapeAttributes(set.attributes, trianglesOf(set.mesh)));
}

void MeshLoadPhysicsEvent::createObjects()
{
    PhysicsManager& manager = PhysicsManager::getInstance();
    const std::string baseName = mesh.present ? mesh.name : std::string(kNoMeshName);

    // Sets and descriptions are paired by index; the second bound means nothing is made when
    // buildShapes has not run.
    for (size_t i = 0; i < slipperySets.size() && i < slipperyDescriptions.size(); ++i) {
        // An element without a name of its own takes one from the object's mesh: rock gives
        // rock_slippery, and no mesh gives no_mesh_slippery.
        const std::string name = getAttributeString(slipperySets[i].attributes, "name", baseName + kSlipperySuffix);
        std::unique_ptr<RigidObject> slippery =
            manager.createRigidBody(name, defaultOwner, position, std::move(slipperyDescriptions[i]), mass,
                                    kSlipperyGroup, kSlipperyMask, true, addNow);
        if (!slippery)
            continue;
        slippery->getCollisionObject()->setFriction(kSlipperyFriction);
        // Recorded before the moves below empty the pointer.
        slipperyBodies.push_back(slippery.get());
        if (section)
            section->keepPhysicBody(std::move(slippery));
        else
            manager.removeObject(std::move(slippery)); // nobody to keep it
    }
    slipperyDescriptions.clear();

    // An object without a collision shape of its own still gets its slippery bodies above.
    if (!description)
        return;
    if (kinematic) {
        body = manager.createKinematicObject(owner, position, rotation, std::move(description), group, mask, addNow);
        if (mesh.present && mesh.hasBox && owner) {
            // A box from y = 0 to y = 1.8 gives an offset of -0.9, half the height downwards.
            const float height = mesh.boxMax.y - mesh.boxMin.y;
            owner->setPhysicsCenterOffset(Vector3(0.0f, -height / 2, 0.0f));
        }
        return;
    }
    RigidObject* rigid = manager.createRigidObject(baseName, owner, position, std::move(description), mass, group, mask,
                                                   response, addNow);
    body = rigid;
    if (!rigid)
        return;
    rigid->getCollisionObject()->setFriction(friction);
    rigid->disableSimulation();
}
