/*
 * Gives butterflies their birth values, then moves, turns, colours and sizes them on each update.
 * The record keeps what belongs to one butterfly, while the two clocks are shared by the whole
 * emitter. Each step therefore depends on how many butterflies were stepped before it.
 */
#include "particles/ButterFlyParticleEmitter.h"

#include <cmath>

void ButterFlyParticleEmitter::emitParticle(ButterFlyParticle& p)
{
    const PointEmitterSettings& s = settings_;
    const Vector3 d = coneDirection();
    p.position = birthPosition();
    p.birthPosition = p.position;
    p.lifeLeft = p.lifeTotal = emitter::draw(s.liveParticle);
    p.heading = d;
    const float dx = random01() - 0.5f;
    const float dz = random01() - 0.5f;
    p.drift = {dx, 0.0f, dz};
    p.size = 1.0f;
    p.baseSize = emitter::draw(s.size);
    p.frame = birthFrame();
    // The same flag makes the update read initColour, so the start colour is drawn just when it is
    // needed.
    if (s.variatonColor)
        p.initColour = emitter::packed(rgbAt(initColor_, random01()));
    p.w = 1.0f;
}

void ButterFlyParticleEmitter::update(float dt)
{
    if (!isActive())
        return;
    if (!holdsBlock()) {
        setActive(false);
        return;
    }
    updatePoints(dt, [&](ButterFlyParticle& p, float f) {
        stepFrame(p.frame, p.frameTimer, true);
        // Copied before the clocks advance below, so all the waves of one step use the same time.
        const float c1 = clock1_;
        const float c2 = clock2_;
        // Each wave once: the drift and the heading share two of them.
        const float wave1 = std::sin(4.0f * c1);
        const float wave2 = std::cos(2.4f * c1);
        p.drift.x += std::sin(1.5f * c2) * std::cos(c1) * kWanderAmplitude;
        p.drift.y += wave1 * std::sin(2.0f * c2) * kWanderAmplitude * 1.7f;
        p.drift.z += wave2 * kWanderAmplitude;
        // Moves with the new drift but the old heading, which is replaced on the next line.
        p.position = p.position + p.drift * (dt * 4.0f) + p.heading * dt;
        p.heading = directionFromAngles(wave1 * std::sin(c2) * kWanderTurn * 4.0f, wave2 * kWanderTurn * 5.0f);
        // The rate is 2.7 x 0.2 = 0.54 per second for each butterfly stepped, so ten advance the
        // clocks by 5.4.
        clock1_ += dt * kWanderSpeed * 0.2f;
        clock2_ += dt * kWanderSpeed * 0.2f;
        p.colour = settings_.variatonColor ? emitter::offsetColour(color_, colorAtZero_, p.initColour, f)
                                           : emitter::packed(colorAt(color_, f));
        p.size = p.baseSize * emitter::unit(alphaAt(size_, f));
    });
}
