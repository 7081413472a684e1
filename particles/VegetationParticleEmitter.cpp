/*
 * Prepares plants in instances_ and copies them into a pooled block while the emitter runs.
 * createInstances has to come before scatter, which fills the array from placed_ onwards and
 * places nothing in an empty one; later scatter calls append to earlier ones. The sun is looked up
 * in the constructor, so it must be in the world by then for the light probes to aim at it.
 */
#include "particles/VegetationParticleEmitter.h"

#include "engine/util/MathHelpers.h"
#include "engine/xml/CollisionGroup.h"
#include "particles/EmitterWorld.h"

#include <algorithm>

namespace {

// A record that draws nothing.
VegetationParticle nothing()
{
    VegetationParticle v;
    v.size = 0.0f;
    return v;
}

// The sky a plant is lit from when the world has no sun.
constexpr float kSkyHeight = 1000.0f;

} // namespace

VegetationParticleEmitter::VegetationParticleEmitter(unsigned numParticles, const std::string& typeName)
    : ParticleEmitter(numParticles, typeName)
{
    findSun();
}

VegetationParticleEmitter::VegetationParticleEmitter(unsigned numParticles, InterfaceParticleType* type)
    : ParticleEmitter(numParticles, type)
{
    findSun();
}

void VegetationParticleEmitter::findSun() { hasSun_ = EmitterWorld::objectPosition(kSunObject, sunPosition_); }

std::unique_ptr<InterfaceParticleEmitter> VegetationParticleEmitter::clone() const
{
    auto e = std::make_unique<VegetationParticleEmitter>(numParticles_, particleType_);
    e->owner = owner;
    return e;
}

void VegetationParticleEmitter::createInstances()
{
    instances_.assign(numParticles_, nothing());
    placed_ = 0;
    bytes_ = sizeof(VegetationParticle) * instances_.size();
}

void VegetationParticleEmitter::scatter(int count, const Vector3& centre, float radius, float scale, int imageId,
                                        int lastImageId)
{
    // Drawn once per call, so the plants of one call sway together in one phase; each plant only
    // scales the two amounts by 0.9 to 1.1.
    const float swayA = random01() * 0.4f - 0.2f;
    const float swayB = random01() * 0.2f - 0.1f;
    const float swayPhase = random01() * 100.0f;
    const Vector3 down(0.0f, -kRayDepth, 0.0f);
    for (int i = 0; i < count && placed_ < static_cast<int>(instances_.size()); ++i) {
        VegetationParticle& v = instances_[static_cast<size_t>(placed_)];
        Vector3 position;
        float image = 0.0f;
        bool onIsland = false;
        for (int attempt = 0; attempt < kAttempts && !onIsland; ++attempt) {
            const float dx = 2.0f * random01() - 1.0f;
            const float dz = 2.0f * random01() - 1.0f;
            const Vector3 direction = vec3Normalize({dx, 0.0f, dz});
            const float distance = random01() * radius;
            position = centre + direction * distance;
            position.y += 1.0f;
            // Ids count from 1 and images from 0: ids 3 and 6 give 2 + (0 to 2), so image 2, 3 or
            // 4. The test against lastImageId also keeps the modulus above zero.
            if (imageId == -1)
                image = static_cast<float>(engineRand() % kDefaultImages);
            else if (imageId < lastImageId)
                image = static_cast<float>((imageId - 1) + engineRand() % (lastImageId - imageId));
            else
                image = static_cast<float>(imageId - 1);
            Vector3 hit;
            int32_t group = 0;
            const bool grounded = EmitterWorld::ray(position, position + down, hit, group);
            if (grounded)
                position = hit;
            // radius is this call's own copy, so a shrink lasts for the plants that follow. A
            // plant's first miss is free and each later one takes a tenth: five misses bring 10
            // down to 6.561.
            if (!grounded && attempt > 0)
                radius *= 0.9f;
            if (i == count / 2)
                radius *= 0.8f;
            onIsland = grounded && (group & CollisionGroups::kIsland) != 0;
        }
        v.position = position;
        v.image = image;
        v.size = (random01() * 0.6f + 0.7f) * scale;
        v.tilt = (random01() * 60.0f - 30.0f) * kPi / 180.0f;
        v.yaw = random01() * 360.0f * kPi / 180.0f;
        v.swayX = (random01() * 0.2f + 0.9f) * swayA;
        v.swayZ = (random01() * 0.2f + 0.9f) * swayB;
        v.swayPhase = swayPhase;
        v.light = 1.0f;
        const float h = v.size / 2.0f;
        // The centre and four points half a size away, lifted 0.1 off the ground. With all five
        // blocked the light falls from 1.0 to 0.7.
        const Vector3 probes[] = {{0, 0.1f, 0}, {h, 0.1f, 0}, {-h, 0.1f, 0}, {0, 0.1f, h}, {0, 0.1f, -h}};
        for (const Vector3& offset : probes) {
            const Vector3 from = position + offset;
            const Vector3 to = hasSun_ ? sunPosition_ : from + Vector3(0.0f, kSkyHeight, 0.0f);
            Vector3 hit;
            int32_t group = 0;
            if (EmitterWorld::ray(from, to, hit, group))
                v.light -= kBlockedLight;
        }
        v.phase = random01();
        if (!onIsland)
            v.size = 0.0f; // no ground found: it stays where it is, unseen
        // An unseen plant uses up a record too.
        ++placed_;
    }
}

void VegetationParticleEmitter::start()
{
    if (isActive())
        return;
    allocateParticles(numParticles_);
    VegetationParticle* r = records();
    const unsigned n = blockSize();
    // The block and the prepared array may differ in length: the fill blanks records beyond the
    // plants, and the copy stops at the shorter of the two.
    std::fill(r, r + n, nothing());
    std::copy_n(instances_.begin(), std::min<size_t>(n, instances_.size()), r);
    setActive(true);
}

void VegetationParticleEmitter::stop()
{
    setActive(false);
    releaseParticles();
}
