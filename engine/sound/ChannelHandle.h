#pragma once

#include "engine/util/HandleTable.h"

#include <cstddef>

class ChannelInterface;

// What world objects and scripts keep of a playing instance: a
// generation-checked handle into the table of live channels. Once the
// channel is stopped or deleted the handle resolves to nothing, so a late
// call on it does nothing. Main thread only.
struct ChannelHandle : Handle {
    ChannelHandle() = default;
    explicit ChannelHandle(Handle handle) : Handle(handle) { }

    bool isNone() const { return isNull(); }
    // The live channel, or null.
    ChannelInterface* get() const;
};

// The table of live channels behind the handles; channels register
// themselves when made and leave when destroyed. A process-wide service.
namespace channelregistry {
using Table = HandleTable<ChannelInterface>;
ChannelHandle add(ChannelInterface* channel);
void remove(ChannelHandle handle);
size_t liveCount();
} // namespace channelregistry
