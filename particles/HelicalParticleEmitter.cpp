#include "particles/HelicalParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Records taken per pass: their angles are gathered, turned into sines and
// cosines in one run, then the positions are written.
constexpr unsigned kChunk = 64;
// Beyond this the reduction below loses accuracy; such angles take the
// library's functions.
constexpr float kLargeAngle = 8192.0f;

// The sine and cosine of n angles of at most kLargeAngle, accurate to the
// last bit or two of a float: the angle reduced by the nearest multiple of
// pi/2 (pi/2 split in three parts, so the products stay exact), then the
// minimax polynomials of both on [-pi/4, pi/4] and the quadrant's swap and
// signs. Branch-free, so the compiler runs it over several angles at once;
// the library's sincosf, called per particle, cost more than the rest of a
// helical particle's step.
void sinCos(const float* angles, float* sines, float* cosines, unsigned n)
{
    for (unsigned i = 0; i < n; ++i) {
        const float x = angles[i];
        const float turns = x * 0.636619772f; // 2 / pi
        const int q = static_cast<int>(turns + std::copysign(0.5f, turns));
        const float fq = static_cast<float>(q);
        float r = x - fq * 1.5703125f;
        r -= fq * 4.837512969970703125e-4f;
        r -= fq * 7.54978995489188216e-8f;
        const float z = r * r;
        const float sr = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
        const float cr =
            ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z + 1.0f;
        const bool swap = (q & 1) != 0;
        const float sv = swap ? cr : sr;
        const float cv = swap ? sr : cr;
        sines[i] = (q & 2) != 0 ? -sv : sv;
        cosines[i] = ((q + 1) & 2) != 0 ? -cv : cv;
    }
}

} // namespace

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

const Matrix& HelicalParticleEmitter::axisTurn()
{
    // Compared to the bit: a direction of -0 turns otherwise than one of 0.
    const Vector3& d = settings_.direction;
    if (!turnKnown_ || std::memcmp(&d, &turnDirection_, sizeof(Vector3)) != 0) {
        float yaw, pitch;
        getYawPitch(d, yaw, pitch);
        axisTurn_ = matrixRotationYawPitchRoll(yaw, pitch, -kPi / 2.0f);
        turnDirection_ = d;
        turnKnown_ = true;
    }
    return axisTurn_;
}

void HelicalParticleEmitter::update(float dt)
{
    // The manager updates active emitters only.
    const PointEmitterSettings& s = settings_;
    const Matrix m = axisTurn();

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
    const GradientView colours = color_.view();
    const GradientView sizes = size_.view();
    const Vector3 untinted(1, 1, 1);
    unsigned alive = 0;
    HelicalParticle* r = records();
    unsigned moving[kChunk];
    float lives[kChunk], alphas[kChunk];
    uint32_t packed[kChunk];
    float angles[kChunk], sines[kChunk], cosines[kChunk];
    for (unsigned base = 0, n = blockSize(); base < n; base += kChunk) {
        // The lives and angles of the chunk's records; the live ones are
        // noted with the fraction of their life gone.
        unsigned count = 0;
        for (unsigned i = base, end = std::min(n, base + kChunk); i < end; ++i) {
            HelicalParticle& p = r[i];
            if (p.lifeTotal == 0.0f)
                continue;
            ++alive;
            p.lifeLeft -= dt;
            if (p.lifeLeft <= 0.0f) {
                clearRecord(p);
                continue;
            }
            p.angle += p.angularSpeed * dt;
            moving[count] = i;
            lives[count] = (p.lifeTotal - p.lifeLeft) / p.lifeTotal;
            angles[count] = std::fabs(p.angle) <= kLargeAngle ? p.angle : 0.0f;
            ++count;
        }
        // Over the run: their colours and sizes from the gradients, the
        // sines and cosines of their angles.
        if (!varied)
            emitter::packedColours(colours, untinted, lives, packed, count);
        emitter::alphas(sizes, lives, alphas, count);
        sinCos(angles, sines, cosines, count);
        // Then each one's axis and its place on the circle round it.
        for (unsigned k = 0; k < count; ++k) {
            HelicalParticle& p = r[moving[k]];
            p.colour = varied ? emitter::offsetColour(colours, atZero, p.initColour, lives[k]) : packed[k];
            p.size = p.baseSize * emitter::unit(alphas[k]);
            if (forceRelative)
                p.axisVelocity = p.axisVelocity - direction * (p.force.x * dt);
            else
                p.axisVelocity = p.axisVelocity + p.force * dt;
            p.centreDrift = p.centreDrift + p.axisVelocity * dt;
            float cosine = cosines[k], sine = sines[k];
            if (!(std::fabs(p.angle) <= kLargeAngle)) {
                cosine = std::cos(p.angle);
                sine = std::sin(p.angle);
            }
            const Vector3 old = p.position;
            const Vector3 onCircle(p.radius * cosine, p.radius * sine, 0.0f);
            p.position = vec3TransformNormal(onCircle, m) + p.centre + p.centreDrift;
            p.velocity = p.position - old;
            if (spins)
                p.rotation += p.spinSpeed * dt;
        }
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
