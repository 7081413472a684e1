/*
 * Unqueues a record from the running renderer, if there is one, then frees it; a second execute
 * finds no record and returns.
 */
#include "render/frame/RemoveRenderObjectEvent.h"

#include "render/frame/RenderRecordSink.h"
#include "render/frame/RenderObject.h"

RemoveRenderObjectEvent::RemoveRenderObjectEvent(std::unique_ptr<RenderObject> record) : record_(std::move(record)) { }

RemoveRenderObjectEvent::~RemoveRenderObjectEvent() = default;

void RemoveRenderObjectEvent::execute()
{
    if (!record_)
        return;
    if (RenderRecordSink* renderer = RenderRecordSink::get())
        renderer->removeRenderObject(record_.get());
    // Has to follow the removal, which still needs the live record.
    record_.reset();
}
