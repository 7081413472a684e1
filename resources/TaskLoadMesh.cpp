#include "resources/TaskLoadMesh.h"

#include "render/device/Mesh.h"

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
