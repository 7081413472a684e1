#pragma once
// A particle type bound to its record: the pool (one array of records, sized
// at construction and never resized) and its block allocator. Every emitter
// of the type holds at most one contiguous block of the pool; the blocks in
// use tile the front of the array, so one copy of the used part feeds the
// draw batch. An emitter reads its block start through a cell the pool owns:
// when a block is given back everything behind it moves down and the cells
// are corrected, so running emitters follow without being told.
// Owned by ParticleManager; main thread only.

#include "particles/InterfaceParticleType.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

template <class T> class ParticleType : public InterfaceParticleType {
public:
    using Record = T;

    // What allocateBlock hands out: the granted count (0 when nothing was
    // taken), the slot's position and its cell.
    struct Block {
        unsigned granted = 0;
        unsigned index = 0;
        T** cell = nullptr;
    };

    explicit ParticleType(const ParticleTypeSettings& settings)
        : InterfaceParticleType(settings), records_(size_t(numParticles_), T{})
    {
    }

    // Takes one block of at most `count` records at the end of the used part,
    // in the first free slot (or a new one). Nothing is taken for a count of
    // 0 or a full pool.
    Block allocateBlock(unsigned count)
    {
        Block block;
        const uint64_t used = uint64_t(usedParticles_);
        const uint64_t capacity = uint64_t(numParticles_);
        uint64_t granted = count;
        if (granted + used > capacity)
            granted = capacity - used;
        if (granted == 0)
            return block;
        while (block.index < slots_.size() && slots_[block.index] != nullptr)
            ++block.index;
        if (block.index == slots_.size()) {
            slots_.push_back(nullptr); // a deque keeps the other cells where they are
            blockSizes_.push_back(0);
        }
        slots_[block.index] = records_.data() + used;
        blockSizes_[block.index] = uint32_t(granted);
        usedParticles_ = int(used + granted);
        block.granted = unsigned(granted);
        block.cell = &slots_[block.index];
        return block;
    }

    // Gives a block back: every record behind it moves down over it, the
    // cells above it follow, and its slot becomes free. An index that holds
    // no block is ignored.
    void freeBlock(unsigned blockIndex)
    {
        if (blockIndex >= slots_.size() || slots_[blockIndex] == nullptr)
            return;
        T* start = slots_[blockIndex];
        const uint32_t size = blockSizes_[blockIndex];
        blockSizes_[blockIndex] = 0;
        T* end = records_.data() + records_.size();
        std::copy(start + size, end, start); // one overlapping move down
        for (T*& cell : slots_)
            if (cell != nullptr && cell > start)
                cell -= size;
        slots_[blockIndex] = nullptr;
        usedParticles_ -= int(size);
    }

    void getParticleArray(void*& data, int& stride) override
    {
        data = records_.data();
        stride = int(sizeof(T));
    }

    T* getRecords() { return records_.data(); }
    const T* getRecords() const { return records_.data(); }
    // The block-start cells, one per slot ever taken, null for a free one.
    const std::deque<T*>& getBlockSlots() const { return slots_; }

private:
    std::vector<T> records_;
    std::deque<T*> slots_;
};
