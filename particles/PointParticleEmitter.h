#pragma once
// What the point emitter kinds share (basic, helical, clouds, birds,
// butterflies, fireflies): the file parameters, the three gradients, the
// ring of records inside the emitter's block, the timed bursts and the birth
// shapes. A kind adds how one particle is born and how it moves. Templates
// are built by the emitter template reader; the live emitters are clones
// owned by ParticleManager. Main thread only.

#include "particles/EmitterDraws.h"
#include "particles/GradientOwner.h"
#include "particles/ParticleEmitter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Every parameter an emitter template file can give a point kind; each kind
// reads the ones it knows. The initial values are those of an emitter built
// in code.
struct PointEmitterSettings {
    ValueErrorVec3 force;                                     // per-particle constant acceleration
    bool billBoard = false;                                   // drawn facing the camera
    Vector3 direction{0.57735026f, 0.57735026f, 0.57735026f}; // axis of the emission cone, as given
    float emissionRate = 0.1f;                                // seconds between bursts
    ValueError inicialSpin;                                   // degrees (radians with ortientationDirection)
    ValueError liveParticle{1.0f, 0.0f};                      // particle life, seconds
    float live = 100000000.0f;                                // emitter life, seconds; -1 endless
    Vector3 position;
    ValueError speed{1.0f, 0.2f};
    ValueError size;                            // base size
    int typeEmitter = 0;                        // birth shape: 0 point, 1 horizontal ring, 2 cube
    ValueError velSpin;                         // degrees per second
    int nparticles = 0;                         // particles per burst
    ValueError radiusCircleEmitter{1.0f, 0.0f}; // ring radius or cube half-edge
    bool followEmitter = false;                 // the particles move with the emitter
    bool ortientationDirection = false;         // drawn along the velocity
    bool variatonColor = false;                 // start colour plus the colour gradient's change
    ValueError radiusCone{1.0f, 0.0f};          // half-angle of the cone, degrees
    ValueError speedRotation;                   // helical: radians per second round the axis
    bool forceRelative = false;                 // helical: force.x brakes along the direction
};

template <class T> class PointParticleEmitter : public ParticleEmitter<T>, public GradientOwner {
public:
    PointParticleEmitter(unsigned numParticles, const std::string& typeName)
        : ParticleEmitter<T>(numParticles, typeName)
    {
    }
    PointParticleEmitter(unsigned numParticles, InterfaceParticleType* type)
        : ParticleEmitter<T>(numParticles, type) { }

    // Takes every file parameter at once (the position too), then the
    // gradient value at birth when its gradient holds points.
    void configure(const PointEmitterSettings& settings)
    {
        settings_ = settings;
        position_ = settings.position;
        const std::vector<ControlPoint>& source = gradient(atZeroSource());
        if (!source.empty())
            colorAtZero_ = colorAt(source, 0.0f);
    }
    const PointEmitterSettings& getSettings() const { return settings_; }

    void setGradient(GradientKind kind, std::vector<ControlPoint> points) override
    {
        gradientSlot(kind) = std::move(points);
    }
    const std::vector<ControlPoint>& gradient(GradientKind kind) const
    {
        return const_cast<PointParticleEmitter*>(this)->gradientSlot(kind).points();
    }
    const Vector4& getColorAtZero() const { return colorAtZero_; }

    // A new block starts its ring at its first record, and holds no
    // particle: what an earlier user of those records left is cleared.
    unsigned allocateParticles(unsigned n) override
    {
        nextSlot_ = 0;
        const unsigned granted = ParticleEmitter<T>::allocateParticles(n);
        T* r = this->records();
        for (unsigned i = 0, size = this->blockSize(); i < size; ++i)
            r[i] = T{};
        return granted;
    }
    void computeNumParticles() override
    {
        this->numParticles_ =
            emitter::requestedCount(settings_.nparticles, settings_.emissionRate, settings_.liveParticle);
    }
    void stop() override { stopped_ = true; }
    void setPosition(const Vector3& p) override { position_ = p; }
    Vector3 getPosition() const override { return position_; }
    void setDirection(const Vector3& d) override { settings_.direction = d; }

    // The birth radius becomes r; its spread is scaled by r / the old radius
    // (0 when the old radius was 0).
    void setRadiusOf(float r)
    {
        ValueError& radius = settings_.radiusCircleEmitter;
        radius.error = radius.value != 0.0f ? radius.error * (r / radius.value) : 0.0f;
        radius.value = r;
    }

    bool isStopped() const { return stopped_; }
    unsigned getNextSlot() const { return nextSlot_; }
    float getEmissionTimer() const { return emissionTimer_; }

protected:
    // The gradient whose start value the colour offsets are taken from.
    virtual GradientKind atZeroSource() const { return GradientKind::Color; }
    // Fills a record for a particle born now.
    virtual void emitParticle(T& record) = 0;

    // A clone of the kind: same request, type and owner, the gradients, then
    // every parameter of this emitter (its present position included).
    template <class Kind> std::unique_ptr<Kind> cloneKind() const
    {
        auto e = std::make_unique<Kind>(this->numParticles_, this->particleType_);
        e->owner = this->owner;
        e->color_ = color_;
        e->size_ = size_;
        e->initColor_ = initColor_;
        PointEmitterSettings settings = settings_;
        settings.position = position_;
        e->configure(settings);
        return e;
    }

    // The record the next particle takes, in ring order over the granted
    // block; null without one.
    T* takeSlot()
    {
        const unsigned n = this->blockSize();
        if (n == 0)
            return nullptr;
        nextSlot_ %= n;
        T* record = this->records() + nextSlot_;
        nextSlot_ = (nextSlot_ + 1) % n;
        return record;
    }

    void emitBurst()
    {
        for (int i = 0; i < settings_.nparticles; ++i) {
            T* record = takeSlot();
            if (!record)
                return;
            emitParticle(*record);
        }
    }

    // The shared start: a block when none is held, running, the first burst
    // due at the first update.
    void startBursts()
    {
        if (!this->holdsBlock())
            this->allocateParticles(this->numParticles_);
        this->setActive(true);
        emissionTimer_ = settings_.emissionRate;
        stopped_ = false;
    }

    // One burst at most per update, the surplus time kept.
    void runTimer(float dt)
    {
        emissionTimer_ += dt;
        if (!stopped_ && emissionTimer_ >= settings_.emissionRate) {
            emitBurst();
            emissionTimer_ -= settings_.emissionRate;
        }
    }

    // Stopped and empty: the emitter ends and gives its block back.
    void endWhenEmpty(unsigned alive)
    {
        if (stopped_ && alive == 0) {
            this->setActive(false);
            this->releaseParticles();
        }
    }

    // The frame the cloud, flock, butterfly and firefly kinds share: the
    // timed burst, then every live record's life counted down (a dead one
    // freed and skipped) and `move` (record, life fraction) for the others;
    // stopped and empty, the emitter ends.
    template <class Move> void updatePoints(float dt, Move&& move)
    {
        runTimer(dt);
        unsigned alive = 0;
        T* r = this->records();
        for (unsigned i = 0, n = this->blockSize(); i < n; ++i) {
            T& p = r[i];
            if (p.lifeTotal == 0.0f)
                continue;
            ++alive;
            p.lifeLeft -= dt;
            if constexpr (requires { p.frameTimer; })
                p.frameTimer -= dt;
            if (p.lifeLeft <= 0.0f) {
                p.size = 0.0f;
                p.lifeTotal = 0.0f;
                continue;
            }
            move(p, (p.lifeTotal - p.lifeLeft) / p.lifeTotal);
        }
        endWhenEmpty(alive);
    }

    // Records taken per pass of updatePointRuns.
    static constexpr unsigned kRun = 64;

    // updatePoints in runs of records: `move` (record) for every live
    // record as there, then `finish` (records, the run's live indices, their
    // life fractions, their count) once per run, for what the kind works out
    // over the whole run (the gradients).
    template <class Move, class Finish> void updatePointRuns(float dt, Move&& move, Finish&& finish)
    {
        runTimer(dt);
        unsigned alive = 0;
        T* r = this->records();
        unsigned moving[kRun];
        float lives[kRun];
        for (unsigned base = 0, n = this->blockSize(); base < n; base += kRun) {
            unsigned count = 0;
            for (unsigned i = base, end = std::min(n, base + kRun); i < end; ++i) {
                T& p = r[i];
                if (p.lifeTotal == 0.0f)
                    continue;
                ++alive;
                p.lifeLeft -= dt;
                if constexpr (requires { p.frameTimer; })
                    p.frameTimer -= dt;
                if (p.lifeLeft <= 0.0f) {
                    p.size = 0.0f;
                    p.lifeTotal = 0.0f;
                    continue;
                }
                move(p);
                moving[count] = i;
                lives[count] = (p.lifeTotal - p.lifeLeft) / p.lifeTotal;
                ++count;
            }
            finish(r, moving, lives, count);
        }
        endWhenEmpty(alive);
    }

    // The cone direction: the emitter direction turned by up to the drawn
    // spread.
    Vector3 coneDirection() const
    {
        return randomDirectionInCone(settings_.direction, emitter::draw(settings_.radiusCone) * kPi / 180.0f);
    }

    // Where a particle is born: the position, a point of the ring round it,
    // or a point of the cube round it.
    Vector3 birthPosition() const
    {
        Vector3 p = position_;
        if (settings_.typeEmitter == 1) {
            const float r = emitter::draw(settings_.radiusCircleEmitter);
            p = p + randomDirectionXZ() * r;
        } else if (settings_.typeEmitter == 2) {
            const float h = emitter::draw(settings_.radiusCircleEmitter);
            p.z += emitter::symmetric(h);
            p.y += emitter::symmetric(h);
            p.x += emitter::symmetric(h);
        }
        return p;
    }

    // A random atlas image for the types that start on one.
    float birthFrame() const
    {
        const InterfaceParticleType* type = this->particleType_;
        if (!type || (type->getTypeOfImage() != 1 && type->getTypeOfImage() != 2))
            return 0.0f;
        const int images = imageCount();
        return static_cast<float>(engineRand() % images);
    }

    // The next atlas image once its time is up (animated types only unless
    // `always`).
    void stepFrame(float& frame, float& frameTimer, bool always = false) const
    {
        const InterfaceParticleType* type = this->particleType_;
        if (!type || (!always && type->getTypeOfImage() != 1) || frameTimer > 0.0f)
            return;
        frame = static_cast<float>((static_cast<int>(frame + 1.0f)) % imageCount());
        frameTimer = type->getFrameDelay();
    }

    int imageCount() const
    {
        const int n = this->particleType_->getDivTexW() * this->particleType_->getDivTexH();
        return n > 0 ? n : 1;
    }

    void moveRecords(const Vector3& delta)
    {
        T* r = this->records();
        for (unsigned i = 0, n = this->blockSize(); i < n; ++i)
            r[i].position = r[i].position + delta;
    }

    static void clearRecord(T& record) { std::memset(static_cast<void*>(&record), 0, sizeof(T)); }

    PointEmitterSettings settings_;
    Vector3 position_;
    Vector4 colorAtZero_;
    Gradient color_;
    Gradient size_;
    Gradient initColor_;
    unsigned nextSlot_ = 0;
    float emissionTimer_ = 0.0f;
    bool stopped_ = false;

private:
    template <class> friend class PointParticleEmitter;

    Gradient& gradientSlot(GradientKind kind)
    {
        switch (kind) {
        case GradientKind::Size: return size_;
        case GradientKind::InitColor: return initColor_;
        default: return color_;
        }
    }
};
