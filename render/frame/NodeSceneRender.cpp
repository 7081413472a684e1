#include "render/frame/NodeSceneRender.h"

#include "render/frame/InterfaceRenderSection.h"

#include <algorithm>

namespace {

bool contains(const std::vector<RenderObject*>& list, const RenderObject* record)
{
    return std::find(list.begin(), list.end(), record) != list.end();
}

// Erases the first occurrence; true when there was one.
bool eraseFirst(std::vector<RenderObject*>& list, const RenderObject* record)
{
    auto it = std::find(list.begin(), list.end(), record);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

NodeSceneRender::NodeSceneRender(const InterfaceRenderSection& section)
    : section_(section), pendingObjects_(section.getRenderRecords()),
      pendingLowObjects_(section.getLowDetailRenderRecords())
{
}

NodeSceneRender::~NodeSceneRender() = default;

bool NodeSceneRender::holds(const RenderObject* record) const
{
    return contains(pendingObjects_, record) || contains(objects_, record) || contains(pendingLowObjects_, record)
        || contains(lowObjects_, record);
}

void NodeSceneRender::addRenderObject(RenderObject* record, bool lowDetail)
{
    if (!record || holds(record))
        return;
    (lowDetail ? pendingLowObjects_ : pendingObjects_).push_back(record);
    changed_ = true;
}

void NodeSceneRender::removeRenderObject(RenderObject* record)
{
    if (eraseFirst(objects_, record) || eraseFirst(lowObjects_, record) || eraseFirst(pendingObjects_, record)
        || eraseFirst(pendingLowObjects_, record))
        changed_ = true;
}

void NodeSceneRender::computeSphere()
{
    const Vector3& low = section_.getBoundsMin();
    const Vector3& high = section_.getBoundsMax();
    const Vector3 centre = (low + high) * 0.5f;
    sphere_ = Vector4(centre.x, centre.y, centre.z, vec3Length(low - centre));
}
