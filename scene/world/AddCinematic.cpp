/*
 * Keeps the settings and node names of a cinematic and builds it only when run() is called, so
 * objects are looked up by name at that time. The names are not used up: each run makes a new
 * instance.
 */
#include "scene/world/AddCinematic.h"

#include "scene/world/CinematicInstance.h"
#include "scene/world/CinematicManager.h"

#include "platform/core/Log.h"

#include <memory>

AddCinematic::AddCinematic(CinematicAnimation* track, float timeScale, std::string name, bool autoPlay, bool loop,
                           bool relative, bool onlyRotation, CinematicObjectFinder findObject,
                           CinematicManager* manager)
    : track_(track),
      timeScale_(timeScale),
      name_(std::move(name)),
      autoPlay_(autoPlay),
      loop_(loop),
      relative_(relative),
      onlyRotation_(onlyRotation),
      findObject_(std::move(findObject)),
      manager_(manager ? manager : &CinematicManager::getInstance())
{
}

void AddCinematic::addNode(std::string objectName, std::string nodeName)
{
    nodes_.emplace_back(std::move(objectName), std::move(nodeName));
}

void AddCinematic::run()
{
    auto instance = std::make_unique<CinematicInstance>(track_, timeScale_, onlyRotation_);
    for (const auto& [objectName, nodeName] : nodes_) {
        // With no finder set, the first node drops the cinematic; with no nodes at all it is added
        // without bindings.
        InterfaceWorldObject* object = findObject_ ? findObject_(objectName) : nullptr;
        if (!object) {
            // A level without the object has no such cinematic.
            debugLog("Cinematic %s dropped: no object %s", name_.c_str(), objectName.c_str());
            // Nothing reaches the manager unless every node found its object; the bindings made so
            // far go away with the instance.
            return;
        }
        instance->addBinding(object, nodeName);
    }
    const int id = manager_->addCinematic(std::move(instance), name_);
    if (autoPlay_)
        manager_->play(id, 0.0f, loop_, relative_);
}
