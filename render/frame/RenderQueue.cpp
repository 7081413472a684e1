#include "render/frame/RenderQueue.h"

#include "render/frame/RenderObject.h"

#include <algorithm>
#include <functional>

bool compareRenderEntries(const RenderEntry& a, const RenderEntry& b)
{
    const std::less<const void*> before;
    if (a.variant != b.variant)
        return before(a.variant, b.variant);
    if (a.material != b.material)
        return before(a.material, b.material);
    if (a.mesh != b.mesh)
        return before(a.mesh, b.mesh);
    return a.renderObject->getDistance() < b.renderObject->getDistance();
}

void sortRenderEntries(RenderEntryList& list) { std::stable_sort(list.begin(), list.end(), compareRenderEntries); }

void removeRenderEntries(RenderEntryList& list, const RenderObject* record)
{
    list.erase(
        std::remove_if(list.begin(), list.end(), [record](const RenderEntry& e) { return e.renderObject == record; }),
        list.end());
}

void RenderQueue::clear()
{
    for (RenderEntryList* list : lists()) {
        list->clear();
        list->reserve(list == &opaque_ ? kOpaqueReserve : kListReserve);
    }
}

void RenderQueue::sort()
{
    for (RenderEntryList* list : lists())
        sortRenderEntries(*list);
}

void RenderQueue::removeRenderObject(const RenderObject* record)
{
    for (RenderEntryList* list : lists())
        removeRenderEntries(*list, record);
}

RenderEntryList* RenderQueue::getListOfPass(int pass)
{
    switch (pass) {
    case kPassOpaque: return &opaque_;
    case kPassSpecular: return &specular_;
    case kPassAlphaColor: return &alphaColor_;
    case kPassAlphaNormals: return &alphaNormals_;
    case kPassAlphaDepth: return &alphaDepth_;
    case kPassAlphaLight: return &alphaLight_;
    default: return nullptr;
    }
}
