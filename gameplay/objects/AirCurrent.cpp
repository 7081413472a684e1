#include "gameplay/objects/AirCurrent.h"

#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/SoundManager.h"
#include "particles/InterfaceParticleEmitter.h"

AirCurrent::AirCurrent(const Settings& settings)
    : WorldObject("air_current"), settings_(settings), force_(settings.up * settings.force)
{
    enabled = false;
}

void AirCurrent::init()
{
    const Vector3 up = entity->up;
    const char* names[] = {kHelixEmitter, settings_.bridge ? kBridgeEmitter : kRingsEmitter, kLinesEmitter,
                           kDustEmitter};
    for (const char* name : names) {
        uint32_t id = newParticleEmitter(name, 0, name == kHelixEmitter);
        InterfaceParticleEmitter* emitter = getParticleEmitter(id);
        if (!emitter)
            continue;
        if (name == kHelixEmitter) {
            emitter->stop();
        } else {
            emitter->setDirection(up);
            emitter->computeNumParticles();
        }
    }
    if (body)
        PhysicsManager::getInstance().removeObject(body.get());
    if (isEnable())
        switchOn();
}

void AirCurrent::setEnable(bool on)
{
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
    copy->soundName = soundName;
    cloneInto(*copy);
    return copy;
}

void AirCurrent::setSoundName(const std::string& s)
{
    if (s != kNoName)
        soundName = kSoundFolder + s;
}
