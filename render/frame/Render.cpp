#include "render/frame/Render.h"

#include "render/frame/NodeSceneRenderNimbrel.h"

#include <algorithm>

RenderNimbrel::RenderNimbrel() = default;
RenderNimbrel::~RenderNimbrel() = default;

void RenderNimbrel::render()
{
    // Nothing is uploaded yet, so the uploads are complete at once.
    if (uploadDoneNotice_) {
        *uploadDoneNotice_ = true;
        uploadDoneNotice_ = nullptr;
    }
}

NodeSceneRender* RenderNimbrel::newNodeSceneRender(const InterfaceRenderSection& section)
{
    nodes_.push_back(std::make_unique<NodeSceneRenderNimbrel>(section));
    return nodes_.back().get();
}

void RenderNimbrel::addRenderObject(RenderObject* record)
{
    if (record && std::find(dynamicRecords_.begin(), dynamicRecords_.end(), record) == dynamicRecords_.end())
        dynamicRecords_.push_back(record);
}

void RenderNimbrel::removeRenderObject(RenderObject* record)
{
    if (!record)
        return;
    dynamicRecords_.erase(std::remove(dynamicRecords_.begin(), dynamicRecords_.end(), record), dynamicRecords_.end());
    playerQueue_.removeRenderObject(record);
    golemQueue_.removeRenderObject(record);
    edgeList_.removeRenderObject(record);
}
