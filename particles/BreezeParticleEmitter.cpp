/*
 * Switches a ribbon emitter on and off around its block of records. Starting and stopping both do
 * nothing without a block, and an update returns at once while the emitter is inactive.
 */
#include "particles/BreezeParticleEmitter.h"

#include "scene/animation/SplineManager.h"

#include <algorithm>

BreezeParticleEmitter::BreezeParticleEmitter(unsigned numParticles, const std::string& typeName)
    : ParticleEmitter(numParticles, typeName), speedCentre_(1.2f), speedSpread_(0.4f)
{
}

BreezeParticleEmitter::BreezeParticleEmitter(unsigned numParticles, InterfaceParticleType* type)
    : ParticleEmitter(numParticles, type), speedCentre_(1.1f), speedSpread_(0.3f)
{
}

std::unique_ptr<InterfaceParticleEmitter> BreezeParticleEmitter::clone() const
{
    // The copy goes through the type constructor, so its speeds are 1.1 and 0.3 whichever
    // constructor made the source.
    auto e = std::make_unique<BreezeParticleEmitter>(numParticles_, particleType_);
    e->owner = owner;
    return e;
}

void BreezeParticleEmitter::start()
{
    if (holdsBlock())
        setActive(true);
}

void BreezeParticleEmitter::stop()
{
    if (!holdsBlock())
        return;
    setActive(false);
    BreezeParticle* r = records();
    for (unsigned i = 0, n = blockSize(); i < n; ++i)
        r[i] = BreezeParticle{};
    // Marks the slots already in the list and adds none, so an empty list stays empty.
    std::fill(freeSlots_.begin(), freeSlots_.end(), true);
}

void BreezeParticleEmitter::update(float)
{
    if (!isActive())
        return;
    // A ribbon needs a free "Breeze" spline and a free slot; no slot is ever
    // free, so no ribbon starts.
    if (ribbons_ < breezeNumber_) {
        if (!SplineManager::getInstance().getRandomSpline(kSplinePrefix))
            return;
        auto slot = std::find(freeSlots_.begin(), freeSlots_.end(), true);
        if (slot == freeSlots_.end())
            return;
    }
}
