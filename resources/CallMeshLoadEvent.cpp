/*
 * Moves an object's physics event and the meshes it reads into one pending task at the moment it
 * is executed.
 */
#include "resources/CallMeshLoadEvent.h"

#include "engine/loading/TaskQueue.h"
#include "engine/physics/MeshLoadPhysicsEvent.h"

CallMeshLoadEvent::CallMeshLoadEvent(LoaderCounter* owner, std::unique_ptr<MeshLoadPhysicsEvent> event,
                                     PhysicsMeshes meshes, TaskQueue* pending)
    : owner_(owner), event_(std::move(event)), meshes_(std::move(meshes)), pending_(pending ? pending : &pendingTasks())
{
}

CallMeshLoadEvent::~CallMeshLoadEvent() = default;

void CallMeshLoadEvent::execute()
{
    if (!event_)
        return; // runs once
    // Moving event_ out leaves it null, which is what the test above relies on.
    pending_->push(std::make_unique<TaskLoadPhysicsMesh>(owner_, std::move(event_), std::move(meshes_)));
}
