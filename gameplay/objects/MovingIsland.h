#pragma once
// An island that a cinematic moves, carrying the objects standing on it
// (the girl adds and removes herself), the section's objects it names as
// children, the golem and the invisible wall: every move of the island
// moves them too. When its section switches physics off, the passengers
// stay solid. Owned by its section. Main thread only.

#include "gameplay/objects/MovingPlataform.h"
#include "gameplay/objects/WorldObject.h"

#include <string>
#include <vector>

class MovingIsland : public WorldObject {
public:
    static constexpr const char* kPrefix = "Nimbrels_I_islaPinguino_";
    static constexpr const char* kGolem = "Nimbrels_I_islaPinguino_golem";
    static constexpr const char* kWall = "Nimbrels_I_islaPinguino_muroInvisible";

    explicit MovingIsland(const std::vector<std::string>& childs) : WorldObject("movingIsland"), childs_(childs) { }

    // Finds the golem, the wall and the children (world, then triggers); a
    // name found nowhere is skipped.
    void init() override;
    void setPosition(const Vector3& p) override { move(p - getPosition()); }
    void move(const Vector3& d) override;
    void setPhysicsEnable(bool on) override;

    void addCarried(InterfaceWorldObject* object) { carried_.add(object); }
    void removeCarried(InterfaceWorldObject* object) { carried_.remove(object); }
    std::vector<InterfaceWorldObject*> getCarried() const { return carried_.live(); }
    const std::vector<std::string>& getChilds() const { return childs_; }
    InterfaceWorldObject* getGolem() const;
    InterfaceWorldObject* getWall() const;

private:
    std::vector<std::string> childs_;
    CarriedObjects carried_;
    ScriptHandle golem_;
    ScriptHandle wall_;
};
