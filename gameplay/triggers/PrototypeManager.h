#pragma once
// Level objects that are not placed in the world but cloned on demand (the
// projectiles, the girl's configuration pieces), by name. Owns them.
// Created on first use; main thread only.

#include <map>
#include <memory>
#include <string>

class WorldObject;

class PrototypeManager {
public:
    static PrototypeManager* getInstance();
    PrototypeManager();
    ~PrototypeManager();

    // Stores the object under the name and returns null; when the name is
    // already taken the first entry stays and the object is handed back.
    std::unique_ptr<WorldObject> addPrototype(const std::string& name, std::unique_ptr<WorldObject> object);
    // A clone for the caller, or null for an unknown name.
    std::unique_ptr<WorldObject> clonePrototype(const std::string& name);
    WorldObject* getPrototype(const std::string& name) const;
    void clear();
    size_t size() const { return prototypes.size(); }

private:
    std::map<std::string, std::unique_ptr<WorldObject>> prototypes;
};
