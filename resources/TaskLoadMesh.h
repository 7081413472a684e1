#pragma once
// Reads and checks a ".mesh" file into the mesh (streams and subsets into the
// file bytes); the finish marks the mesh loaded, which sends its
// "eventLoaded", also after a failed read. A collision mesh also gets its
// triangle list here; a render mesh only when a physics build first asks for
// it (also on the loader thread), so meshes that are only drawn never hold
// one. Made by `LoadManager` on the main thread; `run` on the loader thread,
// `finish` on the main thread.

#include "engine/loading/TaskLoadFile.h"

class Mesh;

class TaskLoadMesh final : public TaskLoadFile<Mesh> {
public:
    TaskLoadMesh(LoaderCounter* owner, std::string path, Mesh* mesh, bool buildTriangles)
        : TaskLoadFile(owner, std::move(path), mesh), buildTriangles_(buildTriangles)
    {
    }
    void run() override;

protected:
    void complete() override;

private:
    bool buildTriangles_;
};
