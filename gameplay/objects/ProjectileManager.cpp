/*
 * Recycles projectiles between lists keyed by prototype name: fire takes one from a free list or
 * clones the prototype, and update moves it back once it is no longer alive. The active and free
 * lists own the projectiles, while pending_ holds raw pointers to some of the active ones, so
 * whatever retires a projectile must drop it from pending_ too. A shot reaches the world at the
 * end of the next update, not inside fire.
 */
#include "gameplay/objects/ProjectileManager.h"

#include "engine/physics/PhysicObject.h"
#include "gameplay/objects/DynamicObjectWorld.h"
#include "gameplay/objects/Projectile.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/triggers/PrototypeManager.h"
#include "platform/core/Log.h"

#include <algorithm>

ProjectileManager::ProjectileManager() = default;

ProjectileManager::~ProjectileManager() { clear(); }

Projectile* ProjectileManager::fire(const std::string& name, const Vector3& from, const Vector3& to, float speed)
{
    // Both entries are made together, even when the name turns out to have no prototype.
    if (free_.find(name) == free_.end()) {
        free_[name];
        active_[name];
    }
    const Vector3 direction = vec3Normalize(to - from);
    List& spent = free_[name];
    std::unique_ptr<Projectile> projectile;
    if (spent.empty()) {
        std::unique_ptr<WorldObject> object = PrototypeManager::getInstance()->clonePrototype(name);
        if (!object) {
            if (missing_.insert(name).second)
                debugLog("ProjectileManager::fire -> no projectile prototype %s\n", name.c_str());
            return nullptr;
        }
        ++count_;
        projectile = std::make_unique<Projectile>(count_, std::move(object), from, direction, speed);
    } else {
        // A reused projectile keeps its object and takes no new number from count_. Its flight
        // values are set anew, and the physics that update switched off at retirement comes back
        // on before init.
        projectile = std::move(spent.back());
        spent.pop_back();
        projectile->setPosition(from);
        projectile->setDirection(direction);
        projectile->setSpeed(speed);
        if (PhysicObject* body = projectile->getObject()->getPhysicObject())
            body->enablePhysics(true);
    }
    projectile->init();
    Projectile* fired = projectile.get();
    fired->getObject()->listed = false;
    active_[name].push_back(std::move(projectile));
    pending_.push_back(fired);
    return fired;
}

void ProjectileManager::update(float dt)
{
    for (auto& [name, flying] : active_) {
        List& spent = free_[name];
        // i stays put after an erase because the next projectile slides into that slot: with index
        // 1 of three retired, the former index 2 is looked at next.
        for (size_t i = 0; i < flying.size();) {
            Projectile* projectile = flying[i].get();
            if (projectile->isAlive()) {
                projectile->update(dt);
                ++i;
                continue;
            }
            // Holds ownership across the erase, which keeps the raw pointer valid for the calls
            // below.
            std::unique_ptr<Projectile> retired = std::move(flying[i]);
            flying.erase(flying.begin() + static_cast<std::ptrdiff_t>(i));
            // One not yet handed to the world is never handed now.
            pending_.erase(std::remove(pending_.begin(), pending_.end(), projectile), pending_.end());
            if (world_)
                world_->removeDynamicObject(projectile->getName());
            if (PhysicObject* body = projectile->getObject()->getPhysicObject())
                body->enablePhysics(false);
            spent.push_back(std::move(retired));
        }
    }
    for (Projectile* projectile : pending_) {
        if (world_)
            world_->addDynamicObject(projectile->getObject(), projectile->getName());
    }
    pending_.clear();
}

// The world is told by name before the lists delete the objects. count_ and missing_ stay, so
// numbering carries on and a missing prototype is not logged again.
void ProjectileManager::clear()
{
    if (world_) {
        for (auto& [name, flying] : active_) {
            for (auto& projectile : flying)
                world_->removeDynamicObject(projectile->getName());
        }
    }
    pending_.clear();
    active_.clear();
    free_.clear();
}

size_t ProjectileManager::activeCount(const std::string& name) const
{
    auto it = active_.find(name);
    return it == active_.end() ? 0 : it->second.size();
}

size_t ProjectileManager::freeCount(const std::string& name) const
{
    auto it = free_.find(name);
    return it == free_.end() ? 0 : it->second.size();
}
