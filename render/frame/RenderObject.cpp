#include "render/frame/RenderObject.h"

const Box* RenderObject::getMeshBounds() const
{
    // The mesh's header box; no mesh type carries one yet.
    return nullptr;
}
