/*
 * Attaches particle emitters to an object under numeric ids and hands them back to the particle
 * registry one by one or all together on destruction. The object's map holds plain pointers to
 * emitters the registry owns, so an id must leave the map when its emitter is removed. The file
 * also holds the helper that cuts a section prefix from a name.
 */
#include "gameplay/objects/InterfaceWorldObject.h"

#include "particles/InterfaceParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "engine/util/ProcessService.h"

namespace {
uint32_t nextEmitterId = 1; // shared by every object; ids are never reused
}

InterfaceWorldObject::~InterfaceWorldObject() { releaseEmitters(); }

void InterfaceWorldObject::releaseEmitters()
{
    if (emitters.empty())
        return;
    std::map<uint32_t, InterfaceParticleEmitter*> attached;
    // The swap empties the member before any emitter is removed, so a second call finds nothing to
    // release.
    attached.swap(emitters);
    // The registry owns the emitters: once it is gone (at exit, without the
    // game's owner of services) they went with it.
    ParticleManager* particles = ProcessService<ParticleManager>::find();
    if (!particles)
        return;
    for (auto& [emitterId, emitter] : attached)
        particles->removeEmitter(emitter);
}

uint32_t InterfaceWorldObject::newParticleEmitter(const std::string& name, unsigned count, bool takeBlock)
{
    InterfaceParticleEmitter* emitter = ParticleManager::getInstance()->createEmitter(name, count, takeBlock);
    // The counter starts at 1, which leaves 0 free to mean that nothing was attached.
    if (!emitter)
        return 0;
    emitter->owner = this;
    uint32_t emitterId = nextEmitterId++;
    emitters[emitterId] = emitter;
    return emitterId;
}

InterfaceParticleEmitter* InterfaceWorldObject::getParticleEmitter(uint32_t emitterId) const
{
    auto it = emitters.find(emitterId);
    return it == emitters.end() ? nullptr : it->second;
}

void InterfaceWorldObject::stopParticleEmitter(uint32_t emitterId)
{
    if (InterfaceParticleEmitter* emitter = getParticleEmitter(emitterId))
        ParticleManager::getInstance()->stopEmitter(emitter);
}

void InterfaceWorldObject::removeParticleEmitter(uint32_t emitterId)
{
    auto it = emitters.find(emitterId);
    if (it == emitters.end())
        return;
    InterfaceParticleEmitter* emitter = it->second;
    emitters.erase(it);
    ParticleManager::getInstance()->removeEmitter(emitter);
}

std::string namePrefix(const std::string& name)
{
    // Searching from the end keeps inner underscores: "A_B_c" gives "A_B_".
    size_t last = name.rfind('_');
    return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}
