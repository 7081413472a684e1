/*
 * Maps a kind and an id to a registered object through nested maps. Callers keep the id that
 * addEntity returns and need it, with the same kind, to look up or remove the object.
 */
#include "gameplay/objects/EntityRegistry.h"

#include "engine/util/ProcessService.h"

#include "gameplay/objects/ScriptDoor.h"

EntityRegistry& EntityRegistry::getInstance() { return ProcessService<EntityRegistry>::get(); }

int EntityRegistry::addEntity(int kind, InterfaceWorldObject* object)
{
    const int id = nextId_++;
    entities_[kind][id] = object;
    return id;
}

void EntityRegistry::removeEntity(int id, int kind)
{
    auto byKind = entities_.find(kind);
    if (byKind == entities_.end())
        return;
    auto entry = byKind->second.find(id);
    if (entry == byKind->second.end())
        return;
    // The scripts are told before the erase, while the entry still holds the pointer.
    if (ScriptDoor* scripts = ScriptDoor::get(); scripts && entry->second)
        scripts->forgetObject(entry->second);
    byKind->second.erase(entry);
}

InterfaceWorldObject* EntityRegistry::getEntity(int id, int kind) const
{
    // Looking up with find adds no empty map for an unknown kind, as operator[] would.
    auto byKind = entities_.find(kind);
    if (byKind == entities_.end())
        return nullptr;
    auto entry = byKind->second.find(id);
    return entry == byKind->second.end() ? nullptr : entry->second;
}
