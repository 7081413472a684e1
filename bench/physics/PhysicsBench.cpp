// 500 rigid bodies and a walking kinematic character on a 50k-triangle BVH
// ground, 600 steps through PhysicsManager::update, against the same scene
// built and stepped with raw Bullet calls. Prints both times and the ratio.

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/physics/KinematicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/physics/PhysicsOwner.h"
#include "engine/physics/RigidObject.h"
#include "engine/physics/ShapeAttributes.h"

namespace {

// Two functions build matching scenes from these constants and one shared triangle list, one
// through the manager and one directly on Bullet, and return the seconds spent in their step
// loops, leaving setup and teardown out. main alternates them and compares the fastest round of
// each. Both also hand back the character's final height, a cheap sign of whether the two
// simulations stayed comparable. A change to a body, filter group or character setting in one
// function must be repeated in the other, or the ratio compares different scenes.
constexpr int kGridQuads = 158;      // 158 x 158 x 2 = 49928 triangles
constexpr float kGridSpacing = 0.5f; // metres
constexpr int kBodiesPerSide = 20;   // 20 x 25 = 500 bodies
constexpr int kBodyRows = 25;
constexpr float kBodySpacing = 1.5f; // metres
constexpr int kSteps = 600;
constexpr int kRounds = 5;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kGravity = -9.81f;
constexpr float kStepHeight = 0.35f;
constexpr float kMaxSlopeDegrees = 45.0f;
constexpr float kWalkPerStep = 0.05f; // metres
constexpr int32_t kAll = -1;

// The steepest slope is 0.3 x 0.4 = 0.12, about 7 degrees, so the ground never comes near the 45
// degree climbing limit.
float heightAt(float x, float z) { return 0.3f * std::sin(x * 0.4f) * std::cos(z * 0.3f); }

std::vector<Vector3> groundTriangles()
{
    std::vector<Vector3> out;
    out.reserve(size_t(kGridQuads) * kGridQuads * 6);
    // Centres the grid on the origin: -158 x 0.5 / 2 = -39.5, so the ground spans -39.5 to 39.5 on
    // both axes.
    const float origin = -kGridQuads * kGridSpacing / 2;
    auto p = [&](int i, int j) {
        const float x = origin + i * kGridSpacing, z = origin + j * kGridSpacing;
        return Vector3(x, heightAt(x, z), z);
    };
    for (int i = 0; i < kGridQuads; ++i)
        for (int j = 0; j < kGridQuads; ++j) {
            // The two triangles share the diagonal from (i + 1, j) to (i, j + 1), and both are
            // wound so that their normals point up.
            out.insert(out.end(), {p(i, j), p(i, j + 1), p(i + 1, j)});
            out.insert(out.end(), {p(i + 1, j), p(i, j + 1), p(i + 1, j + 1)});
        }
    return out;
}

// Lays the bodies out in rows with three alternating drop heights. For i = 47, row 2 and column 7
// give x = -4.5, y = 2 + 2 x 0.7 = 3.4 and z = -15. The 1.5 m spacing keeps shapes 0.6 m wide from
// overlapping at the start.
Vector3 bodyPosition(int i)
{
    const int row = i / kBodiesPerSide, col = i % kBodiesPerSide;
    return Vector3((col - kBodiesPerSide / 2) * kBodySpacing, 2.0f + (i % 3) * 0.7f,
                   (row - kBodyRows / 2) * kBodySpacing);
}

// Holds the physics object that belongs to one scene entry; the position falls back to a default
// vector while there is none.
class BenchOwner : public InterfacePhysicsOwner {
public:
    PhysicObject* getPhysicObject() const override { return body.get(); }
    void setPhysicObject(std::unique_ptr<PhysicObject> b) override { body = std::move(b); }
    Vector3 getPhysicsPosition() const override { return body ? body->getPosition() : Vector3(); }
    std::unique_ptr<PhysicObject> body;
};

class CountingHandler : public InterfaceCollisionHandler {
public:
    void onCollisionEnter(const ContactPoint&, InterfacePhysicsOwner*) override { ++enters; }
    void onCollisionExit(const ContactPoint&, InterfacePhysicsOwner*) override { ++exits; }
    int enters = 0, exits = 0;
};

using Clock = std::chrono::steady_clock;

// The manager is a singleton shared by all rounds, so a run resets it before building and again
// after removing its objects.
double managerRun(const std::vector<Vector3>& triangles, float& finalY)
{
    PhysicsManager& m = PhysicsManager::getInstance();
    PhysicsSettings settings;
    settings.gravity = kGravity;
    settings.stepHeight = kStepHeight;
    settings.maxSlopeDegrees = kMaxSlopeDegrees;
    m.setSettings(settings);
    m.reset();

    // Owners are held by pointer so their addresses stay fixed while the vector grows; the manager
    // is given those raw addresses.
    std::vector<std::unique_ptr<BenchOwner>> owners;
    auto ground = std::make_unique<BvhTriangleMeshShapeAttributes>();
    ground->name = "bench_ground";
    ground->buildTriangleMesh(triangles);
    owners.push_back(std::make_unique<BenchOwner>());
    // Mass 0 makes the ground static. Group 2 here, 4 for the bodies and 1 for the character match
    // the raw scene, and the mask of -1 has every bit set.
    m.createRigidObject("ground", owners.back().get(), Vector3(), std::move(ground), 0.0f, 2, kAll, true, true)
        ->disableSimulation();
    for (int i = 0; i < kBodiesPerSide * kBodyRows; ++i) {
        owners.push_back(std::make_unique<BenchOwner>());
        std::unique_ptr<BasicShapeAttributes> shape;
        if (i % 2) {
            auto box = std::make_unique<BoxShapeAttributes>();
            box->halfExtents = Vector3(0.3f, 0.3f, 0.3f);
            shape = std::move(box);
        } else {
            auto sphere = std::make_unique<SphereShapeAttributes>();
            sphere->radius = 0.3f;
            shape = std::move(sphere);
        }
        m.createRigidObject("body", owners.back().get(), bodyPosition(i), std::move(shape), 1.0f, 4, kAll, true, true);
    }
    owners.push_back(std::make_unique<BenchOwner>());
    BenchOwner* girl = owners.back().get();
    auto capsule = std::make_unique<CapsuleShapeAttributes>();
    capsule->radius = 0.3f;
    capsule->height = 1.0f;
    // The start at x = -20, z = -20 lies outside the block of bodies, whose nearest row is at z =
    // -18. At 0.05 m a step, 600 steps cover at most 30 m of walking, which ends well inside the
    // ground's edge.
    auto* character =
        m.createKinematicObject(girl, Vector3(-20, 3, -20), Quaternion(), std::move(capsule), 1, kAll, true);
    character->setMass(1.0f);
    character->move(Vector3(kWalkPerStep, 0, 0));
    CountingHandler handler;
    m.registerCollisionCallback(girl, &handler, ~0u);
    m.enable();

    const auto start = Clock::now();
    for (int s = 0; s < kSteps; ++s)
        m.update(kStep);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Read before the cleanup below, which gives the character's object away and would leave this
    // pointer unusable.
    finalY = character->getPosition().y;

    for (auto& owner : owners)
        if (owner->body)
            m.removeObject(std::move(owner->body));
    m.reset();
    return seconds;
}

double rawRun(const std::vector<Vector3>& triangles, float& finalY)
{
    // The same scene without the manager, and without its contact hooks.
    ContactStartedCallback savedStarted = gContactStartedCallback;
    ContactEndedCallback savedEnded = gContactEndedCallback;
    gContactStartedCallback = nullptr;
    gContactEndedCallback = nullptr;

    auto configuration = std::make_unique<btDefaultCollisionConfiguration>();
    auto dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    auto solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    auto world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                           configuration.get());
    world->setGravity(btVector3(0, kGravity, 0));
    world->getDispatchInfo().m_allowedCcdPenetration = 0.0001f;
    btGhostPairCallback ghostPairs;
    // Bullet fills a ghost object's overlap list through this callback. Without it the character
    // would find no ground to stand on, so it is set before the ghost joins the world.
    broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);

    BvhTriangleMeshShapeAttributes groundMesh;
    groundMesh.buildTriangleMesh(triangles);
    // The shape refers to the triangle data without copying it, so groundMesh has to outlive it.
    btBvhTriangleMeshShape groundShape(groundMesh.getTriangleMesh(), true, true);
    btDefaultMotionState groundState;
    btRigidBody ground(0.0f, &groundState, &groundShape);
    ground.setActivationState(DISABLE_SIMULATION);
    world->addRigidBody(&ground, 2, kAll);

    btSphereShape sphere(0.3f);
    btBoxShape box(btVector3(0.3f, 0.3f, 0.3f));
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < kBodiesPerSide * kBodyRows; ++i) {
        // Odd indices are boxes and even ones spheres, as in the manager's scene; here all bodies
        // of a kind share one shape.
        btCollisionShape* shape = i % 2 ? static_cast<btCollisionShape*>(&box) : &sphere;
        btVector3 inertia;
        // A dynamic body left with zero inertia would not rotate. For 1 kg this gives 0.036 for
        // the sphere and 0.06 for the box about each axis.
        shape->calculateLocalInertia(1.0f, inertia);
        const Vector3 p = bodyPosition(i);
        states.push_back(
            std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z))));
        bodies.push_back(std::make_unique<btRigidBody>(1.0f, states.back().get(), shape, inertia));
        world->addRigidBody(bodies.back().get(), 4, kAll);
    }
    btCapsuleShape capsule(0.3f, 1.0f);
    btPairCachingGhostObject ghost;
    ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(-20, 3, -20)));
    ghost.setCollisionShape(&capsule);
    btKinematicCharacterController controller(&ghost, &capsule, kStepHeight, btVector3(0, 1, 0));
    // Set a second time because the controller's constructor turns the ghost when the given up
    // axis differs from its built-in Z axis; without this the capsule would start lying on its
    // side.
    ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(-20, 3, -20)));
    // Bullet takes the slope in radians: 45 degrees becomes about 0.785.
    controller.setMaxSlope(kMaxSlopeDegrees * 0.017453292f);
    controller.setGravity(btVector3(0, kGravity, 0));
    controller.setWalkDirection(btVector3(kWalkPerStep, 0, 0));
    world->addCollisionObject(&ghost, 1, kAll);
    world->addAction(&controller);

    const auto start = Clock::now();
    // Zero substeps selects Bullet's variable step mode, so each call advances exactly one step of
    // 1/60 s with no accumulation or interpolation.
    for (int s = 0; s < kSteps; ++s)
        world->stepSimulation(kStep, 0, kStep);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The origin is the capsule's centre, which is 0.5 + 0.3 = 0.8 m above its lowest point.
    finalY = ghost.getWorldTransform().getOrigin().y();

    // The bodies, shapes and ghost are declared after the world and so are destroyed before it;
    // taking them out first keeps the world's destructor from touching dead objects.
    world->removeAction(&controller);
    world->removeCollisionObject(&ghost);
    for (auto& body : bodies)
        world->removeRigidBody(body.get());
    world->removeRigidBody(&ground);
    gContactStartedCallback = savedStarted;
    gContactEndedCallback = savedEnded;
    return seconds;
}

} // namespace

int main()
{
    const std::vector<Vector3> triangles = groundTriangles();
    std::printf("scene: %zu ground triangles, %d rigid bodies, 1 character, %d steps\n", triangles.size() / 3,
                kBodiesPerSide * kBodyRows, kSteps);
    double bestManager = 1e9, bestRaw = 1e9;
    float managerY = 0, rawY = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Taking turns spreads slow spells of the machine over both sides, and the minimum drops
        // rounds that were disturbed. The heights are simply those of the last round.
        bestRaw = std::min(bestRaw, rawRun(triangles, rawY));
        bestManager = std::min(bestManager, managerRun(triangles, managerY));
    }
    std::printf("raw Bullet:      %8.1f ms (%.3f ms/step)\n", bestRaw * 1e3, bestRaw * 1e3 / kSteps);
    std::printf("PhysicsManager:  %8.1f ms (%.3f ms/step)\n", bestManager * 1e3, bestManager * 1e3 / kSteps);
    std::printf("character height: manager %.3f, raw %.3f\n", managerY, rawY);
    // A ratio of 1.05 means the manager's run took 5% longer; the goal is only printed and does
    // not affect the exit code.
    std::printf("overhead ratio:  %.3f (goal below 1.05)\n", bestManager / bestRaw);
    return 0;
}
