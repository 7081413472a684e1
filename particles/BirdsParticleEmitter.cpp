/*
 * Gives each bird a velocity at birth and then carries it along a straight line, with no force or
 * spin applied. updatePoints runs the step for the particles and hands over f, the point at which
 * the colour and size gradients are read.
 */
#include "particles/BirdsParticleEmitter.h"

void BirdsParticleEmitter::emitParticle(BirdsParticle& p)
{
    const PointEmitterSettings& s = settings_;
    const Vector3 d = coneDirection();
    p.position = birthPosition();
    // Both fields take the same draw, so a bird starts with its whole life left.
    p.lifeLeft = p.lifeTotal = emitter::draw(s.liveParticle);
    p.velocity = d * emitter::draw(s.speed);
    p.size = 1.0f;
    p.baseSize = emitter::draw(s.size);
    p.frame = birthFrame();
    p.rotation = emitter::draw(s.inicialSpin) * kPi / 180.0f;
    if (s.variatonColor)
        p.initColour = emitter::packed(rgbAt(initColor_, random01()));
    p.w = 1.0f;
}

void BirdsParticleEmitter::update(float dt)
{
    if (!isActive())
        return;
    // What every record reads, taken once.
    const GradientView colours = color_.view();
    const GradientView sizes = size_.view();
    const Vector4 atZero = colorAtZero_;
    const bool varied = settings_.variatonColor;
    updatePoints(dt, [&](BirdsParticle& p, float f) {
        stepFrame(p.frame, p.frameTimer);
        p.position = p.position + p.velocity * dt;
        p.colour =
            varied ? emitter::offsetColour(colours, atZero, p.initColour, f) : emitter::packed(colours.colorAt(f));
        p.size = p.baseSize * emitter::unit(sizes.alphaAt(f));
    });
}

void BirdsParticleEmitter::setPosition(const Vector3& p)
{
    // The shift needs the old position_, so it comes before the assignment; no followEmitter
    // setting is asked here.
    if (holdsBlock())
        moveRecords(p - position_);
    position_ = p;
}
