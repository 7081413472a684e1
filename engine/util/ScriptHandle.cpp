#include "engine/util/ScriptHandle.h"

ScriptHandle ScriptHandleTable::acquire(void* target)
{
    uint32_t index;
    if (freeHead_ != kNoSlot) {
        index = freeHead_;
        freeHead_ = slots_[index].nextFree;
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.target = target;
    slot.generation += 1; // even (free) -> odd (live)
    slot.nextFree = kNoSlot;
    ++live_;
    return ScriptHandle{index, slot.generation};
}

void ScriptHandleTable::release(ScriptHandle handle)
{
    if (resolve(handle) == nullptr) {
        return;
    }
    Slot& slot = slots_[handle.slot];
    slot.target = nullptr;
    // Odd -> even. Skipping 0 on wrap is implicit: 0xffffffff is odd, +1 gives 0
    // which is even (free), and the next acquire makes it 1.
    slot.generation += 1;
    slot.nextFree = freeHead_;
    freeHead_ = handle.slot;
    --live_;
}
