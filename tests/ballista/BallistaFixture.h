/*
 * Prepares the process-wide managers that a ballista works through, so that a test starts with
 * empty registries and known emitters. SetUp() points the projectile manager and the name lookup
 * at members of the fixture, and TearDown() takes those pointers back before the members are
 * destroyed. Tests add the prototypes they need, update their ballista themselves and call step()
 * to move projectiles and physics.
 */
#pragma once
// Shared by the ballista and projectile tests: a world that records the
// dynamic objects it is handed, a girl the ballistas find by her name,
// projectile prototypes (with or without a body) and recording emitters for
// every template the ballista and its projectiles ask for.

#include "../objects/FakeEmitter.h"

#include "engine/config/ConfigValues.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/RigidObject.h"
#include "engine/physics/ShapeAttributes.h"
#include "engine/xml/CollisionGroup.h"
#include "gameplay/objects/Ballista.h"
#include "gameplay/objects/DynamicObjectWorld.h"
#include "gameplay/objects/Projectile.h"
#include "gameplay/objects/ProjectileManager.h"
#include "gameplay/objects/WorldLookup.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/triggers/PrototypeManager.h"
#include "particles/ParticleManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The two name lists keep the whole history in call order, repeats included, while the map holds
// what is present now. The objects are not owned.
class RecordingWorld : public DynamicObjectWorld {
public:
    void addDynamicObject(WorldObject* object, const std::string& name) override
    {
        added.push_back(name);
        // A name already listed keeps its first object, though the repeated call still shows in
        // added.
        listed.try_emplace(name, object);
    }
    void removeDynamicObject(const std::string& name) override
    {
        removed.push_back(name);
        listed.erase(name);
    }
    std::vector<std::string> added;
    std::vector<std::string> removed;
    std::map<std::string, WorldObject*> listed;
};

class GirlLookup : public WorldLookup {
public:
    InterfaceWorldObject* findWorldObject(const std::string& name) override { return name == "chica" ? girl : nullptr; }
    // Null stands for a world without the girl; a test must set that before the ballista's init()
    // looks her up.
    InterfaceWorldObject* girl = nullptr;
};

class BallistaTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr const char* kBolt = "bolt";

    void SetUp() override
    {
        ConfigValues& config = ConfigValues::getInstance();
        config.setValue("system", "volume", std::make_unique<Value>(10));
        config.setValue("system", "volumeEffects", std::make_unique<Value>(10));
        PhysicsSettings settings;
        settings.gravity = -9.8f;
        PhysicsManager::getInstance().setSettings(settings);
        PhysicsManager::getInstance().reset();
        ParticleManager* particles = ParticleManager::getInstance();
        particles->clear();
        // All the shot emitters share one log, so a single shot adds one start for each name in
        // the list. The trail emitters have a log of their own.
        for (const char* name : Ballista::kShotEmitters)
            particles->addEmitterTemplate(new FakeEmitter(&shotLog), name);
        for (const char* name : Projectile::kTrailEmitters)
            particles->addEmitterTemplate(new FakeEmitter(&trailLog), name);
        PrototypeManager::getInstance()->clear();
        ProjectileManager::getInstance().clear();
        ProjectileManager::getInstance().setWorld(&world);
        // Saved so that TearDown() can restore whatever lookup was set before this test.
        previousLookup_ = WorldLookup::get();
        lookup.girl = &girl;
        WorldLookup::set(&lookup);
    }
    void TearDown() override
    {
        // The order matters: clearing the projectiles hands back their bodies, the physics update
        // then deletes them, and the reset comes last.
        ProjectileManager::getInstance().clear();
        ProjectileManager::getInstance().setWorld(nullptr);
        PrototypeManager::getInstance()->clear();
        WorldLookup::set(previousLookup_);
        PhysicsManager::getInstance().enable();
        PhysicsManager::getInstance().update(kStep); // deletes the bodies handed back
        PhysicsManager::getInstance().reset();
        ParticleManager::getInstance()->clear();
    }

    // A prototype without a body, or with the small sphere of a projectile
    // (group "projectile", mask "physicNonBallista", no contact response).
    void addPrototype(const std::string& name, bool withBody)
    {
        auto object = std::make_unique<WorldObject>();
        if (withBody) {
            auto sphere = std::make_unique<SphereShapeAttributes>();
            sphere->radius = 0.3f;
            // The body gets the object's plain pointer, so it must be created before the object is
            // moved into the prototype manager below, which leaves this pointer empty.
            PhysicsManager::getInstance().createRigidObject(name, object.get(), Vector3(), std::move(sphere), 0.0f,
                                                            CollisionGroups::kProjectile,
                                                            CollisionGroups::kPhysicNonBallista, false, false);
        }
        // Null is the result expected for a name that was free; anything else fails the test.
        EXPECT_EQ(PrototypeManager::getInstance()->addPrototype(name, std::move(object)), nullptr);
    }

    // One game step as the game runs it: projectiles, physics, projectiles.
    void step(int steps = 1)
    {
        // The projectile manager is updated on both sides of the physics, so it receives kStep
        // twice in a step: step(370) makes 740 projectile updates. The ballista is not updated
        // here.
        for (int i = 0; i < steps; ++i) {
            ProjectileManager::getInstance().update(kStep);
            PhysicsManager::getInstance().update(kStep);
            ProjectileManager::getInstance().update(kStep);
        }
    }

    RecordingWorld world;
    GirlLookup lookup;
    // The lookup goes by "chica", so this object's own name plays no part in finding her.
    WorldObject girl{"player"};
    FakeEmitterLog shotLog;
    FakeEmitterLog trailLog;

private:
    WorldLookup* previousLookup_ = nullptr;
};
