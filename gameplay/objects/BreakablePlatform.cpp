/*
 * Runs the platform's cycle from update(). onPlayerStep() sets stepped_, which lets elapsed_ run;
 * breaking_ marks the phase after the break delay; whole_ is the ghosts' alpha, falling during the
 * break and climbing back while the idle cinematic plays. The body is switched off during the
 * break and on again once whole_ is back at 1. init() has to come first, as it looks up the
 * cinematics these steps play and stop.
 */
#include "gameplay/objects/BreakablePlatform.h"

#include "engine/physics/PhysicObject.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/ProcessService.h"
#include "gameplay/objects/CinematicDoor.h"
#include "gameplay/objects/CinematicNodeObject.h"
#include "gameplay/objects/WorldLookup.h"
#include "particles/InterfaceParticleEmitter.h"
#include "particles/ParticleManager.h"

namespace {
const Vector3 kDustDrop(0.0f, -1.2f, 0.0f);
}

// Milliseconds become seconds here: the defaults 2000 and 5000 give a breakDelay_ of 2.0 and a
// regroupEnd_ of 7.0.
BreakablePlatform::BreakablePlatform(const std::string& prefixedName, const Settings& settings)
    : WorldObject("breakablePlatform"),
      breakDelay_(float(settings.timeToBreak) / 1000.0f),
      regroupEnd_(float(settings.timeToBreak + settings.timeToRegroup) / 1000.0f),
      fullName_(prefixedName),
      breakSound_(settings.sound1),
      settings_(settings)
{
    soundName = settings.sound;
}

BreakablePlatform::~BreakablePlatform()
{
    // The registry may be gone already (it goes with the services).
    ParticleManager* particles = ProcessService<ParticleManager>::find();
    if (dust_ && particles && particles->isLive(dust_))
        particles->removeEmitter(dust_);
}

InterfaceParticleEmitter* BreakablePlatform::dust() const
{
    ParticleManager* particles = ParticleManager::getInstance();
    return dust_ && particles && particles->isLive(dust_) ? dust_ : nullptr;
}

// Meant to run once: a second call would put the sound folder in front of the names again and
// replace dust_ with a new emitter.
void BreakablePlatform::init()
{
    breakId_ = cinematics::id(fullName_ + "_break");
    idleId_ = cinematics::id(fullName_ + "_idle");
    warningId_ = cinematics::id(fullName_ + "_warning");
    breakLength_ = cinematics::duration(breakId_);
    if (breakSound_ != kNoName)
        breakSound_ = kSoundFolder + breakSound_;
    if (soundName != kNoName)
        soundName = kSoundFolder + soundName;
    if (ParticleManager* particles = ParticleManager::getInstance())
        dust_ = particles->createEmitter(kDust, 0, false);
    if (InterfaceParticleEmitter* d = dust()) {
        d->computeNumParticles();
        d->stop();
    }
    WorldLookup* world = WorldLookup::get();
    ghosts_.make(getParts(), world ? world->findRenderNodeAt(getPosition()) : nullptr);
}

void BreakablePlatform::playOnParts(int stopId, int playId, bool loop)
{
    // The parts return to their level pose between the stop and the play, so the next cinematic
    // does not begin from wherever the last one left them.
    cinematics::stop(stopId);
    for (WorldObject* part : getParts())
        restoreLevelPose(part);
    cinematics::play(playId, loop);
}

void BreakablePlatform::setGhostAlpha()
{
    if (ghosts_.isShown())
        ghosts_.setAlpha(whole_);
}

void BreakablePlatform::onPlayerStep()
{
    stepped_ = true;
    SoundManager::getInstance().playStream(soundName, getPosition(), Vector3());
    playOnParts(idleId_, warningId_, true);
    if (InterfaceParticleEmitter* d = dust()) {
        const Vector3 at = (body ? body->getPosition() : getPosition()) + kDustDrop - entity->right - entity->front;
        d->setPosition(at);
        d->start();
    }
}

void BreakablePlatform::update(float dt)
{
    // The regrowth waits for the idle cinematic, so it does not work against the fade that the
    // break cinematic drives further down.
    if (whole_ < 1.0f && cinematics::isPlaying(idleId_)) {
        whole_ += kRegrowStep;
        if (whole_ >= 1.0f) {
            whole_ = 1.0f;
            if (body)
                body->enablePhysics(true);
            ghosts_.hide(getParts());
        }
        setGhostAlpha();
    }
    if (!stepped_)
        return;
    elapsed_ += dt;
    if (cinematics::isPlaying(breakId_)) {
        whole_ = 1.0f - cinematics::time(breakId_);
        setGhostAlpha();
    }
    // With a delay of 2.0 s and a break cinematic of 1.5 s, the cycle ends at 3.5 s. Clearing
    // stepped_ stops the clock, and whole_ at 0 with idle playing starts the regrowth on the
    // following updates.
    if (breaking_ && elapsed_ >= breakLength_ + breakDelay_) {
        elapsed_ = 0.0f;
        stepped_ = false;
        playOnParts(breakId_, idleId_, true);
        whole_ = 0.0f;
        breaking_ = false;
        setGhostAlpha();
        return;
    }
    if (elapsed_ < breakDelay_)
        return;
    if (!breaking_) {
        SoundManager::getInstance().playStream(breakSound_, getPosition(), Vector3());
        playOnParts(warningId_, breakId_, false);
        breaking_ = true;
        // The body stays for this update; it is switched off from the next one on, when breaking_
        // is already set.
        return;
    }
    // The world test keeps the body from being switched off again on each later update of the
    // break.
    if (body && body->isInWorld())
        body->enablePhysics(false);
    ghosts_.show(getParts());
}

void BreakablePlatform::setPhysicsEnable(bool on)
{
    if (on != physicsEnabled && body)
        body->enablePhysics(on);
    // Done even when the switch does not change: the platform is shown whole, without ghosts.
    whole_ = 1.0f;
    physicsEnabled = on;
    ghosts_.hide(getParts());
}
