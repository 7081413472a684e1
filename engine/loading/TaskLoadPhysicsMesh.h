#pragma once
// Builds one level object's collision shapes: `run` (loader thread) parses
// the shape descriptions and triangle meshes of its `MeshLoadPhysicsEvent`,
// `finish` (main thread) makes the bodies. Owns the event; deleting the task
// unrun (at shutdown) only frees the descriptions. Queued by
// `CallMeshLoadEvent` once the object's mesh has loaded. An owner (the
// section being loaded) is expected.

#include "engine/loading/InterfaceTask.h"

#include <memory>

class MeshLoadPhysicsEvent;

class TaskLoadPhysicsMesh final : public InterfaceTask {
public:
    TaskLoadPhysicsMesh(LoaderCounter* owner, std::unique_ptr<MeshLoadPhysicsEvent> event);
    ~TaskLoadPhysicsMesh() override;
    void run() override;

    MeshLoadPhysicsEvent* getEvent() const { return event_.get(); }
    // The path of the object's mesh, whose collision sets are built.
    std::string getSourceName() const override;

protected:
    void complete() override;

private:
    std::unique_ptr<MeshLoadPhysicsEvent> event_;
};
