#include "particles/BasicParticleEmitter.h"

void BasicParticleEmitter::emitParticle(BasicParticle& p)
{
    const PointEmitterSettings& s = settings_;
    const Vector3 d = coneDirection();
    p.position = birthPosition();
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
        p.spinSpeed = emitter::draw(s.velSpin) * kPi / 180.0f;
    }
    if (s.variatonColor)
        p.initColour = emitter::packed(rgbAt(initColor_, random01()));
    p.flags = emitter::drawFlags(s.billBoard, s.ortientationDirection);
}

void BasicParticleEmitter::updateParticle(BasicParticle& p, float dt, bool wrapLife)
{
    p.lifeLeft -= dt;
    p.frameTimer -= dt;
    if (p.lifeLeft <= 0.0f) {
        if (!wrapLife) {
            p.size = 0.0f;
            p.lifeTotal = 0.0f;
            return;
        }
        p.lifeLeft += p.lifeTotal;
    }
    stepFrame(p.frame, p.frameTimer);
    p.velocity = p.velocity + p.force * dt;
    p.position = p.position + p.velocity * dt;

    const float f = (p.lifeTotal - p.lifeLeft) / p.lifeTotal;
    Vector4 c = colorAt(color_, f);
    if (settings_.variatonColor) {
        const float alpha = alphaAt(color_, f);
        c = emitter::variedColour(c, colorAtZero_, p.initColour);
        c.w = alpha;
    }
    p.colour = colorToArgb(c.x * colorTint_.x, c.y * colorTint_.y, c.z * colorTint_.z, c.w);
    const float size = sizeScale_ * sizeFactor_ * alphaAt(size_, f) * p.baseSize;
    p.size = size < 0.0f ? 0.0f : size;
    if (!settings_.ortientationDirection)
        p.rotation += p.spinSpeed * dt;
}

void BasicParticleEmitter::update(float dt)
{
    if (!isActive())
        return;
    age_ += dt;
    emissionTimer_ += dt;
    if (settings_.live != -1.0f && settings_.live <= age_ && !stopped_) {
        stop();
        return;
    }
    if (!stopped_ && emissionTimer_ >= settings_.emissionRate) {
        emitBurst();
        emissionTimer_ -= settings_.emissionRate;
    }
    unsigned alive = 0;
    BasicParticle* r = records();
    for (unsigned i = 0, n = blockSize(); i < n; ++i) {
        if (r[i].lifeTotal == 0.0f)
            continue;
        ++alive;
        updateParticle(r[i], dt, false);
    }
    endWhenEmpty(alive);
}

void BasicParticleEmitter::start()
{
    startBursts();
    age_ = 0.0f;
}

void BasicParticleEmitter::setPosition(const Vector3& p)
{
    if (holdsBlock() && settings_.followEmitter)
        moveRecords(p - position_);
    position_ = p;
}

void BasicParticleEmitterInfinity::update(float dt)
{
    if (!isActive())
        return;
    age_ += dt;
    BasicParticle* r = records();
    for (unsigned i = 0, n = blockSize(); i < n; ++i) {
        if (r[i].lifeTotal != 0.0f)
            updateParticle(r[i], dt, true);
    }
}

void BasicParticleEmitterInfinity::start()
{
    BasicParticleEmitter::start();
    emitBurst();
}

void BasicParticleEmitterInfinity::stop()
{
    stopped_ = true;
    setActive(false);
    releaseParticles();
}
