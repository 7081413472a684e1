/*
 * Takes an obstacle from whole to broken and back, with whole_ falling from 1 to 0 as the measure.
 * init prepares what the impact needs: the ghosts, two stopped smoke emitters and the break
 * cinematic's id. setEnable(true) starts the break, update derives whole_ from the cinematic's
 * time while it plays, and reset undoes both. The body stays owned here throughout, even while it
 * is out of the physics world.
 */
#include "gameplay/objects/TowerObstacle.h"

#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/ProcessService.h"
#include "gameplay/objects/CinematicDoor.h"
#include "gameplay/objects/CinematicNodeObject.h"
#include "gameplay/objects/WorldLookup.h"
#include "particles/InterfaceParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "render/frame/RenderObject.h"

namespace {

constexpr const char* kGirl = "chica";

// The stored emitter pointers can outlast their emitters, so each use goes through this check.
// Null means the emitter was never made or is gone, or that the registry itself is gone.
InterfaceParticleEmitter* live(InterfaceParticleEmitter* emitter)
{
    ParticleManager* particles = ProcessService<ParticleManager>::find();
    return emitter && particles && particles->isLive(emitter) ? emitter : nullptr;
}

InterfaceParticleEmitter* makeSmoke(const char* name)
{
    InterfaceParticleEmitter* emitter = ParticleManager::getInstance()->createEmitter(name, 0, false);
    if (emitter) {
        emitter->computeNumParticles();
        emitter->stop();
    }
    return emitter;
}

} // namespace

TowerObstacle::TowerObstacle(const std::string& prefixedName, const std::string& sound)
    : WorldObject("towerObstacle"), fullName_(prefixedName), obstacleSound_(sound)
{
    name = prefixedName;
    soundName = sound;
}

TowerObstacle::~TowerObstacle()
{
    ParticleManager* particles = ProcessService<ParticleManager>::find();
    for (InterfaceParticleEmitter* emitter : {live(smoke_), live(helixSmoke_)})
        if (emitter)
            particles->removeEmitter(emitter);
}

InterfaceParticleEmitter* TowerObstacle::getSmoke() const { return live(smoke_); }
InterfaceParticleEmitter* TowerObstacle::getHelixSmoke() const { return live(helixSmoke_); }

void TowerObstacle::init()
{
    breakId_ = cinematics::id(name + "_break");
    const std::vector<WorldObject*> parts = getParts();
    if (soundName != kNoName && !parts.empty()) {
        // The folder goes into soundName itself because update later passes that same string along
        // with the handle.
        soundName = kSoundFolder + soundName;
        sound = SoundManager::getInstance().playSound3D(soundName, parts.front()->getPosition(), Vector3());
    }
    WorldLookup* world = WorldLookup::get();
    ghosts_.make(parts, world ? world->findRenderNodeAt(getPosition()) : nullptr);
    smoke_ = makeSmoke(kSmoke);
    helixSmoke_ = makeSmoke(kHelixSmoke);
}

void TowerObstacle::setEnable(bool on)
{
    enabled = on;
    if (!on) {
        ghosts_.hide(getParts());
        return;
    }
    WorldLookup* world = WorldLookup::get();
    auto* girl = dynamic_cast<WorldObject*>(world ? world->findWorldObject(kGirl) : nullptr);
    const Vector3 front = girl ? girl->getEntity()->front : Vector3();
    // The smoke starts one front vector ahead of the girl and is directed back against her
    // heading; without a girl it starts at the obstacle's own position.
    const Vector3 at = girl ? girl->getPosition() + front : getPosition();

    ghosts_.show(getParts());
    // Stopping the idle cinematic also tells which smoke to use: a true result picks the helix
    // one.
    InterfaceParticleEmitter* smoke = cinematics::stop(cinematics::id(name)) ? getHelixSmoke() : getSmoke();
    if (smoke) {
        smoke->stop();
        smoke->setPosition(at);
        smoke->setDirection(-front);
        smoke->start();
    }
    // Only the raw pointer is passed, so body stays owned here and reset can queue the same one
    // again.
    if (body)
        PhysicsManager::getInstance().removeObject(body.get());
    cinematics::play(breakId_, false);
    int lastPick = 0;
    SoundManager::getInstance().playRandomSong(lastPick, 3, kImpactSounds, ".wav");
}

void TowerObstacle::update(float /*dt*/)
{
    const std::vector<WorldObject*> parts = getParts();
    if (!sound.isNone() && !parts.empty())
        SoundManager::getInstance().setSoundPosition(soundName, sound, parts.front()->getPosition(), Vector3());
    if (!enabled || !cinematics::isPlaying(breakId_))
        return;
    // A break time of 0.25 leaves whole_ at 0.75. From time 1 on it is held at 0, the parts are
    // hidden and enabled goes off, so later steps return above.
    whole_ = 1.0f - cinematics::time(breakId_);
    if (whole_ <= 0.0f) {
        whole_ = 0.0f;
        enabled = false;
        for (WorldObject* part : parts)
            part->setVisible(false);
    }
    ghosts_.setAlpha(whole_);
}

void TowerObstacle::reset()
{
    // Nothing is restored while whole_ is still 1; a half-finished break is put back just like a
    // finished one.
    if (whole_ >= 1.0f)
        return;
    whole_ = 1.0f;
    if (cinematics::isPlaying(breakId_))
        cinematics::stop(breakId_);
    const std::vector<WorldObject*> parts = getParts();
    for (WorldObject* part : parts) {
        restoreLevelPose(part);
        part->setVisible(true);
        if (RenderObject* record = part->getRenderInstance())
            record->setAlpha(1.0f);
    }
    enabled = false;
    if (body)
        PhysicsManager::getInstance().queueAddition(body.get());
    cinematics::play(cinematics::id(name), true);
    ghosts_.hide(parts);
}
