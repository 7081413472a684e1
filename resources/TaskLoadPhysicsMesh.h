#pragma once
// Builds one level object's collision shapes: `run` (loader thread) copies
// what the build needs of the object's meshes into its
// `MeshLoadPhysicsEvent` and parses the shape descriptions and triangle
// meshes, `finish` (main thread) makes the bodies. Owns the event; deleting
// the task unrun (at shutdown) only frees the descriptions. Queued by
// `CallMeshLoadEvent` once the object's mesh has loaded. An owner (the
// section being loaded) is expected.

#include "engine/loading/InterfaceTask.h"

#include <memory>
#include <string>
#include <vector>

class Mesh;
class MeshLoadPhysicsEvent;

// The meshes one physics build reads, as the level reader named them: the
// object's own and one per collision and slippery set, in the order of the
// event's sets (null where a set names none). Owned by the cache. The
// collision meshes are requested after the object's mesh, so they are read
// on the loader thread, after their own load tasks (the queue is FIFO).
struct PhysicsMeshes {
    Mesh* object = nullptr;
    std::vector<Mesh*> collision;
    std::vector<Mesh*> slippery;
};

class TaskLoadPhysicsMesh final : public InterfaceTask {
public:
    TaskLoadPhysicsMesh(LoaderCounter* owner, std::unique_ptr<MeshLoadPhysicsEvent> event, PhysicsMeshes meshes);
    ~TaskLoadPhysicsMesh() override;
    void run() override;

    MeshLoadPhysicsEvent* getEvent() const { return event_.get(); }
    // The path of the object's mesh, whose collision sets are built.
    std::string getSourceName() const override;

protected:
    void complete() override;

private:
    std::unique_ptr<MeshLoadPhysicsEvent> event_;
    PhysicsMeshes meshes_;
};
