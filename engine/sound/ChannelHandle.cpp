#include "engine/sound/ChannelHandle.h"

#include <vector>

namespace {

struct Slot {
    ChannelInterface* channel = nullptr;
    uint32_t generation = 1; // the generation the next occupant gets
};

struct Registry {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    size_t live = 0;
};

// Never destroyed: channels of static owners (the game's SoundManager) leave
// it during static destruction.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

} // namespace

ChannelInterface* ChannelHandle::get() const
{
    const Registry& r = registry();
    if (generation == 0 || slot >= r.slots.size())
        return nullptr;
    const Slot& s = r.slots[slot];
    return (s.channel && s.generation == generation) ? s.channel : nullptr;
}

namespace channelregistry {

ChannelHandle add(ChannelInterface* channel)
{
    Registry& r = registry();
    uint32_t index;
    if (!r.freeSlots.empty()) {
        index = r.freeSlots.back();
        r.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.push_back({});
    }
    Slot& s = r.slots[index];
    s.channel = channel;
    ++r.live;
    return {index, s.generation};
}

void remove(ChannelHandle handle)
{
    Registry& r = registry();
    if (handle.get() == nullptr)
        return;
    Slot& s = r.slots[handle.slot];
    s.channel = nullptr;
    if (++s.generation == 0)
        s.generation = 1;
    r.freeSlots.push_back(handle.slot);
    --r.live;
}

size_t liveCount()
{
    return registry().live;
}

} // namespace channelregistry
