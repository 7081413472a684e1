/*
 * Templates queued before init become live emitters, and each update then pushes the light's
 * position and current key-walk colour into them. init consumes the template list, while the live
 * list lasts until the destructor hands its emitters back.
 */
#include "render/lights/LightEmitter.h"

#include "particles/BasicParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "platform/core/Log.h"

LightEmitter::~LightEmitter()
{
    if (ParticleManager* particles = ParticleManager::getInstance())
        for (const LiveEmitter& live : emitters_)
            particles->removeEmitter(live.emitter);
    emitters_.clear();
}

// With radii 2 and 6 the size factor is 8 * 0.125 = 1, a quarter of the mean radius 4.
void LightEmitter::init()
{
    ParticleManager* particles = ParticleManager::getInstance();
    for (const EmitterTemplate& t : templates_) {
        InterfaceParticleEmitter* emitter = particles ? particles->createEmitter(t.name, 0, false) : nullptr;
        if (!emitter) {
            debugLog("LightEmitter: no emitter template %s\n", t.name.c_str());
            continue;
        }
        // Recorded whatever its kind, so the destructor gives this emitter back too.
        emitters_.push_back({emitter, t.scale});
        // Only the basic kind has a size and a tint; other kinds keep theirs.
        if (auto* basic = dynamic_cast<BasicParticleEmitter*>(emitter))
            basic->setSizeFactor((radiusFull_ + radiusEnd_) * kSizeFactorScale);
        emitter->setPosition(position_);
        emitter->computeNumParticles();
        emitter->start();
    }
    // Names that failed are dropped as well, so they are not tried again.
    templates_.clear();
}

void LightEmitter::update(float dt)
{
    // Runs first so the tints below use this step's colour.
    Light::update(dt);
    for (const LiveEmitter& live : emitters_) {
        if (auto* basic = dynamic_cast<BasicParticleEmitter*>(live.emitter))
            basic->setColorTint(color_.x * live.scale, color_.y * live.scale, color_.z * live.scale);
        live.emitter->setPosition(position_);
    }
}

void LightEmitter::setPosition(const Vector3& p)
{
    // Must come before the loop, which hands out position_; placeLight arrives here too, through
    // the virtual call.
    Light::setPosition(p);
    for (const LiveEmitter& live : emitters_)
        live.emitter->setPosition(position_);
}

void LightEmitter::stopEmitters()
{
    for (const LiveEmitter& live : emitters_)
        live.emitter->stop();
}

void LightEmitter::startEmitters()
{
    for (const LiveEmitter& live : emitters_)
        live.emitter->start();
}
