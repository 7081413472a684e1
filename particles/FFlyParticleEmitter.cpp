/*
 * Gives each firefly its birth values and then moves and colours it on every update. The start
 * colour drawn at birth stays packed in the record, and the update combines it with the colour
 * gradient at the particle's current point of life.
 */
#include "particles/FFlyParticleEmitter.h"

void FFlyParticleEmitter::emitParticle(FFlyParticle& p)
{
    const PointEmitterSettings& s = settings_;
    const Vector3 d = coneDirection();
    if (s.typeEmitter == 2) {
        // Each axis its own depth, from the position outwards only.
        Vector3 at = position_;
        float h = emitter::draw(s.radiusCircleEmitter);
        at.z += h * random01();
        h = emitter::draw(s.radiusCircleEmitter);
        at.y += h * random01();
        h = emitter::draw(s.radiusCircleEmitter);
        at.x += h * random01();
        p.position = at;
    } else {
        p.position = birthPosition();
    }
    p.lifeLeft = p.lifeTotal = emitter::draw(s.liveParticle);
    p.velocity = d * emitter::draw(s.speed);
    p.force = emitter::draw(s.force);
    p.size = emitter::draw(s.size);
    p.initColour = emitter::packed(rgbAt(initColor_, random01()));
    p.w = 1.0f;
}

void FFlyParticleEmitter::update(float dt)
{
    if (!isActive())
        return;
    // What every record reads, taken once.
    const GradientView colours = color_.view();
    const Vector4 atZero = colorAtZero_;
    updatePointRuns(
        dt,
        [&](FFlyParticle& p) {
            // Velocity is advanced first, so the new speed already counts in this step: from rest,
            // a force of 10 over 0.1 s gives speed 1 and a move of 0.1.
            p.velocity = p.velocity + p.force * dt;
            p.position = p.position + p.velocity * dt;
        },
        [&](FFlyParticle* r, const unsigned* moving, const float* lives, unsigned count) {
            // Slot k of these arrays belongs to record moving[k], so the start colours are
            // gathered, coloured in one run and written back. A run must not exceed kRun.
            uint32_t starts[kRun], packed[kRun];
            for (unsigned k = 0; k < count; ++k)
                starts[k] = r[moving[k]].initColour;
            emitter::offsetColours(colours, atZero, lives, starts, packed, count);
            for (unsigned k = 0; k < count; ++k)
                r[moving[k]].colour = packed[k];
        });
}
