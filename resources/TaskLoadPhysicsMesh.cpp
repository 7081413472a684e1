/*
 * Fills a physics event from the loaded meshes, has it build its shapes, and creates its objects
 * when the task completes. The sets must be filled before buildShapes, which works on what the
 * event holds by then.
 */
#include "resources/TaskLoadPhysicsMesh.h"

#include "engine/physics/MeshLoadPhysicsEvent.h"
#include "platform/core/Log.h"
#include "render/device/Mesh.h"

namespace {

// The name, box and (for collision sets) triangles of a mesh that has loaded.
MeshLoadPhysicsEvent::MeshData meshDataOf(Mesh* mesh, bool withTriangles)
{
    MeshLoadPhysicsEvent::MeshData data;
    // A null mesh, as for a set that names none, returns the data as constructed.
    if (!mesh)
        return data;
    data.present = true;
    data.name = mesh->getName();
    // The box comes from the file header, so a mesh without data passes on its name but no box.
    if (mesh->hasData()) {
        const MeshHeader& header = mesh->getHeader();
        data.hasBox = true;
        data.boxMin = Vector3(header.boxMin[0], header.boxMin[1], header.boxMin[2]);
        data.boxMax = Vector3(header.boxMax[0], header.boxMax[1], header.boxMax[2]);
    }
    if (withTriangles) {
        mesh->buildTriangleList(); // once; later calls keep the list
        data.triangles = mesh->getTrianglePositions();
    }
    return data;
}

void fillSets(std::vector<MeshLoadPhysicsEvent::Set>& sets, const std::vector<Mesh*>& meshes)
{
    // Sets and meshes pair by index and the shorter list ends the loop: with three sets and two
    // meshes, the third set is left as it was.
    for (size_t i = 0; i < sets.size() && i < meshes.size(); ++i)
        sets[i].mesh = meshDataOf(meshes[i], true);
}

} // namespace

TaskLoadPhysicsMesh::TaskLoadPhysicsMesh(LoaderCounter* owner, std::unique_ptr<MeshLoadPhysicsEvent> event,
                                         PhysicsMeshes meshes)
    : InterfaceTask(owner), event_(std::move(event)), meshes_(std::move(meshes))
{
    if (!owner)
        debugLog("ERROR TaskLoadPhysicsMesh -> queued without an owner");
}

TaskLoadPhysicsMesh::~TaskLoadPhysicsMesh() = default;

void TaskLoadPhysicsMesh::run()
{
    if (!event_)
        return;
    // Only the name and box are taken from the object's own mesh; triangles are gathered for the
    // sets alone.
    if (meshes_.object)
        event_->mesh = meshDataOf(meshes_.object, false);
    fillSets(event_->collisionSets, meshes_.collision);
    fillSets(event_->slipperySets, meshes_.slippery);
    event_->buildShapes();
}

void TaskLoadPhysicsMesh::complete()
{
    if (event_)
        event_->createObjects();
}

std::string TaskLoadPhysicsMesh::getSourceName() const
{
    return meshes_.object ? meshes_.object->getPath() : std::string();
}
