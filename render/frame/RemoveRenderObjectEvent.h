#pragma once
// Takes a render record out of the running renderer's queues and deletes
// it; queued on the renderer under "uploadComplead" by objects that drop
// copies of their records once the uploads are done. Owns the record: an
// event dropped unrun still deletes it. Main thread.

#include "engine/loading/Event.h"

#include <memory>

class RenderObject;

class RemoveRenderObjectEvent final : public Event {
public:
    explicit RemoveRenderObjectEvent(std::unique_ptr<RenderObject> record);
    ~RemoveRenderObjectEvent() override;
    void execute() override;

private:
    std::unique_ptr<RenderObject> record_;
};
