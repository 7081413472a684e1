/*
 * Births cloud puffs and updates them in two stages. Motion is stepped one record at a time, then
 * colours and sizes are worked out for a run of records together. The run stage gathers its input
 * into small arrays, evaluates both gradients over them and scatters the results back.
 */
#include "particles/CloudsParticleEmitter.h"

void CloudsParticleEmitter::emitParticle(CloudsParticle& p)
{
    const PointEmitterSettings& s = settings_;
    p.position = birthPosition();
    p.lifeLeft = p.lifeTotal = emitter::draw(s.liveParticle);
    // One speed draw scales the whole direction, so puffs differ in speed but stay on one line.
    p.velocity = s.direction * emitter::draw(s.speed);
    p.size = sizeScale_;
    p.baseSize = emitter::draw(s.size);
    p.frame = birthFrame();
    p.rotation = emitter::draw(s.inicialSpin) * kPi / 180.0f;
    p.spinSpeed = emitter::draw(s.velSpin) * kPi / 180.0f;
    p.initColour = emitter::packed(rgbAt(initColor_, random01()));
    p.w = 1.0f;
}

void CloudsParticleEmitter::update(float dt)
{
    if (!isActive())
        return;
    // What every record reads, taken once (the stores into the records
    // would otherwise have it fetched again per record).
    const GradientView colours = color_.view();
    const GradientView sizes = size_.view();
    const Vector4 atZero = colorAtZero_;
    const float sizeScale = sizeScale_;
    updatePointRuns(
        dt,
        [&](CloudsParticle& p) {
            stepFrame(p.frame, p.frameTimer);
            p.position = p.position + p.velocity * dt;
            p.rotation += p.spinSpeed * dt;
        },
        [&](CloudsParticle* r, const unsigned* moving, const float* lives, unsigned count) {
            // Sized for the longest run, so count must not exceed kRun.
            uint32_t starts[kRun], packed[kRun];
            float alphas[kRun];
            // Entry k of each array belongs to record moving[k], which need not be record k.
            for (unsigned k = 0; k < count; ++k)
                starts[k] = r[moving[k]].initColour;
            emitter::offsetColours(colours, atZero, lives, starts, packed, count);
            emitter::alphas(sizes, lives, alphas, count);
            for (unsigned k = 0; k < count; ++k) {
                CloudsParticle& p = r[moving[k]];
                p.colour = packed[k];
                // The gradient can extrapolate, so its factor is clamped: scale 2, base size 3 and
                // alpha 0.5 give 3.
                p.size = sizeScale * p.baseSize * emitter::unit(alphas[k]);
            }
        });
}
