/*
 * Births, ages, moves and colours particles held in a block of records, where a lifeTotal of 0
 * marks a record that is not alive. emitParticle fills a record, updateRecords steps the live
 * ones, and the count it returns tells the ordinary emitter when it may end. That emitter fires
 * bursts by a timer and lets its records die; the Infinity kind fires once at start and wraps the
 * lives instead.
 */
#include "particles/BasicParticleEmitter.h"

#include <algorithm>

namespace {

// Records taken per pass: their lives and motion first, then their colours
// and sizes from the gradients over the whole run.
constexpr unsigned kChunk = 64;

} // namespace

void BasicParticleEmitter::emitParticle(BasicParticle& p)
{
    const PointEmitterSettings& s = settings_;
    const Vector3 d = coneDirection();
    p.position = birthPosition();
    // One draw feeds both fields, so the fraction of life gone starts at exactly 0.
    p.lifeLeft = p.lifeTotal = emitter::draw(s.liveParticle);
    p.velocity = d * emitter::draw(s.speed);
    p.force = emitter::draw(s.force);
    p.w = 1.0f;
    p.size = sizeScale_;
    p.baseSize = emitter::draw(s.size);
    p.frame = birthFrame();
    if (s.ortientationDirection) {
        p.rotation = emitter::draw(s.inicialSpin) + kPi / 2.0f;
    } else {
        p.rotation = emitter::draw(s.inicialSpin) * kPi / 180.0f;
        // Degrees in the settings, radians in the record: 90 becomes about 1.571. The other branch
        // leaves spinSpeed alone, since updateRecords does not turn oriented particles.
        p.spinSpeed = emitter::draw(s.velSpin) * kPi / 180.0f;
    }
    if (s.variatonColor)
        p.initColour = emitter::packed(rgbAt(initColor_, random01()));
    p.flags = emitter::drawFlags(s.billBoard, s.ortientationDirection);
}

unsigned BasicParticleEmitter::updateRecords(float dt, bool wrapLife)
{
    // What every record reads, taken once: the stores into the records
    // could otherwise alias them and have them read again per record.
    const InterfaceParticleType* type = particleType_;
    const bool animated = type && type->getTypeOfImage() == 1;
    const int images = animated ? imageCount() : 1;
    const float frameDelay = animated ? type->getFrameDelay() : 0.0f;
    const bool varied = settings_.variatonColor;
    const bool spins = !settings_.ortientationDirection;
    const Vector3 tint = colorTint_;
    const Vector4 atZero = colorAtZero_;
    const float sizeScale = sizeScale_ * sizeFactor_;
    const GradientView colours = color_.view();
    const GradientView sizes = size_.view();

    unsigned alive = 0;
    BasicParticle* r = records();
    // Entry k of lives, alphas and packed belongs to record moving[k]. Dead records leave no gaps,
    // so the gradients run over live ones only.
    unsigned moving[kChunk];
    float lives[kChunk], alphas[kChunk];
    uint32_t packed[kChunk];
    for (unsigned base = 0, n = blockSize(); base < n; base += kChunk) {
        // Lives, atlas images, motion and spin of the chunk's records; the
        // live ones are noted with the fraction of their life gone.
        unsigned count = 0;
        // The last chunk may be short: a block of 100 records is taken as 0 to 63 and 64 to 99.
        for (unsigned i = base, end = std::min(n, base + kChunk); i < end; ++i) {
            BasicParticle& p = r[i];
            // Exact comparison works because death stores a plain 0 here; it also keeps the
            // division by lifeTotal below from dividing by zero.
            if (p.lifeTotal == 0.0f)
                continue;
            // Counted before the death test, so the step in which the last particle dies still
            // returns 1 and the next one returns 0.
            ++alive;
            p.lifeLeft -= dt;
            p.frameTimer -= dt;
            if (p.lifeLeft <= 0.0f) {
                if (!wrapLife) {
                    // The second pass visits live records only, so the size has to be zeroed here
                    // or the last one would remain.
                    p.size = 0.0f;
                    p.lifeTotal = 0.0f;
                    continue;
                }
                // Adding a whole life keeps the overshoot: a 2 s life at -0.1 goes on at 1.9, a
                // fraction of 0.05.
                p.lifeLeft += p.lifeTotal;
            }
            // The next atlas image once its time is up.
            if (animated && !(p.frameTimer > 0.0f)) {
                // Wraps from the last image to the first: with 4 images, frame 3 gives 4 % 4 = 0.
                // images must be at least 1.
                p.frame = static_cast<float>((static_cast<int>(p.frame + 1.0f)) % images);
                p.frameTimer = frameDelay;
            }
            // Velocity first, so the position uses the new one: from rest, a force of 10 and a dt
            // of 0.1 move the particle by 0.1 in its first step.
            p.velocity = p.velocity + p.force * dt;
            p.position = p.position + p.velocity * dt;
            if (spins)
                p.rotation += p.spinSpeed * dt;
            moving[count] = i;
            lives[count] = (p.lifeTotal - p.lifeLeft) / p.lifeTotal;
            ++count;
        }
        // Their colours and sizes, the gradients evaluated over the run.
        if (!varied)
            emitter::packedColours(colours, tint, lives, packed, count);
        emitter::alphas(sizes, lives, alphas, count);
        for (unsigned k = 0; k < count; ++k) {
            BasicParticle& p = r[moving[k]];
            // Each varied particle mixes in its own initColour, so its colour is worked out
            // singly; the gradient's alpha is put in after the mixing.
            if (varied) {
                const float f = lives[k];
                Vector4 c = colours.colorAt(f);
                const float alpha = colours.alphaAt(f);
                c = emitter::variedColour(c, atZero, p.initColour);
                c.w = alpha;
                p.colour = emitter::argb(c, tint);
            } else {
                p.colour = packed[k];
            }
            const float size = sizeScale * alphas[k] * p.baseSize;
            p.size = size < 0.0f ? 0.0f : size;
        }
    }
    return alive;
}

void BasicParticleEmitter::update(float dt)
{
    if (!isActive())
        return;
    age_ += dt;
    emissionTimer_ += dt;
    // The stopped_ test keeps stop from being called again on every update while the remaining
    // particles live out their time.
    if (settings_.live != -1.0f && settings_.live <= age_ && !stopped_) {
        stop();
        return;
    }
    if (!stopped_ && emissionTimer_ >= settings_.emissionRate) {
        emitBurst();
        // Subtracted, not zeroed, so the surplus counts towards the next burst: at a rate of 0.5
        // s, a timer of 0.6 keeps 0.1. One update fires at most one burst.
        emissionTimer_ -= settings_.emissionRate;
    }
    endWhenEmpty(updateRecords(dt, false));
}

void BasicParticleEmitter::start()
{
    startBursts();
    age_ = 0.0f;
}

void BasicParticleEmitter::setPosition(const Vector3& p)
{
    // The shift is measured from the old position_, so the records move before it is overwritten.
    if (holdsBlock() && settings_.followEmitter)
        moveRecords(p - position_);
    position_ = p;
}

void BasicParticleEmitterInfinity::update(float dt)
{
    if (!isActive())
        return;
    age_ += dt;
    updateRecords(dt, true);
}

void BasicParticleEmitterInfinity::start()
{
    BasicParticleEmitter::start();
    // The only burst of this kind, as its update never emits.
    emitBurst();
}

void BasicParticleEmitterInfinity::stop()
{
    // Wrapped lives never run out, so waiting for the block to empty would never end; it is given
    // back here instead.
    stopped_ = true;
    setActive(false);
    releaseParticles();
}
