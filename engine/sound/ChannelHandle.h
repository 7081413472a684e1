#pragma once

#include <cstddef>
#include <cstdint>

class ChannelInterface;

// What world objects and scripts keep of a playing instance: a slot and a
// generation. Once the channel is stopped or deleted the handle resolves to
// nothing, so a late call on it does nothing. Main thread only.
struct ChannelHandle {
    uint32_t slot = 0;
    uint32_t generation = 0; // 0: no channel

    bool isNone() const { return generation == 0; }
    // The live channel, or null.
    ChannelInterface* get() const;
    bool operator==(const ChannelHandle&) const = default;
};

// The table of live channels behind the handles; channels register
// themselves when made and leave when destroyed.
namespace channelregistry {
ChannelHandle add(ChannelInterface* channel);
void remove(ChannelHandle handle);
size_t liveCount();
} // namespace channelregistry
