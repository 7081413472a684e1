/*
 * Keeps one owned object per name and hands out clones of it, while the original stays in the map
 * until clear or destruction.
 */
#include "gameplay/triggers/PrototypeManager.h"

#include "engine/util/ProcessService.h"

#include "gameplay/objects/WorldObject.h"

PrototypeManager* PrototypeManager::getInstance() { return &ProcessService<PrototypeManager>::get(); }

PrototypeManager::PrototypeManager() = default;

// Defined here, where WorldObject is a complete type, as destroying the map's unique_ptr entries
// requires.
PrototypeManager::~PrototypeManager() { clear(); }

std::unique_ptr<WorldObject> PrototypeManager::addPrototype(const std::string& name,
                                                            std::unique_ptr<WorldObject> object)
{
    // A null object is not stored, yet gives null just as a successful store does.
    if (!object || prototypes.count(name))
        return object;
    prototypes.emplace(name, std::move(object));
    return nullptr;
}

std::unique_ptr<WorldObject> PrototypeManager::clonePrototype(const std::string& name)
{
    auto it = prototypes.find(name);
    return it == prototypes.end() ? nullptr : it->second->clone();
}

WorldObject* PrototypeManager::getPrototype(const std::string& name) const
{
    auto it = prototypes.find(name);
    return it == prototypes.end() ? nullptr : it->second.get();
}

void PrototypeManager::clear() { prototypes.clear(); }
