/*
 * Reads a mesh file, has the mesh parse the bytes, and builds its triangle list if the task was
 * made to.
 */
#include "resources/TaskLoadMesh.h"

#include "platform/core/Log.h"
#include "render/device/Mesh.h"

void TaskLoadMesh::run()
{
    if (!readFile())
        return;
    // Stays null if the mesh gives no reason; the trace then says "unreadable".
    const char* reason = nullptr;
    if (!target_->readFile(std::move(buffer_), &reason)) {
        debugLog("ERROR TaskLoadMesh -> %s: %s", path_.c_str(), reason ? reason : "unreadable");
        failLoading(path_);
        return;
    }
    if (buildTriangles_)
        target_->buildTriangleList();
}

void TaskLoadMesh::complete() { target_->setLoaded(); }
