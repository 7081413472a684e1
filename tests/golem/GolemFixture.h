#pragma once
// Shared by the golem tests: a world lookup over a name table, a skeleton
// type with the eight bones the golem's body parts follow (and a root),
// the configuration the AI reads, and the physics world reset around each
// test.

#include "engine/config/ConfigValues.h"
#include "engine/config/Value.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/RigidObject.h"
#include "engine/physics/ShapeAttributes.h"
#include "gameplay/objects/Golem.h"
#include "gameplay/objects/WorldLookup.h"
#include "gameplay/objects/WorldObject.h"
#include "render/frame/RenderObject.h"
#include "scene/animation/CalCoreBuilder.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/SkeletalAnimation.h"

#include <cal3d/coremodel.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class NameLookup : public WorldLookup {
public:
    InterfaceWorldObject* findWorldObject(const std::string& name) override
    {
        auto it = objects.find(name);
        return it == objects.end() ? nullptr : it->second;
    }
    std::map<std::string, InterfaceWorldObject*> objects;
};

// A root and the eight bones, bone i at (i + 1, 0, 0) from the root, turned
// a little about Z so that absolute rotations are not the identity.
inline std::unique_ptr<SkeletalAnimation> golemSkeleton()
{
    auto type = std::make_unique<SkeletalAnimation>("golemTest");
    std::vector<CoreBoneSpec> bones{{"Bip01", -1, {}, {}}};
    for (int i = 0; i < Golem::kPartCount; ++i)
        bones.push_back({Golem::kBoneNames[i], 0, {float(i + 1), 0, 0}, calRotation({0, 0, 1}, 0.1f * (i + 1))});
    type->getCoreModel().setCoreSkeleton(buildCoreSkeleton(bones).get());
    return type;
}

class GolemTest : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    void SetUp() override
    {
        // The sound manager reads its volumes when first made, the AI its section.
        ConfigValues& config = ConfigValues::getInstance();
        config.setValue("system", "volume", std::make_unique<Value>(10));
        config.setValue("system", "volumeEffects", std::make_unique<Value>(10));
        config.setValue("ia", "coneVisionAngle", std::make_unique<Value>(90.0f));
        config.setValue("ia", "coneVisionDistance", std::make_unique<Value>(20.0f));
        config.setValue("ia", "sphereAuditionRadius", std::make_unique<Value>(5.0f));
        config.setValue("ia", "idleWaitTime", std::make_unique<Value>(3000));
        config.setValue("ia", "wanderSpeed", std::make_unique<Value>(5.0f));
        config.setValue("ia", "chaseSpeed", std::make_unique<Value>(8.0f));
        config.setValue("ia", "distanceToWaypoint", std::make_unique<Value>(0.5f));
        PhysicsManager::getInstance().reset();
        previous_ = WorldLookup::get();
        WorldLookup::set(&lookup);
    }
    void TearDown() override
    {
        WorldLookup::set(previous_);
        objects.clear(); // their bodies go back to the physics world
        PhysicsManager::getInstance().enable();
        PhysicsManager::getInstance().update(kStep);
        PhysicsManager::getInstance().reset();
    }

    // A world object known to the lookup by its name, with a render record
    // and, when asked, a small static body in the world.
    WorldObject* object(const std::string& name, bool withBody)
    {
        auto o = std::make_unique<WorldObject>("island");
        o->setName(name);
        o->setRenderInstance(std::make_unique<RenderObject>());
        if (withBody) {
            auto box = std::make_unique<BoxShapeAttributes>();
            box->halfExtents = Vector3(0.2f, 0.2f, 0.2f);
            PhysicsManager::getInstance().createRigidObject(name, o.get(), Vector3(), std::move(box), 0.0f, 2, -1, true,
                                                            true);
        }
        lookup.objects[name] = o.get();
        objects.push_back(std::move(o));
        return objects.back().get();
    }

    void stepPhysics()
    {
        PhysicsManager::getInstance().enable();
        PhysicsManager::getInstance().update(kStep);
    }

    NameLookup lookup;
    std::vector<std::unique_ptr<WorldObject>> objects;

private:
    WorldLookup* previous_ = nullptr;
};
