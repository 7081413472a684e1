#include "engine/sound/ChannelHandle.h"

#include "engine/util/ProcessService.h"

ChannelInterface* ChannelHandle::get() const
{
    const channelregistry::Table* table = ProcessService<channelregistry::Table>::find();
    return table ? table->resolve(*this) : nullptr;
}

namespace channelregistry {

ChannelHandle add(ChannelInterface* channel) { return ChannelHandle(ProcessService<Table>::get().acquire(channel)); }

void remove(ChannelHandle handle)
{
    // The table goes after the sound manager; a channel that outlives it
    // (destroyed at exit after it) has nothing to leave.
    if (Table* table = ProcessService<Table>::find())
        table->release(handle);
}

size_t liveCount()
{
    const Table* table = ProcessService<Table>::find();
    return table ? table->liveCount() : 0;
}

} // namespace channelregistry
