#include "particles/HelicalParticleEmitter.h"

#include <cmath>

void HelicalParticleEmitter::emitParticle(HelicalParticle& p)
{
    const PointEmitterSettings& s = settings_;
    p.position = p.centre = position_;
    p.centreDrift = Vector3();
    p.lifeLeft = p.lifeTotal = emitter::draw(s.liveParticle);
    p.axisVelocity = p.velocity = s.direction * emitter::draw(s.speed);
    p.force = emitter::draw(s.force);
    p.size = 1.0f;
    p.baseSize = emitter::draw(s.size);
    p.radius = emitter::draw(s.radiusCircleEmitter);
    p.angle = std::atan2(p.position.x, p.position.z) + kTwoPi * random01();
    p.angularSpeed = emitter::draw(s.speedRotation);
    if (s.ortientationDirection) {
        p.rotation = emitter::draw(s.inicialSpin) + kPi / 2.0f;
    } else {
        p.rotation = emitter::draw(s.inicialSpin) * kPi / 180.0f;
        p.spinSpeed = emitter::draw(s.velSpin) * kPi / 180.0f;
    }
    if (s.variatonColor)
        p.initColour = emitter::packed(rgbAt(initColor_, random01()));
    p.frame = 0.0f;
    p.w = 1.0f;
    p.flags = emitter::drawFlags(s.billBoard, s.ortientationDirection);
}

void HelicalParticleEmitter::update(float dt)
{
    // The manager updates active emitters only.
    const PointEmitterSettings& s = settings_;
    float yaw, pitch;
    getYawPitch(s.direction, yaw, pitch);
    const Matrix m = matrixRotationYawPitchRoll(yaw, pitch, -kPi / 2.0f);

    age_ += dt;
    emissionTimer_ += dt;
    if (s.live != -1.0f && age_ >= s.live) {
        setActive(false); // the particles stay, frozen, in the block
        return;
    }
    if (!stopped_ && emissionTimer_ >= s.emissionRate) {
        emitBurst();
        emissionTimer_ -= s.emissionRate;
    }
    // What every record reads, taken once: the stores into the records
    // could otherwise alias them and have them read again per record.
    const bool varied = s.variatonColor;
    const bool forceRelative = s.forceRelative;
    const bool spins = !s.ortientationDirection;
    const Vector3 direction = s.direction;
    const Vector4 atZero = colorAtZero_;
    const Gradient& colours = color_;
    const Gradient& sizes = size_;
    unsigned alive = 0;
    HelicalParticle* r = records();
    for (unsigned i = 0, n = blockSize(); i < n; ++i) {
        HelicalParticle& p = r[i];
        if (p.lifeTotal == 0.0f)
            continue;
        ++alive;
        p.lifeLeft -= dt;
        if (p.lifeLeft <= 0.0f) {
            clearRecord(p);
            continue;
        }
        const float f = (p.lifeTotal - p.lifeLeft) / p.lifeTotal;
        p.colour =
            varied ? emitter::offsetColour(colours, atZero, p.initColour, f) : emitter::packed(colours.colorAt(f));
        p.size = p.baseSize * saturate(sizes.alphaAt(f));
        if (forceRelative)
            p.axisVelocity = p.axisVelocity - direction * (p.force.x * dt);
        else
            p.axisVelocity = p.axisVelocity + p.force * dt;
        p.angle += p.angularSpeed * dt;
        p.centreDrift = p.centreDrift + p.axisVelocity * dt;
        const Vector3 old = p.position;
        const Vector3 onCircle(p.radius * std::cos(p.angle), p.radius * std::sin(p.angle), 0.0f);
        p.position = vec3TransformNormal(onCircle, m) + p.centre + p.centreDrift;
        p.velocity = p.position - old;
        if (spins)
            p.rotation += p.spinSpeed * dt;
    }
    endWhenEmpty(alive);
}

void HelicalParticleEmitter::start()
{
    if (!holdsBlock())
        allocateParticles(numParticles_);
    setActive(true);
    age_ = 0.0f;
    emissionTimer_ = 0.0f;
    stopped_ = false;
}

void HelicalParticleEmitter::setPosition(const Vector3& p)
{
    if (holdsBlock() && settings_.followEmitter)
        moveRecords(p - position_);
    position_ = p;
}
