/*
 * Switches a wind column's sensor body and particles on and off and starts its sound. init creates
 * the emitters and takes the body out of the physics world, so it comes before any switching;
 * switchOn then queues the body, starts the emitters and sets started_, which setEnable requires
 * before it acts. switchOff leaves the sound channel and started_ alone, so only reset returns the
 * current to its never started state.
 */
#include "gameplay/objects/AirCurrent.h"

#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/SoundManager.h"
#include "particles/BasicParticleEmitter.h"
#include "particles/HelicalParticleEmitter.h"
#include "particles/HelixParticleEmitter.h"
#include "particles/InterfaceParticleEmitter.h"

AirCurrent::AirCurrent(const Settings& settings)
    : WorldObject("air_current"), settings_(settings), force_(settings.up * settings.force)
{
    enabled = false;
}

namespace {

constexpr int kHelixRibbons = 32;
constexpr unsigned kHelixParticles = 1280; // 32 ribbons of 40 points
constexpr float kEndlessLife = -1.0f;

// A particle rising at the template's speed lives the column's height.
float riseTime(float height, float speed) { return speed != 0.0f ? height / speed : 0.0f; }

} // namespace

void AirCurrent::init()
{
    const Vector3 up = entity->up;
    const float height = settings_.height;
    if (auto* helix =
            dynamic_cast<HelixParticleEmitter*>(getParticleEmitter(newParticleEmitter(kHelixEmitter, 0, true)))) {
        helix->stop();
        helix->setHelixCount(kHelixRibbons);
        helix->allocateParticles(kHelixParticles);
        helix->setOwner(this);
        helix->setHeight(height);
    }
    const char* rings = settings_.bridge ? kBridgeEmitter : kRingsEmitter;
    if (InterfaceParticleEmitter* emitter = getParticleEmitter(newParticleEmitter(rings, 0, false))) {
        emitter->setDirection(up);
        if (auto* basic = dynamic_cast<BasicParticleEmitter*>(emitter)) {
            basic->setLive(kEndlessLife);
            // A particle lives just long enough to climb the column: height 10 at speed 2 gives 5
            // seconds, and speed 0 gives 0 instead of a division by zero.
            basic->setLiveParticle(riseTime(height, basic->getSpeed()));
        }
        emitter->computeNumParticles();
    }
    for (const char* name : {kLinesEmitter, kDustEmitter}) {
        InterfaceParticleEmitter* emitter = getParticleEmitter(newParticleEmitter(name, 0, false));
        if (!emitter)
            continue;
        emitter->setDirection(up);
        if (auto* helical = dynamic_cast<HelicalParticleEmitter*>(emitter)) {
            helical->setRadiusValue(settings_.radius);
            helical->setLive(kEndlessLife);
            helical->setLiveParticle(riseTime(height, helical->getSpeed()));
        }
        emitter->computeNumParticles();
    }
    // Comes before switchOn, which queues the body again when the current starts on.
    if (body)
        PhysicsManager::getInstance().removeObject(body.get());
    if (isEnable())
        switchOn();
}

void AirCurrent::reset()
{
    if (settings_.enabled)
        return;
    // The handle is cleared along with the channel, since switchOn plays a sound only while it
    // holds none.
    if (!sound.isNone()) {
        SoundManager::getInstance().stopChannel(soundName, sound);
        sound = ChannelHandle{};
    }
    enabled = false;
    started_ = false;
    switchOff();
}

void AirCurrent::setEnable(bool on)
{
    // A current that was never started ignores this, so its first start has to come through
    // activate, or through init when enabled.
    if (on == isEnable() || !started_)
        return;
    if (on)
        activate();
    else
        switchOff();
}

void AirCurrent::switchOn()
{
    enabled = true;
    if (sound.isNone() && soundName != kNoName)
        sound = SoundManager::getInstance().playSound3D(soundName, getPosition(), Vector3());
    started_ = true;
    if (body)
        PhysicsManager::getInstance().queueAddition(body.get());
    const Vector3 up = entity->up;
    // The position is the column's centre: with height 10 and a unit up axis the foot lies 5 below
    // it.
    const Vector3 foot = getPosition() - up * settings_.height * 0.5f;
    for (auto& [id, emitter] : emitters) {
        emitter->setPosition(foot);
        emitter->setDirection(up);
        emitter->start();
    }
}

void AirCurrent::switchOff()
{
    for (auto& [id, emitter] : emitters)
        emitter->stop();
    enabled = false;
    if (body)
        PhysicsManager::getInstance().removeObject(body.get());
}

std::unique_ptr<WorldObject> AirCurrent::clone()
{
    auto copy = std::make_unique<AirCurrent>(settings_);
    copy->force_ = force_;
    copy->setName(name);
    // Copied directly, as setSoundName would put the folder in front a second time.
    copy->soundName = soundName;
    cloneInto(*copy);
    return copy;
}

void AirCurrent::setSoundName(const std::string& s)
{
    if (s != kNoName)
        soundName = kSoundFolder + s;
}
