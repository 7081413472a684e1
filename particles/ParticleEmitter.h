#pragma once
// An emitter bound to a record type: the particle type whose pool it draws
// its records from, the count it asks for and the one block it holds. The
// block's first record is read through the pool's cell at every use, and
// every loop over the emitter's records runs over the granted block size,
// never over the requested count. The kinds (update, emission) derive from
// this. Live emitters are owned by ParticleManager; main thread only.

#include "particles/InterfaceParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleType.h"
#include "platform/core/Log.h"

#include <string>

template <class T> class ParticleEmitter : public InterfaceParticleEmitter {
public:
    // The type of that name; none when no type has it, or when the type has
    // another record.
    ParticleEmitter(unsigned numParticles, const std::string& typeName)
        : ParticleEmitter(numParticles, ParticleManager::getInstance()->findType(typeName))
    {
    }
    ParticleEmitter(unsigned numParticles, InterfaceParticleType* type)
        : particleType_(dynamic_cast<ParticleType<T>*>(type)), numParticles_(numParticles)
    {
    }
    ~ParticleEmitter() override
    {
        releaseParticles();
        particleType_ = nullptr;
    }

    // Only the request changes; a held block keeps its size.
    void setNumParticles(unsigned n) override { numParticles_ = n; }

    // Gives the held block back, then takes a new one of n records (of the
    // kept request when n is 0). The granted count; a shortfall is traced.
    unsigned allocateParticles(unsigned n) override
    {
        releaseParticles();
        if (n != 0)
            numParticles_ = n;
        unsigned granted = 0;
        if (particleType_) {
            typename ParticleType<T>::Block block = particleType_->allocateBlock(numParticles_);
            granted = block.granted;
            blockIndex_ = block.index;
            blockCell_ = block.cell;
        }
        if (granted != numParticles_)
            debugLog("Warning less particles free %d -> %d\n", int(numParticles_), int(granted));
        return granted;
    }

    void releaseParticles() override
    {
        if (blockCell_ && particleType_)
            particleType_->freeBlock(blockIndex_);
        blockCell_ = nullptr;
    }

    // Keeps the request; gives the block back, and takes one from the new
    // type when asked.
    void setParticleType(InterfaceParticleType* type, bool reallocate) override
    {
        releaseParticles();
        particleType_ = dynamic_cast<ParticleType<T>*>(type);
        if (reallocate)
            allocateParticles(numParticles_);
    }

    // The granted records: the block's size while one is held, else 0.
    unsigned blockSize() const { return blockCell_ ? particleType_->getBlockSizes()[blockIndex_] : 0; }
    // The first record of the block, null without one.
    T* records() const { return blockCell_ ? *blockCell_ : nullptr; }
    bool holdsBlock() const { return blockCell_ != nullptr; }

    ParticleType<T>* getParticleType() const { return particleType_; }
    unsigned getNumParticles() const { return numParticles_; }
    unsigned getBlockIndex() const { return blockIndex_; }
    T* const* getBlockCell() const { return blockCell_; }

protected:
    ParticleType<T>* particleType_;
    T** blockCell_ = nullptr; // the pool's cell of the held block; null without one
    unsigned numParticles_;   // the requested count
    unsigned blockIndex_ = 0; // the held block's slot
};
