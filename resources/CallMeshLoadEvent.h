#pragma once
// Queued by the level reader under "eventLoaded" on an object's mesh (or run
// at once for an object without one): when it runs, the object's physics
// build goes to the loader as a `TaskLoadPhysicsMesh` counted against the
// owner, with the meshes its sets read. Owns the physics event until then;
// dropped unrun, it deletes it. Main thread.

#include "engine/loading/Event.h"
#include "resources/TaskLoadPhysicsMesh.h"

#include <memory>

class LoaderCounter;
class MeshLoadPhysicsEvent;
class TaskQueue;

class CallMeshLoadEvent final : public Event {
public:
    // `pending` defaults to the process-wide pending queue.
    CallMeshLoadEvent(LoaderCounter* owner, std::unique_ptr<MeshLoadPhysicsEvent> event, PhysicsMeshes meshes,
                      TaskQueue* pending = nullptr);
    ~CallMeshLoadEvent() override;
    void execute() override;

private:
    LoaderCounter* owner_;
    std::unique_ptr<MeshLoadPhysicsEvent> event_;
    PhysicsMeshes meshes_;
    TaskQueue* pending_;
};
