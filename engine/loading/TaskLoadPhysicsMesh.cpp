/*
 * Drives one event through its two halves: run builds the shapes and complete turns them into
 * bodies, so run must come first.
 */
#include "engine/loading/TaskLoadPhysicsMesh.h"

#include "engine/physics/MeshLoadPhysicsEvent.h"
#include "render/device/Mesh.h"
#include "platform/core/Log.h"

TaskLoadPhysicsMesh::TaskLoadPhysicsMesh(LoaderCounter* owner, std::unique_ptr<MeshLoadPhysicsEvent> event)
    : InterfaceTask(owner), event_(std::move(event))
{
    if (!owner)
        debugLog("ERROR TaskLoadPhysicsMesh -> queued without an owner");
}

// Defined here because destroying the unique_ptr needs the full event type, which the header only
// forward-declares.
TaskLoadPhysicsMesh::~TaskLoadPhysicsMesh() = default;

void TaskLoadPhysicsMesh::run()
{
    if (event_)
        event_->buildShapes();
}

void TaskLoadPhysicsMesh::complete()
{
    if (event_)
        event_->createObjects();
}

std::string TaskLoadPhysicsMesh::getSourceName() const
{
    return event_ && event_->mesh ? event_->mesh->getPath() : std::string();
}
