#pragma once
// The registry of ballista projectiles, by the name of the prototype they
// are cloned from: the flying ones (active), the spent ones waiting for
// reuse (free), and those fired since the last update that the world has
// not been handed yet (pending, also active). Owns every projectile. Its
// update runs twice in every step outside menus (from the game's step and
// from the world's), so a projectile flies at twice its speed and its
// 12-second life lasts 6 seconds. The map reader hands it the world its
// projectiles fly in. Process-wide; main thread only.

#include "engine/util/ProcessService.h"
#include "platform/math/Math3D.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class DynamicObjectWorld;
class Projectile;

class ProjectileManager {
public:
    static ProjectileManager& getInstance() { return ProcessService<ProjectileManager>::get(); }
    ProjectileManager();
    ~ProjectileManager();
    ProjectileManager(const ProjectileManager&) = delete;
    ProjectileManager& operator=(const ProjectileManager&) = delete;

    // A spent projectile of the prototype, or a new clone of it, flies from
    // `from` toward `to` at `speed` units per second of projectile time.
    // Null, with a trace line the first time, when no prototype of the name
    // can be cloned.
    Projectile* fire(const std::string& name, const Vector3& from, const Vector3& to, float speed);
    // The flying projectiles fly; the spent ones leave the world and the
    // physics world for the free lists; then the world takes the new ones.
    void update(float dt);
    // Deletes every projectile (those the world still lists leave it first).
    void clear();

    // Not owned; cleared by the world when it goes.
    void setWorld(DynamicObjectWorld* world) { world_ = world; }
    DynamicObjectWorld* getWorld() const { return world_; }

    // Projectiles made so far; the next one is number getCount() + 1.
    int getCount() const { return count_; }
    size_t activeCount(const std::string& name) const;
    size_t freeCount(const std::string& name) const;
    size_t pendingCount() const { return pending_.size(); }

private:
    using List = std::vector<std::unique_ptr<Projectile>>;

    DynamicObjectWorld* world_ = nullptr;
    int count_ = 0;
    std::map<std::string, List> active_; // by prototype name, in firing order
    std::map<std::string, List> free_;
    std::vector<Projectile*> pending_; // also in active_
    std::set<std::string> missing_;    // prototype names already said to be missing
};
