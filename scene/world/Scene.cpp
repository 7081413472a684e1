/*
 * Holds the contents of one map section and drives them each step. An object enters through
 * addObject, which puts it in one of two owning lists and notes a plain pointer to it under a
 * name. Look-ups by name, resets, physics switching and bounds work from the names, while update
 * walks the owning list. Removals end in removeNow, run at once, after the walk in progress, or at
 * the start of the next update. Until computeBounds has run, the bounds stay inverted and hold no
 * point.
 */
#include "scene/world/Scene.h"

#include "gameplay/objects/WorldObject.h"
#include "particles/InterfaceParticleEmitter.h"
#include "platform/core/Log.h"
#include "render/frame/NodeSceneRender.h"
#include "render/frame/RenderObject.h"
#include "render/lights/Light.h"

#include <algorithm>
#include <set>

namespace {

constexpr float kLimit = Scene::kBoundLimit;
const Vector3 kHighest(kLimit, kLimit, kLimit);
const Vector3 kLowest(-kLimit, -kLimit, -kLimit);

// Takes the object out of the list; true when it was there. With
// `deleteObject` false the caller owns it again and it may be listed anew.
bool takeOut(std::list<std::unique_ptr<WorldObject>>& list, WorldObject* object, bool deleteObject)
{
    // Only addresses are compared; `object` is not followed, since it may no longer be alive.
    auto it = std::find_if(list.begin(), list.end(), [object](const auto& o) { return o.get() == object; });
    if (it == list.end())
        return false;
    // Moving the pointer out first leaves an empty entry for erase, so `deleteObject` alone
    // decides whether the object dies.
    std::unique_ptr<WorldObject> owned = std::move(*it);
    list.erase(it);
    if (!deleteObject) {
        // Clearing the flag lets a later addObject take ownership again; left set, the object
        // would get a name but no owning list.
        owned.release()->listed = false;
    }
    return true; // `owned` deletes the object here when asked to
}

} // namespace

Scene::Scene(std::string name, bool noContains)
    : bounds_{kHighest, kLowest}, name_(std::move(name)), noContains_(noContains)
{
}

Scene::~Scene()
{
    // The names are plain pointers into the two lists, so they go before the objects they point
    // to.
    objects_.clear();
    updated_.clear();
    statics_.clear();
    lights_.clear();
    lowDetail_.clear();
}

void Scene::initAfterLoad()
{
    for (auto& object : updated_)
        object->init();
    for (auto& object : statics_)
        object->init();
    if (renderNode_)
        renderNode_->computeSphere();
    for (auto& [name, light] : lights_)
        light->init();
}

void Scene::addObject(const std::string& name, WorldObject* object, bool atFront)
{
    if (!object)
        return;
    // An object added under a second name skips this block. Listing it twice would give it two
    // owners and delete it twice.
    if (!object->listed) {
        auto& list = object->staticObject ? statics_ : updated_;
        std::unique_ptr<WorldObject> owned(object);
        if (atFront)
            list.push_front(std::move(owned));
        else
            list.push_back(std::move(owned));
        object->listed = true;
    }
    // The name is written even for an object already listed, which is how one object comes to have
    // several names.
    objects_[name] = object;
    addToRenderNode(object->getRenderInstance());
}

void Scene::update(float dt)
{
    std::vector<PendingRemoval> pending;
    // Swapping empties the member first, so a removal queued while these run waits for the next
    // update instead of growing the vector being walked.
    pending.swap(pendingRemovals_);
    runRemovals(pending);

    // While this is set, removeObject only notes the request, because erasing the current entry
    // would break the loop. An object waiting for removal still gets its update if the walk has
    // yet to reach it. One appended to the list during the walk is updated in this same step; one
    // put at the front is not.
    walking_ = true;
    for (auto& object : updated_)
        object->update(dt);
    walking_ = false;
    std::vector<PendingRemoval> asked;
    asked.swap(walkRemovals_);
    runRemovals(asked);

    for (auto& [name, light] : lights_)
        light->update(dt);
}

void Scene::runRemovals(std::vector<PendingRemoval>& removals)
{
    // The first entry for an object wins: with {A, false} then {A, true}, A is released to the
    // caller and the second entry is skipped, so A is not deleted.
    std::vector<const WorldObject*> done;
    for (const PendingRemoval& removal : removals) {
        if (std::find(done.begin(), done.end(), removal.object) != done.end())
            continue;
        removeNow(removal.object, removal.deleteObject);
        done.push_back(removal.object);
    }
}

InterfaceWorldObject* Scene::findObject(const std::string& name) const
{
    // The three registries are separate maps, so a light may share a name with an object; the
    // object then hides it here.
    if (auto it = objects_.find(name); it != objects_.end())
        return it->second;
    if (auto it = lights_.find(name); it != lights_.end())
        return it->second.get();
    if (auto it = lowDetail_.find(name); it != lowDetail_.end())
        return it->second.get();
    return nullptr;
}

void Scene::resetObjects()
{
    // Keyed by address, because objects_ lists an object once per name and a second reset would
    // repeat its work.
    std::set<const WorldObject*> done;
    for (auto& [name, object] : objects_) {
        if (done.insert(object).second)
            object->reset();
    }
}

void Scene::enableObjectsOfType(int type, bool enable)
{
    for (auto& object : updated_) {
        if (object->getEntityType() == type)
            object->setEnable(enable);
    }
}

void Scene::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    for (auto& [name, object] : objects_)
        object->setPhysicsEnable(active);
}

namespace {

// The first entry of a name stays; a refused one is deleted (and named in
// the trace: the level readers never make such duplicates).
template <class T>
void addFirst(std::map<std::string, std::unique_ptr<T>>& registry, const std::string& name, std::unique_ptr<T> entry,
              const std::string& section, const char* what)
{
    if (!entry)
        return;
    // try_emplace leaves `entry` unmoved when the name is taken, so the refused one is still owned
    // here and dies on return.
    if (!registry.try_emplace(name, std::move(entry)).second)
        debugLog("Section %s: a second %s named %s is dropped\n", section.c_str(), what, name.c_str());
}

} // namespace

void Scene::addLight(const std::string& name, std::unique_ptr<Light> light)
{
    addFirst(lights_, name, std::move(light), name_, "light");
}

void Scene::addLowDetailObject(const std::string& name, std::unique_ptr<WorldObject> object)
{
    addFirst(lowDetail_, name, std::move(object), name_, "low-detail object");
}

void Scene::addEmitter(const std::string& group, InterfaceParticleEmitter* emitter)
{
    emitterGroups_[group].push_back(emitter);
}

Light* Scene::findLight(const std::string& name) const
{
    auto it = lights_.find(name);
    return it == lights_.end() ? nullptr : it->second.get();
}

WorldObject* Scene::getObjectById(int id) const
{
    for (const auto& [name, object] : objects_) {
        if (object->number == id)
            return object;
    }
    return nullptr;
}

bool Scene::holdsObject(const WorldObject* object) const
{
    auto same = [object](const auto& o) { return o.get() == object; };
    // The lists are searched too, because an object whose name was taken over by another is still
    // owned here but absent from objects_.
    return std::any_of(objects_.begin(), objects_.end(),
                       [object](const auto& entry) { return entry.second == object; }) ||
           std::any_of(updated_.begin(), updated_.end(), same) || std::any_of(statics_.begin(), statics_.end(), same);
}

bool Scene::contains(const Vector3& point) const { return boxContains(bounds_, point); }

void Scene::removeObject(WorldObject* object, bool deleteObject)
{
    if (walking_) {
        walkRemovals_.push_back({object, deleteObject});
        return;
    }
    removeNow(object, deleteObject);
}

void Scene::removeNow(WorldObject* object, bool deleteObject)
{
    // Stays false for an object without a name here, and then its render record is not looked up.
    bool named = false;
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (it->second == object) {
            named = true;
            it = objects_.erase(it);
        } else {
            ++it;
        }
    }
    // Only an object found here is touched: the pointer of one that is gone
    // must not be followed.
    if (named && renderNode_ && object->getRenderInstance())
        renderNode_->removeRenderObject(object->getRenderInstance());
    // Both lists are tried, so the result does not depend on the object's staticObject flag still
    // being what it was when listed.
    if (!takeOut(updated_, object, deleteObject))
        takeOut(statics_, object, deleteObject);
}

bool Scene::queueRemoval(const std::string& name, bool deleteObject)
{
    auto it = objects_.find(name);
    if (it == objects_.end())
        return false;
    // The name is resolved now, not when the queue runs: if another object takes the name before
    // the next update, the one found here is still the one removed.
    pendingRemovals_.push_back({it->second, deleteObject});
    return true;
}

bool Scene::queueObjectRemoval(WorldObject* object, bool deleteObject)
{
    // Nothing is checked at this point, so the result is true even for an object the section does
    // not hold; removeNow then finds nothing to take out.
    pendingRemovals_.push_back({object, deleteObject});
    return true;
}

void Scene::startEmitterGroup(const std::string& group)
{
    if (auto it = emitterGroups_.find(group); it != emitterGroups_.end()) {
        for (InterfaceParticleEmitter* emitter : it->second)
            emitter->start();
    }
}

void Scene::stopEmitterGroup(const std::string& group)
{
    if (auto it = emitterGroups_.find(group); it != emitterGroups_.end()) {
        for (InterfaceParticleEmitter* emitter : it->second)
            emitter->stop();
    }
}

void Scene::startLightEmitters()
{
    for (auto& [name, light] : lights_)
        light->startEmitters();
}

void Scene::stopLightEmitters()
{
    for (auto& [name, light] : lights_)
        light->stopEmitters();
}

void Scene::computeBounds()
{
    // Starting inverted lets the first corner set both ends: x values 1 and 5 give min 1 and max
    // 5. With no usable box the bounds stay inverted.
    bounds_ = {kHighest, kLowest};
    if (noContains_) {
        // Both ends now sit at the lowest value, so no point lies strictly between them.
        bounds_.min = kLowest;
        return;
    }
    for (const auto& [name, object] : objects_) {
        const Box* box = object->getBoundingBox();
        if (!box || !object->getEntity())
            continue;
        const Matrix& world = object->getEntity()->world;
        // Each corner is tried against both ends because the transform can swap them: a half turn
        // about the y axis takes x from 1 and 5 to -1 and -5, making the old max corner the new
        // min.
        for (const Vector3& corner : {box->min, box->max}) {
            const Vector3 p = vec3TransformCoord(corner, world);
            vec3Min(bounds_.min, p);
            vec3Max(bounds_.max, p);
        }
    }
}

void Scene::addToRenderNode(RenderObject* record)
{
    if (renderNode_ && record)
        renderNode_->addRenderObject(record, false);
}

void Scene::setInLowQuality(bool on)
{
    if (renderNode_)
        renderNode_->setLowQuality(on);
}

void Scene::enableRenderMode(uint32_t mask)
{
    // Adds bits and keeps those already set: 0101 with mask 0010 becomes 0111. disableRenderMode
    // with the same mask gives 0101 again.
    if (renderNode_)
        renderNode_->setRenderModeMask(renderNode_->getRenderModeMask() | mask);
}

void Scene::disableRenderMode(uint32_t mask)
{
    if (renderNode_)
        renderNode_->setRenderModeMask(renderNode_->getRenderModeMask() & ~mask);
}

std::vector<RenderObject*> Scene::getRenderRecords() const
{
    std::vector<RenderObject*> records;
    for (const auto& [name, object] : objects_) {
        RenderObject* record = object->getRenderInstance();
        // The search keeps a record from appearing twice when its object has several names; the
        // order is that of the first name.
        if (record && std::find(records.begin(), records.end(), record) == records.end())
            records.push_back(record);
    }
    return records;
}

std::vector<RenderObject*> Scene::getLowDetailRenderRecords() const
{
    std::vector<RenderObject*> records;
    for (const auto& [name, object] : lowDetail_) {
        if (RenderObject* record = object->getRenderInstance())
            records.push_back(record);
    }
    return records;
}

void Scene::appendRenderLights(std::vector<RenderLight*>& out) const
{
    for (const auto& [name, light] : lights_)
        out.push_back(light.get());
}
