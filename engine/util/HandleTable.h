#pragma once
// Generation-checked handles: what a script or a far-away holder keeps of an
// object it does not own (a world object or a controller held by a script, a
// playing sound channel held by a world object). A HandleTable<T> gives each
// live object a slot; a handle is the slot and its generation. Releasing a
// slot bumps its generation, so every handle still held resolves to null
// from then on and never touches freed memory. Freed slots are reused; a
// live slot holds an odd generation and a free one an even generation, so
// the null handle (generation 0) never resolves, also after a slot's
// generation wraps. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

struct Handle {
    uint32_t slot = 0;
    uint32_t generation = 0; // 0: the null handle

    bool isNull() const { return generation == 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
};

template <class T> class HandleTable {
public:
    Handle acquire(T* target)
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
        return Handle{index, slot.generation};
    }

    // A stale or null handle: nothing.
    void release(Handle handle)
    {
        if (resolve(handle) == nullptr)
            return;
        Slot& slot = slots_[handle.slot];
        slot.target = nullptr;
        slot.generation += 1; // odd -> even; 0xffffffff wraps to the free 0
        slot.nextFree = freeHead_;
        freeHead_ = handle.slot;
        --live_;
    }

    // The live object behind the handle, or null.
    T* resolve(Handle handle) const
    {
        if (handle.isNull() || handle.slot >= slots_.size())
            return nullptr;
        const Slot& slot = slots_[handle.slot];
        return slot.generation == handle.generation ? slot.target : nullptr;
    }

    size_t liveCount() const { return live_; }

private:
    static constexpr uint32_t kNoSlot = 0xffffffffu;
    struct Slot {
        T* target = nullptr;
        uint32_t generation = 0; // odd while live, even while free
        uint32_t nextFree = kNoSlot;
    };
    std::vector<Slot> slots_;
    uint32_t freeHead_ = kNoSlot;
    size_t live_ = 0;
};
