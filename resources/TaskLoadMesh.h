#pragma once
// Reads and parses a ".mesh" file into the mesh (streams, subsets, triangle list); the finish marks the mesh loaded, which sends its "eventLoaded", also after a failed read.
// Made by `LoadManager` on the main thread; `run` on the loader thread,
// `finish` on the main thread.

#include "engine/loading/TaskLoadFile.h"

class Mesh;

class TaskLoadMesh final : public TaskLoadFile<Mesh> {
public:
    using TaskLoadFile::TaskLoadFile;
    void run() override;

protected:
    void complete() override;
};
