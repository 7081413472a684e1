#pragma once
// The ten particle records. Each pool array is handed to the device unchanged
// as the per-instance vertex stream of its type's draw batch, so every record
// is a packed run of 32-bit floats and packed A8R8G8B8 colour words whose
// layout is fixed to the byte; the asserts below pin it, and ParticleTypes.cpp
// checks each instance stream declaration against it. The member initialisers
// are the record defaults a pool is filled with when its type is built.
// Plain data; written by the emitters on the main thread.

#include "platform/math/Math3D.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct BasicParticle {
    Vector3 position{0, 1, 0}; // world space
    float size = 0;            // drawn size
    float rotation = 0;        // radians
    float frame = 0;           // atlas image index, a whole number
    float w = 0;
    uint32_t flags = 0;        // red byte 255: billboard; green byte 255: aligned with the velocity
    Vector3 velocity{0, 1, 0}; // units per second
    uint32_t colour = 0;       // A8R8G8B8
    float lifeLeft = 0.5f;     // seconds
    float lifeTotal = 0;       // seconds; 0 marks a free record
    float baseSize = 0;
    float spinSpeed = 0;     // radians per second
    Vector3 force;           // acceleration, units per second squared
    float frameTimer = 0;    // seconds until the next atlas image
    uint32_t initColour = 0; // A8R8G8B8, start colour of a varied particle
};

struct HelicalParticle {
    Vector3 position{0, 1, 0};
    float size = 0;
    float rotation = 0; // radians
    float frame = 0;
    float w = 0;
    uint32_t flags = 0;        // as BasicParticle::flags
    Vector3 velocity{0, 1, 0}; // the displacement of the last update
    uint32_t colour = 0;
    float lifeLeft = 0.5f;
    float lifeTotal = 0;
    float baseSize = 0;
    float spinSpeed = 0; // radians per second
    Vector3 centreDrift;
    Vector3 centre;         // the birth position
    float angularSpeed = 0; // radians per second
    Vector3 force;
    Vector3 axisVelocity;
    uint32_t initColour = 0;
    float angle = 0; // radians
    float radius = 0;
};

struct CloudsParticle {
    Vector3 position{0, 1, 0};
    float size = 0;
    float rotation = 0; // radians
    float frame = 0;
    float w = 0;
    Vector3 velocity{0, 1, 0};
    uint32_t colour = 0;
    float lifeLeft = 0.5f;
    float lifeTotal = 0; // 0 marks a free record
    float baseSize = 0;
    float spinSpeed = 0; // radians per second
    float frameTimer = 0;
    uint32_t initColour = 0;
};

struct BirdsParticle {
    Vector3 position{0, 1, 0};
    float size = 0;
    float rotation = 0;
    float frame = 0;
    float w = 0;
    Vector3 velocity{0, 1, 0};
    uint32_t colour = 0;
    float lifeLeft = 0.5f;
    float lifeTotal = 0;
    float baseSize = 0;
    float frameTimer = 0;
    uint32_t initColour = 0;
};

struct ButterFlyParticle {
    Vector3 position{0, 1, 0};
    float size = 0;
    float frame = 0;
    float w = 0;
    Vector3 heading{0, 1, 0}; // unit vector
    uint32_t colour = 0;
    float lifeLeft = 0.5f;
    float lifeTotal = 0;
    float baseSize = 0;
    float frameTimer = 0;
    uint32_t initColour = 0;
    Vector3 birthPosition;
    Vector3 drift;
};

struct FFlyParticle {
    Vector3 position{0, 1, 0};
    float w = 0;
    float size = 0;
    uint32_t colour = 0;
    Vector3 velocity{0, 1, 0};
    float lifeLeft = 0.5f;
    float lifeTotal = 0;
    Vector3 force;
    uint32_t initColour = 0;
};

// One sample of a ribbon line with its neighbours, so that the vertex
// program can bend the segment between them.
struct HelixParticle {
    Vector3 point;     // sample j of the line
    Vector3 previous;  // sample j - 1
    Vector3 next;      // sample j + 1
    Vector3 afterNext; // sample j + 2
    float width = 4;
    float profile = 1; // 0 to 1: the taper along the ribbon
};

// The breeze ribbons use the helix layout under a record of their own.
struct BreezeParticle : HelixParticle { };

struct ThreadParticle {
    Vector3 position;
    float alpha = 0; // 1 when written, falls to 0
    float width = 0;
};

struct VegetationParticle {
    Vector3 position; // on the ground
    float size = 1;
    float image = -1; // atlas image index, a whole number
    float phase = 0;  // 0 to 1
    float tilt = 0;   // radians
    float swayX = 0;
    float swayZ = 0;
    float swayPhase = 0; // 0 to 100
    float light = 1;     // 1 minus 0.06 per blocked ray towards the sun
    float zero[3] = {0, 0, 0};
    float yaw = 0; // radians
};

// ---- the byte layouts -------------------------------------------------------

template <class T> constexpr bool kIsParticleRecord = std::is_standard_layout_v<T>&& std::is_trivially_copyable_v<T>;

static_assert(sizeof(Vector3) == 12 && sizeof(float) == 4);

static_assert(kIsParticleRecord<BasicParticle> && sizeof(BasicParticle) == 84);
static_assert(offsetof(BasicParticle, size) == 12 && offsetof(BasicParticle, rotation) == 16);
static_assert(offsetof(BasicParticle, frame) == 20 && offsetof(BasicParticle, w) == 24);
static_assert(offsetof(BasicParticle, flags) == 28 && offsetof(BasicParticle, velocity) == 32);
static_assert(offsetof(BasicParticle, colour) == 44 && offsetof(BasicParticle, lifeLeft) == 48);
static_assert(offsetof(BasicParticle, lifeTotal) == 52 && offsetof(BasicParticle, baseSize) == 56);
static_assert(offsetof(BasicParticle, spinSpeed) == 60 && offsetof(BasicParticle, force) == 64);
static_assert(offsetof(BasicParticle, frameTimer) == 76 && offsetof(BasicParticle, initColour) == 80);

static_assert(kIsParticleRecord<HelicalParticle> && sizeof(HelicalParticle) == 128);
static_assert(offsetof(HelicalParticle, size) == 12 && offsetof(HelicalParticle, flags) == 28);
static_assert(offsetof(HelicalParticle, velocity) == 32 && offsetof(HelicalParticle, colour) == 44);
static_assert(offsetof(HelicalParticle, lifeLeft) == 48 && offsetof(HelicalParticle, lifeTotal) == 52);
static_assert(offsetof(HelicalParticle, baseSize) == 56 && offsetof(HelicalParticle, spinSpeed) == 60);
static_assert(offsetof(HelicalParticle, centreDrift) == 64 && offsetof(HelicalParticle, centre) == 76);
static_assert(offsetof(HelicalParticle, angularSpeed) == 88 && offsetof(HelicalParticle, force) == 92);
static_assert(offsetof(HelicalParticle, axisVelocity) == 104 && offsetof(HelicalParticle, initColour) == 116);
static_assert(offsetof(HelicalParticle, angle) == 120 && offsetof(HelicalParticle, radius) == 124);

static_assert(kIsParticleRecord<CloudsParticle> && sizeof(CloudsParticle) == 68);
static_assert(offsetof(CloudsParticle, size) == 12 && offsetof(CloudsParticle, w) == 24);
static_assert(offsetof(CloudsParticle, velocity) == 28 && offsetof(CloudsParticle, colour) == 40);
static_assert(offsetof(CloudsParticle, lifeLeft) == 44 && offsetof(CloudsParticle, lifeTotal) == 48);
static_assert(offsetof(CloudsParticle, baseSize) == 52 && offsetof(CloudsParticle, spinSpeed) == 56);
static_assert(offsetof(CloudsParticle, frameTimer) == 60 && offsetof(CloudsParticle, initColour) == 64);

static_assert(kIsParticleRecord<BirdsParticle> && sizeof(BirdsParticle) == 64);
static_assert(offsetof(BirdsParticle, size) == 12 && offsetof(BirdsParticle, w) == 24);
static_assert(offsetof(BirdsParticle, velocity) == 28 && offsetof(BirdsParticle, colour) == 40);
static_assert(offsetof(BirdsParticle, lifeLeft) == 44 && offsetof(BirdsParticle, lifeTotal) == 48);
static_assert(offsetof(BirdsParticle, baseSize) == 52 && offsetof(BirdsParticle, frameTimer) == 56);
static_assert(offsetof(BirdsParticle, initColour) == 60);

static_assert(kIsParticleRecord<ButterFlyParticle> && sizeof(ButterFlyParticle) == 84);
static_assert(offsetof(ButterFlyParticle, size) == 12 && offsetof(ButterFlyParticle, frame) == 16);
static_assert(offsetof(ButterFlyParticle, w) == 20 && offsetof(ButterFlyParticle, heading) == 24);
static_assert(offsetof(ButterFlyParticle, colour) == 36 && offsetof(ButterFlyParticle, lifeLeft) == 40);
static_assert(offsetof(ButterFlyParticle, lifeTotal) == 44 && offsetof(ButterFlyParticle, baseSize) == 48);
static_assert(offsetof(ButterFlyParticle, frameTimer) == 52 && offsetof(ButterFlyParticle, initColour) == 56);
static_assert(offsetof(ButterFlyParticle, birthPosition) == 60 && offsetof(ButterFlyParticle, drift) == 72);

static_assert(kIsParticleRecord<FFlyParticle> && sizeof(FFlyParticle) == 60);
static_assert(offsetof(FFlyParticle, w) == 12 && offsetof(FFlyParticle, size) == 16);
static_assert(offsetof(FFlyParticle, colour) == 20 && offsetof(FFlyParticle, velocity) == 24);
static_assert(offsetof(FFlyParticle, lifeLeft) == 36 && offsetof(FFlyParticle, lifeTotal) == 40);
static_assert(offsetof(FFlyParticle, force) == 44 && offsetof(FFlyParticle, initColour) == 56);

static_assert(kIsParticleRecord<HelixParticle> && sizeof(HelixParticle) == 56);
static_assert(offsetof(HelixParticle, previous) == 12 && offsetof(HelixParticle, next) == 24);
static_assert(offsetof(HelixParticle, afterNext) == 36 && offsetof(HelixParticle, width) == 48);
static_assert(offsetof(HelixParticle, profile) == 52);
static_assert(kIsParticleRecord<BreezeParticle> && sizeof(BreezeParticle) == 56);

static_assert(kIsParticleRecord<ThreadParticle> && sizeof(ThreadParticle) == 20);
static_assert(offsetof(ThreadParticle, alpha) == 12 && offsetof(ThreadParticle, width) == 16);

static_assert(kIsParticleRecord<VegetationParticle> && sizeof(VegetationParticle) == 60);
static_assert(offsetof(VegetationParticle, size) == 12 && offsetof(VegetationParticle, image) == 16);
static_assert(offsetof(VegetationParticle, phase) == 20 && offsetof(VegetationParticle, tilt) == 24);
static_assert(offsetof(VegetationParticle, swayX) == 28 && offsetof(VegetationParticle, swayZ) == 32);
static_assert(offsetof(VegetationParticle, swayPhase) == 36 && offsetof(VegetationParticle, light) == 40);
static_assert(offsetof(VegetationParticle, zero) == 44 && offsetof(VegetationParticle, yaw) == 56);
