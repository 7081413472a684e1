#include "render/frame/RenderObject.h"

#include "render/device/Mesh.h"

bool RenderObject::getMeshBox(Box& out) const
{
    if (!mesh)
        return false;
    const MeshHeader& h = mesh->getHeader();
    out.min = {h.boxMin[0], h.boxMin[1], h.boxMin[2]};
    out.max = {h.boxMax[0], h.boxMax[1], h.boxMax[2]};
    return true;
}
