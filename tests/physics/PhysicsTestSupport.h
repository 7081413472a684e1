/*
 * Gives physics tests a scripted owner, an event recorder, shape builders and a fixture around the
 * shared PhysicsManager. A body passes from the manager's side into a FakeOwner, which holds it
 * through a unique_ptr while a raw pointer beside it serves the reads. At the end of a test the
 * fixture returns every body still held, then resets the world, in that order. A test asks the
 * fixture for owners, builds shapes, and advances time in whole fixed steps.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/KinematicObject.h"
#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/PhysicsOwner.h"
#include "engine/physics/RigidObject.h"
#include "engine/physics/ShapeAttributes.h"

// A world object as the physics world sees it.
class FakeOwner : public InterfacePhysicsOwner {
public:
    explicit FakeOwner(std::string name) : name(std::move(name)) { }
    PhysicObject* getPhysicObject() const override { return body; }
    void setPhysicObject(std::unique_ptr<PhysicObject> b) override
    {
        held = std::move(b);
        // Refreshed in the same call as the move, so the raw pointer follows a replaced body and
        // turns null when a null one is handed in.
        body = held.get();
    }
    Vector3 getPhysicsPosition() const override { return body ? body->getPosition() : Vector3(); }
    // Hands the body back to the manager.
    void giveBack(PhysicsManager& manager)
    {
        // An owner that never got a body, or already gave it back, makes no call here, so giving
        // back twice is harmless.
        if (held)
            manager.removeObject(std::move(held));
        body = nullptr;
    }

    std::string name;
    PhysicObject* body = nullptr; // the held body
    std::unique_ptr<PhysicObject> held;
};

// Records the events it receives, in order.
class RecordingHandler : public InterfaceCollisionHandler {
public:
    struct Event {
        bool enter;
        InterfacePhysicsOwner* other;
        ContactPoint point;
    };
    void onCollisionEnter(const ContactPoint& p, InterfacePhysicsOwner* other) override
    {
        events.push_back({true, other, p});
    }
    void onCollisionExit(const ContactPoint& p, InterfacePhysicsOwner* other) override
    {
        events.push_back({false, other, p});
    }
    // Counts enters for true and exits for false: the comparison adds 1 for each matching event
    // and 0 for the others.
    int count(bool enter) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.enter == enter;
        return n;
    }
    std::vector<Event> events;
};

inline std::unique_ptr<BasicShapeAttributes> boxShape(float hx, float hy, float hz)
{
    auto box = std::make_unique<BoxShapeAttributes>();
    box->halfExtents = Vector3(hx, hy, hz);
    return box;
}

inline std::unique_ptr<BasicShapeAttributes> sphereShape(float radius)
{
    auto sphere = std::make_unique<SphereShapeAttributes>();
    sphere->radius = radius;
    return sphere;
}

inline std::unique_ptr<BasicShapeAttributes> capsuleShape(float radius, float height)
{
    auto capsule = std::make_unique<CapsuleShapeAttributes>();
    capsule->radius = radius;
    capsule->height = height;
    return capsule;
}

// A fresh, switched-off world with known settings for every test; bodies the
// test made are handed back for deletion before the world goes.
class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kGravity = -9.8f;
    static constexpr float kStep = PhysicsManager::kFixedStep;

    void SetUp() override
    {
        PhysicsSettings settings;
        settings.gravity = kGravity;
        settings.stepHeight = 0.3f;
        settings.maxSlopeDegrees = 45.0f;
        // The manager is one instance shared by all tests, so settings are written again each time
        // instead of being inherited from the test before.
        manager().setSettings(settings);
        manager().reset();
    }

    void TearDown() override
    {
        PhysicsManager& m = manager();
        // The bodies go first, while the world that removes them still has its state.
        for (auto& owner : owners)
            owner->giveBack(m);
        m.reset();
    }

    static PhysicsManager& manager() { return PhysicsManager::getInstance(); }

    FakeOwner* owner(const std::string& name)
    {
        owners.push_back(std::make_unique<FakeOwner>(name));
        return owners.back().get();
    }

    void step(int steps)
    {
        // Passes exactly one fixed step per update, so step(60) makes 60 updates with no fraction
        // of a step in the time handed over.
        for (int i = 0; i < steps; ++i)
            manager().update(kStep);
    }

    // Holds pointers rather than objects, so the address owner() returned stays valid when the
    // vector grows.
    std::vector<std::unique_ptr<FakeOwner>> owners;
};
