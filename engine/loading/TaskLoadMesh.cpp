/*
 * Reading and parsing share one failure path: a file that cannot be read is never parsed, and
 * triangles are listed only for a mesh that parsed.
 */
#include "engine/loading/TaskLoadMesh.h"

#include "render/device/Mesh.h"

TaskLoadMesh::TaskLoadMesh(LoaderCounter* owner, std::string path, Mesh* target)
    : InterfaceTask(owner), path_(std::move(path)), buffer_(std::make_unique<FileBuffer>(path_, true)), target_(target)
{
}

void TaskLoadMesh::run()
{
    if (!buffer_->load() || !target_->readFile(std::move(buffer_))) {
        failLoading(path_);
        return;
    }
    target_->buildTriangleList();
}

void TaskLoadMesh::complete()
{
    target_->setLoaded();
}
