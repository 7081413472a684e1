#pragma once
// Reads and parses a ".mesh" file into the mesh (streams, subsets, triangle list); the finish marks the mesh loaded, which sends its "eventLoaded", also after a failed read.
// Made by `LoadManager` on the main thread; `run` on the loader thread,
// `finish` on the main thread.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"

#include <memory>
#include <string>

class Mesh;

class TaskLoadMesh final : public InterfaceTask {
public:
    TaskLoadMesh(LoaderCounter* owner, std::string path, Mesh* target);
    void run() override;

    const std::string& getPath() const { return path_; }
    std::string getSourceName() const override { return path_; }

protected:
    void complete() override;

private:
    std::string path_;
    std::unique_ptr<FileBuffer> buffer_; // passes to the target on success
    Mesh* target_;                         // not owned
};
