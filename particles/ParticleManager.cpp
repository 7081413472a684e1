/*
 * Keeps particle types and emitter templates by name and owns the live emitters cloned from them.
 * A type joins the render side's build queue as it is registered, while emitters are cloned,
 * updated and erased here. The render side borrows raw type pointers and emitters give their
 * blocks back to their type, so the order of teardown matters.
 */
#include "particles/ParticleManager.h"

#include "engine/util/ProcessService.h"

#include "particles/InterfaceParticleEmitter.h"
#include "particles/InterfaceParticleType.h"
#include "particles/ParticleRenderManager.h"
#include "platform/core/Log.h"

#include <algorithm>

ParticleManager* ParticleManager::getInstance() { return &ProcessService<ParticleManager>::get(); }

// The batches are made first, so that they are still there when the
// registry clears at exit.
ParticleManager::ParticleManager() { ParticleRenderManager::getInstance(); }

ParticleManager::~ParticleManager() { clear(); }

void ParticleManager::addType(std::unique_ptr<InterfaceParticleType> type, const std::string& name)
{
    if (!type)
        return;
    if (types.count(name)) {
        debugLog("Particle type \"%s\" is defined again; the first definition stays", name.c_str());
        return;
    }
    // Queued while the parameter still owns the type; the move below does not change the object's
    // address, so the queued pointer stays good.
    ParticleRenderManager::getInstance()->addPendingType(type.get(), name);
    types.emplace(name, std::move(type));
}

InterfaceParticleType* ParticleManager::findType(const std::string& name) const
{
    auto it = types.find(name);
    return it == types.end() ? nullptr : it->second.get();
}

void ParticleManager::addEmitterTemplate(InterfaceParticleEmitter* emitter, const std::string& name)
{
    // Ownership is taken first, so a refused duplicate is deleted on return.
    std::unique_ptr<InterfaceParticleEmitter> owned(emitter);
    if (!emitter || templates.count(name))
        return;
    templates.emplace(name, std::move(owned));
}

InterfaceParticleEmitter* ParticleManager::createEmitter(const std::string& name, unsigned count, bool allocate)
{
    auto it = templates.find(name);
    if (it == templates.end())
        return nullptr;
    std::unique_ptr<InterfaceParticleEmitter> e = it->second->clone();
    if (!e)
        return nullptr;
    // Must come before setNumParticles: a ParticleEmitter asked for 0 records uses the request it
    // already has, which the next call overwrites.
    if (allocate)
        e->allocateParticles(count);
    e->setNumParticles(count);
    liveEmitters.push_back(std::move(e));
    return liveEmitters.back().get();
}

bool ParticleManager::isLive(const InterfaceParticleEmitter* emitter) const
{
    return emitter && std::any_of(liveEmitters.begin(), liveEmitters.end(),
                                  [emitter](const auto& e) { return e.get() == emitter; });
}

void ParticleManager::stopEmitter(InterfaceParticleEmitter* emitter)
{
    if (isLive(emitter))
        emitter->stop();
}

void ParticleManager::removeEmitter(InterfaceParticleEmitter* emitter)
{
    auto it =
        std::find_if(liveEmitters.begin(), liveEmitters.end(), [emitter](const auto& e) { return e.get() == emitter; });
    if (emitter && it != liveEmitters.end())
        liveEmitters.erase(it);
}

void ParticleManager::update(float dt)
{
    // An update must not create or remove emitters, since that would change the vector under this
    // loop.
    for (auto& e : liveEmitters)
        if (e->isActive())
            e->update(dt);
}

void ParticleManager::clear()
{
    templates.clear();
    liveEmitters.clear();
    // The build queue and batch lists point at the types and their instance meshes, so they are
    // emptied before the types go.
    ParticleRenderManager::getInstance()->forgetTypes();
    types.clear();
}
