#pragma once
// The registry of the objects scripts can address, by kind and id. Ids come
// from one counter shared by every kind (from 1, never reused). Objects
// register for their life and are not owned; unregistering also has the
// scripts forget the object (through the ScriptDoor). Made on first use;
// main thread only.

#include <map>

class InterfaceWorldObject;

class EntityRegistry {
public:
    static constexpr int kKindWorldObject = 1;
    static constexpr int kKindTrigger = 2;

    static EntityRegistry& getInstance();

    // The object's new id.
    int addEntity(int kind, InterfaceWorldObject* object);
    // Forgets the object; its delayed commands are dropped and it stops
    // being the caller. An id not registered under the kind: nothing.
    void removeEntity(int id, int kind);
    InterfaceWorldObject* getEntity(int id, int kind) const;

private:
    std::map<int, std::map<int, InterfaceWorldObject*>> entities_; // kind -> id -> object
    int nextId_ = 1;
};
