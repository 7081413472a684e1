/*
 * Holds the world's sections in map order and sends each request to the right one. Adding picks
 * the section by the object's position, searches ask the sections in turn and stop at the first
 * answer, and removals go to the sections that hold the object or know the name. Dynamic objects
 * live beside the sections in a map by name that owns nothing. The renderer is optional, and the
 * code that uses it checks for null first.
 */
#include "scene/world/MultiScene.h"

#include "engine/util/ProcessService.h"
#include "gameplay/objects/ProjectileManager.h"
#include "gameplay/objects/WorldObject.h"
#include "render/frame/Render.h"
#include "render/frame/RenderObject.h"
#include "render/lights/Light.h"
#include "scene/world/Scene.h"

#include <algorithm>

MultiScene::MultiScene(Render* renderer) : renderer_(renderer) { }

MultiScene::~MultiScene()
{
    // The projectile manager keeps a plain pointer to its world; it is cleared only if it is this
    // one, so a newer world is left in place.
    if (ProjectileManager* projectiles = ProcessService<ProjectileManager>::find()) {
        if (projectiles->getWorld() == this)
            projectiles->setWorld(nullptr);
    }
    // Reset one by one because the language does not fix the order in which a vector destroys its
    // elements.
    for (auto& section : scenes_)
        section.reset();
    scenes_.clear();
    dynamicObjects_.clear();
}

bool MultiScene::addIslandObject(const std::string& name, WorldObject* object, int group)
{
    Scene* section = object ? getSceneByPosition(object->getPosition()) : nullptr;
    if (!section)
        return false;
    section->addIslandObject(name, object, group);
    return true;
}

bool MultiScene::removeIslandObject(WorldObject* object)
{
    if (!object)
        return false;
    // A bot may have walked out of the section that took it in.
    Scene* here = getSceneByPosition(object->getPosition());
    if (here && here->removeIslandObject(object))
        return true;
    for (auto& section : scenes_) {
        // The section already tried is passed over. A hit returns at once, since the bot is
        // deleted with it and the pointer must not be used again.
        if (section.get() != here && section->removeIslandObject(object))
            return true;
    }
    return false;
}

WorldObject* MultiScene::getObjectById(int id) const
{
    for (const auto& section : scenes_) {
        if (WorldObject* found = section->getObjectById(id))
            return found;
    }
    return nullptr;
}

InterfaceWorldObject* MultiScene::findObject(const std::string& name) const
{
    for (const auto& section : scenes_) {
        if (InterfaceWorldObject* found = section->findObject(name))
            return found;
    }
    return nullptr;
}

bool MultiScene::addObject(const std::string& name, WorldObject* object, bool atFront)
{
    Scene* section = object ? getSceneByPosition(object->getPosition()) : nullptr;
    if (!section)
        return false;
    section->addObject(name, object, atFront);
    return true;
}

bool MultiScene::queueObjectRemoval(WorldObject* object, bool deleteObject)
{
    // Only where it is held: a section that deletes it during its update
    // would leave the others comparing against a freed address.
    for (auto& section : scenes_) {
        if (section->holdsObject(object))
            section->queueObjectRemoval(object, deleteObject);
    }
    return true;
}

bool MultiScene::queueRemoval(const std::string& name, bool deleteObject)
{
    for (auto& section : scenes_) {
        if (section->queueRemoval(name, deleteObject))
            return true;
    }
    return false;
}

void MultiScene::createRenderNodes()
{
    if (!renderer_)
        return;
    for (auto& section : scenes_) {
        // The sections must hold their objects before this runs, as an empty one is passed over
        // and gets no node.
        if (!section->getObjects().empty() && section->isContainer())
            section->setRenderNode(renderer_->newNodeSceneRender(*section));
    }
}

void MultiScene::render()
{
    if (renderer_)
        renderer_->render();
}

void MultiScene::addScene(std::unique_ptr<Scene> section)
{
    if (!section)
        return;
    // Taken before the append, so the first section gets 0 and the index equals its place in the
    // list.
    section->setIndex(static_cast<int>(scenes_.size()));
    scenes_.push_back(std::move(section));
}

Scene* MultiScene::getSceneByPosition(const Vector3& point) const
{
    for (const auto& section : scenes_) {
        // Where two sections contain the point, the earlier one wins, so the order of the
        // `addScene` calls decides.
        if (section->contains(point))
            return section.get();
    }
    return nullptr;
}

Scene* MultiScene::getSceneByName(const std::string& name) const
{
    for (const auto& section : scenes_) {
        if (section->getName() == name)
            return section.get();
    }
    return nullptr;
}

Scene* MultiScene::getPreviousScene(const Scene* section) const
{
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [section](const auto& s) { return s.get() == section; });
    // With sections A, B and C, B gives A, while A itself, null and an unlisted section give null;
    // the begin test keeps std::prev inside the list.
    if (!section || it == scenes_.end() || it == scenes_.begin())
        return nullptr;
    return std::prev(it)->get();
}

Scene* MultiScene::getNextScene(const Scene* section) const
{
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [section](const auto& s) { return s.get() == section; });
    // The end test comes before std::next, which must not be applied to the end iterator.
    if (!section || it == scenes_.end() || std::next(it) == scenes_.end())
        return nullptr;
    return std::next(it)->get();
}

Light* MultiScene::findLight(const std::string& name) const
{
    for (const auto& section : scenes_) {
        if (Light* light = section->findLight(name))
            return light;
    }
    return nullptr;
}

void MultiScene::addDynamicObject(WorldObject* object, const std::string& name)
{
    if (!object)
        return;
    dynamicObjects_.try_emplace(name, object);
    if (renderer_ && object->getRenderInstance())
        renderer_->addRenderObject(object->getRenderInstance());
}

void MultiScene::removeDynamicObject(const std::string& name)
{
    auto it = dynamicObjects_.find(name);
    if (it == dynamicObjects_.end())
        return;
    // The object is read here, so its owner must take the name out before deleting it.
    if (renderer_ && it->second->getRenderInstance())
        renderer_->removeRenderObject(it->second->getRenderInstance());
    dynamicObjects_.erase(it);
}

WorldObject* MultiScene::findDynamicObject(const std::string& name) const
{
    auto it = dynamicObjects_.find(name);
    return it == dynamicObjects_.end() ? nullptr : it->second;
}
