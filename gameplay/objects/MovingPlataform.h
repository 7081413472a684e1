#pragma once
// A platform that a cinematic or a script moves (body in group
// "movingPlatform"), carrying the one object that stands on it (the girl
// adds and removes herself): every move of the platform moves it too.
// Owned by its section. Main thread only.

#include "engine/util/ScriptHandle.h"
#include "gameplay/objects/WorldObject.h"

#include <vector>

// What moving ground shares: the objects it carries, held by checked
// handles (one destroyed meanwhile is dropped).
class CarriedObjects {
public:
    void add(InterfaceWorldObject* object);
    // Its first occurrence.
    void remove(InterfaceWorldObject* object);
    // Each live one moved by d.
    void moveAll(const Vector3& d);
    size_t size() const { return carried_.size(); }
    std::vector<InterfaceWorldObject*> live() const;

private:
    mutable std::vector<ScriptHandle> carried_;
};

class MovingPlataform : public WorldObject {
public:
    MovingPlataform() : WorldObject("movingPlatform") { }

    void setPosition(const Vector3& p) override { move(p - getPosition()); }
    void move(const Vector3& d) override;

    // Only while it carries nothing.
    void addCarried(InterfaceWorldObject* object);
    void removeCarried(InterfaceWorldObject* object) { carried_.remove(object); }
    std::vector<InterfaceWorldObject*> getCarried() const { return carried_.live(); }

private:
    CarriedObjects carried_;
};
