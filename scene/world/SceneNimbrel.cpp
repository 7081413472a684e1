/*
 * Adds bots, ambient emitters and slippery physics bodies to the generic section. Bots live in
 * their own lists by group, outside the base registries, so each override that must reach them
 * calls the base and then walks the bots itself. During loading addEmitterInfo collects records
 * and particle totals per template; createEmitters later turns them into emitters in two passes,
 * vegetation first, and discards them. The slippery bodies stay owned here while setActive moves
 * them in and out of the physics world.
 */
#include "scene/world/SceneNimbrel.h"

#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/util/ProcessService.h"
#include "gameplay/objects/WorldObject.h"
#include "particles/BirdsParticleEmitter.h"
#include "particles/ButterFlyParticleEmitter.h"
#include "particles/CloudsParticleEmitter.h"
#include "particles/FFlyParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "particles/VegetationParticleEmitter.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "render/frame/NodeSceneRender.h"

#include <algorithm>

namespace {

// Clouds are scaled to the record's radius: k = 1 at the unit radius.
void fitClouds(InterfaceParticleEmitter& emitter, const EmitterInfo& record)
{
    auto* clouds = dynamic_cast<CloudsParticleEmitter*>(&emitter);
    if (!clouds)
        return;
    // The radius is scaled by k on top of its own value, so it grows with the square: a record
    // radius of 40 gives k = 2 and a cloud radius of 80, while size and speed only double. A
    // radius of 10 gives k = 0.5 and a cloud radius of 5.
    const float k = record.radius / SceneNimbrel::kCloudUnitRadius;
    clouds->setRadius(record.radius * k);
    clouds->setSizeScale(record.scale * k);
    // Maps the random number to -1..1: 0 gives -1 and kEngineRandMax gives 1, so the speed varies
    // by up to the speed error either way before scaling.
    const float u = 2.0f * (static_cast<float>(engineRand()) / static_cast<float>(kEngineRandMax) - 0.5f);
    // Reads the emitter's current speed and writes it back, so this must run once per emitter; a
    // second run would scale it again.
    clouds->setSpeed((clouds->getSpeed() + clouds->getSpeedError() * u) * k);
}

template <class Kind> void fitRadius(InterfaceParticleEmitter& emitter, const EmitterInfo& record)
{
    // An emitter of another kind is left as its template made it.
    if (auto* kind = dynamic_cast<Kind*>(&emitter))
        kind->setRadius(record.radius);
}

void fitFlock(InterfaceParticleEmitter& emitter, const EmitterInfo& record)
{
    fitRadius<BirdsParticleEmitter>(emitter, record);
    // Set on the base interface, so it applies even when the emitter is not a
    // BirdsParticleEmitter.
    emitter.setDirection(record.direction);
}

struct AmbientKind {
    std::string type;
    std::string templateName;
    // Adjusts a newly made emitter to its record.
    void (*fit)(InterfaceParticleEmitter&, const EmitterInfo&);
};

const AmbientKind kAmbientKinds[] = {
    {SceneNimbrel::kCloudsType, SceneNimbrel::kCloudsTemplate, fitClouds},
    {SceneNimbrel::kFireflyType, SceneNimbrel::kFireflyTemplate, fitRadius<FFlyParticleEmitter>},
    {SceneNimbrel::kButterflyType, SceneNimbrel::kButterflyTemplate, fitRadius<ButterFlyParticleEmitter>},
};

} // namespace

SceneNimbrel::SceneNimbrel(std::string name, bool noContains) : Scene(std::move(name), noContains) { }

SceneNimbrel::~SceneNimbrel()
{
    emitterGroups_.clear();
    bots_.clear();
    // The physics world deletes each after taking it out (or has already
    // lost it); either way it is no longer ours. Without a physics manager
    // any more, the bodies just go.
    if (PhysicsManager* physics = ProcessService<PhysicsManager>::find()) {
        // Ownership moves to the physics manager here, leaving null entries behind; the clear
        // below deletes bodies only when no manager was found.
        for (auto& body : slipperyBodies_)
            physics->removeObject(std::move(body));
    }
    slipperyBodies_.clear();
    totals_.clear();
    records_.clear();
}

void SceneNimbrel::initAfterLoad()
{
    Scene::initAfterLoad();
    forEachBot([](WorldObject& bot) { bot.init(); });
}

void SceneNimbrel::setEmittersActive(bool on)
{
    Scene::setEmittersActive(on);
    for (auto& [group, emitters] : emitterGroups_) {
        for (InterfaceParticleEmitter* emitter : emitters)
            emitter->setActive(on);
    }
}

InterfaceWorldObject* SceneNimbrel::findObject(const std::string& name) const
{
    // A named object, light or low-detail object hides a bot of the same name.
    if (InterfaceWorldObject* found = Scene::findObject(name))
        return found;
    InterfaceWorldObject* bot = nullptr;
    forEachBot([&](WorldObject& b) {
        // forEachBot cannot stop early, so the test on `bot` keeps the first match from being
        // overwritten by later ones.
        if (!bot && b.getName() == name)
            bot = &b;
    });
    return bot;
}

void SceneNimbrel::addIslandObject(const std::string& /*name*/, WorldObject* object, int group)
{
    // The group's list is made on first use. A null object is ignored and makes no group.
    if (object)
        bots_[group].push_back(std::unique_ptr<WorldObject>(object));
}

bool SceneNimbrel::removeIslandObject(WorldObject* object)
{
    for (auto& [group, list] : bots_) {
        auto it = std::find_if(list.begin(), list.end(), [object](const auto& bot) { return bot.get() == object; });
        if (it == list.end())
            continue;
        // Must come before the erase, which deletes the bot and with it the means to ask for its
        // record.
        if (renderNode_ && object->getRenderInstance())
            renderNode_->removeRenderObject(object->getRenderInstance());
        list.erase(it); // deletes the bot
        return true;
    }
    return false;
}

void SceneNimbrel::resetObjects()
{
    Scene::resetObjects();
    forEachBot([](WorldObject& bot) { bot.reset(); });
}

void SceneNimbrel::setActive(bool active)
{
    // The base returns early when the flag is unchanged, so this work stands outside it. A section
    // starts out active, and a first setActive(true) therefore still queues its slippery bodies.
    forEachBot([active](WorldObject& bot) { bot.setPhysicsEnable(active); });
    PhysicsManager& physics = PhysicsManager::getInstance();
    for (auto& body : slipperyBodies_) {
        if (active)
            physics.queueAddition(body.get()); // a body already in the world is not added twice
        else
            physics.removeObject(body.get());
        body->resetVelocities();
    }
    Scene::setActive(active);
}

void SceneNimbrel::keepPhysicBody(std::unique_ptr<PhysicObject> body) { addPhysicObject(std::move(body)); }

void SceneNimbrel::addPhysicObject(std::unique_ptr<PhysicObject> body)
{
    if (body)
        slipperyBodies_.push_back(std::move(body));
}

void SceneNimbrel::addEmitterInfo(const EmitterInfo& record)
{
    records_.push_back(record);
    // The first record of a template fixes the total's type; later ones only add to the count. Two
    // records of 30 and 50 particles give 80.
    TemplateTotal& total = totals_.try_emplace(record.emitter, TemplateTotal{record.type, 0}).first->second;
    total.count += record.numParticles;
}

void SceneNimbrel::createEmitters()
{
    ParticleManager& particles = *ParticleManager::getInstance();

    // One vegetation emitter per template serves every vegetation record of
    // the template in this section, sized for all of them together.
    std::map<std::string, VegetationParticleEmitter*> vegetation;
    for (const auto& [name, total] : totals_) {
        if (total.type != kVegetationType || !particles.findType(name))
            continue;
        InterfaceParticleEmitter* emitter =
            particles.createEmitter(name, static_cast<unsigned>(std::max(total.count, 0)), false);
        if (!emitter)
            continue;
        auto* plants = dynamic_cast<VegetationParticleEmitter*>(emitter);
        if (!plants) {
            debugLog("Section %s: emitter template %s is no vegetation emitter\n", name_.c_str(), name.c_str());
            // The emitter is already registered, so it is taken out again. With no entry in
            // `vegetation`, the template's records are skipped in the second pass.
            particles.removeEmitter(emitter);
            continue;
        }
        addEmitter(kVegetationType, plants);
        plants->createInstances();
        vegetation[name] = plants;
    }

    for (const EmitterInfo& record : records_) {
        if (record.type == kVegetationType) {
            auto it = vegetation.find(record.emitter);
            // Each record scatters its own share into the common emitter: records of 30 and 50
            // fill one made for 80. A template that got no emitter has no entry here.
            if (it != vegetation.end())
                it->second->scatter(record.numParticles, record.position, record.radius, record.scale, record.imageId,
                                    record.lastImageId);
            continue;
        }
        InterfaceParticleEmitter* emitter = createRecordEmitter(record);
        if (!emitter)
            continue;
        emitter->computeNumParticles();
        emitter->start();
        // The group is named by the record's type, so each flock type has a
        // group of its own: the world's sleep and wake, which switch the
        // group "birds", never reach the flocks, which run in every section.
        addEmitter(record.type, emitter);
    }

    // With both emptied, a second call makes nothing.
    records_.clear();
    totals_.clear();
}

InterfaceParticleEmitter* SceneNimbrel::createRecordEmitter(const EmitterInfo& record)
{
    // Points into the static table or into `record`, both of which outlive its use in this call.
    // For these kinds the record's own `emitter` name is not used.
    const std::string* templateName = nullptr;
    void (*fit)(InterfaceParticleEmitter&, const EmitterInfo&) = nullptr;
    for (const AmbientKind& kind : kAmbientKinds) {
        if (record.type == kind.type) {
            templateName = &kind.templateName;
            fit = kind.fit;
        }
    }
    // Tried only when no table type matched exactly. A type such as "pajaros2" contains the mark,
    // so it uses the template "pajaros2".
    if (!templateName && record.type.find(kFlockMark) != std::string::npos) {
        templateName = &record.type; // a flock clones the template named like its type
        fit = fitFlock;
    }
    if (!templateName)
        return nullptr;

    const unsigned count = static_cast<unsigned>(std::max(record.numParticles, 0));
    InterfaceParticleEmitter* emitter = ParticleManager::getInstance()->createEmitter(*templateName, count, false);
    if (!emitter)
        return nullptr;
    emitter->setPosition(record.position);
    fit(*emitter, record);
    return emitter;
}
