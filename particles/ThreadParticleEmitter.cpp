/*
 * Keeps a ring of points in the block that the base class grants. allocateParticles empties the
 * ring, start and stop only set flags, and update writes new points at nextSlot_ and then fades
 * the whole block. Since stop merely ends the writing, update has to go on being called for the
 * trail to die out.
 */
#include "particles/ThreadParticleEmitter.h"

#include "particles/EmitterWorld.h"

std::unique_ptr<InterfaceParticleEmitter> ThreadParticleEmitter::clone() const
{
    auto e = std::make_unique<ThreadParticleEmitter>(numParticles_, particleType_);
    e->owner = owner;
    return e;
}

unsigned ThreadParticleEmitter::allocateParticles(unsigned n)
{
    nextSlot_ = 0;
    const unsigned granted = ParticleEmitter::allocateParticles(n);
    ThreadParticle* r = records();
    for (unsigned i = 0, size = blockSize(); i < size; ++i)
        r[i] = ThreadParticle{};
    return granted;
}

void ThreadParticleEmitter::start()
{
    if (!holdsBlock())
        return;
    setActive(true);
    stopped_ = false;
}

void ThreadParticleEmitter::update(float)
{
    if (!isActive())
        return;
    const unsigned n = blockSize();
    if (n == 0)
        return;
    ThreadParticle* r = records();
    EmitterOwnerFrame frame;
    if (!stopped_ && EmitterWorld::ownerFrame(owner, frame)) {
        const Vector3 offset(sideOffset_ * frame.right.x + frontOffset_ * frame.front.x, 0.0f,
                             sideOffset_ * frame.right.z + frontOffset_ * frame.front.z);
        const Vector3 move = position_ - previousPosition_;
        for (int k = 0; k < kPointsPerUpdate; ++k) {
            nextSlot_ %= n;
            ThreadParticle& p = r[nextSlot_];
            // With k from 0 to 9 the points sit at 0.0 to 0.9 of the move; the end itself is left
            // to the next move, which begins there.
            p.position = previousPosition_ + move * (static_cast<float>(k) / kPointsPerUpdate) + offset;
            p.alpha = 1.0f;
            p.width = kWidth;
            nextSlot_ = (nextSlot_ + 1) % n;
        }
    }
    unsigned alive = 0;
    for (unsigned i = 0; i < n; ++i) {
        ThreadParticle& p = r[i];
        // Points written above fade in this same pass, from alpha 1 to 0.99.
        p.width -= kWidthFade;
        p.alpha -= kAlphaFade;
        if (p.alpha < 0.0f)
            p.alpha = 0.0f;
        else
            ++alive;
    }
    if (stopped_ && alive == 0)
        setActive(false); // the block stays held
}
