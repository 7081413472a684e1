#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include "engine/physics/PhysicsGroups.h"
#include "platform/core/Log.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace {

// A body that tells when it is deleted (the manager deletes bodies handed
// back with the delete flag).
class TrackedRigid : public RigidObject {
public:
    TrackedRigid(bool* deleted, float mass = 0.0f)
        : RigidObject("tracked", Vector3(0, 0, 0), boxShape(0.5f, 0.5f, 0.5f), mass, 1, -1, true),
          m_deleted(deleted) {}
    ~TrackedRigid() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

int worldObjects() {
    return PhysicsManager::getInstance().getWorld()->getNumCollisionObjects();
}

}  // namespace

// --- deferral ----------------------------------------------------------------

enum class Op { QueueAdd, Remove, RemoveDelete, Enable, Update, AddNow };

struct DeferralCase {
    const char* name;
    std::vector<Op> ops;
    bool inWorld;
    bool deleted;
    size_t worldObjects;
};

TEST_F(PhysicsTest, DeferredAdditionsAndRemovalsFollowTheTable) {
    const DeferralCase cases[] = {
        {"nothing applies before enable", {Op::QueueAdd, Op::Update, Op::Update}, false, false, 0},
        {"first enabled update applies all", {Op::QueueAdd, Op::Update, Op::Enable, Op::Update}, true, false, 1},
        {"removal before enable waits", {Op::AddNow, Op::Remove, Op::Update}, true, false, 1},
        {"add then delete before update: never added, deleted",
         {Op::QueueAdd, Op::RemoveDelete, Op::Enable, Op::Update}, false, true, 0},
        {"add then remove before update: never added",
         {Op::QueueAdd, Op::Remove, Op::Enable, Op::Update}, false, false, 0},
        {"in world, add then delete: leaves the world, deleted",
         {Op::AddNow, Op::QueueAdd, Op::RemoveDelete, Op::Enable, Op::Update, Op::Update}, false, true, 0},
        {"in world, add then remove: leaves the world",
         {Op::AddNow, Op::QueueAdd, Op::Remove, Op::Enable, Op::Update}, false, false, 0},
        {"remove then add again next step", {Op::AddNow, Op::Enable, Op::Remove, Op::Update, Op::QueueAdd, Op::Update}, true, false, 1},
    };
    for (const DeferralCase& c : cases) {
        SCOPED_TRACE(c.name);
        manager().reset();
        bool deleted = false;
        auto* body = new TrackedRigid(&deleted);
        bool handedOver = false;
        for (Op op : c.ops) {
            switch (op) {
            case Op::QueueAdd: manager().queueAddition(body); break;
            case Op::Remove: EXPECT_TRUE(manager().removeObject(body, false)); break;
            case Op::RemoveDelete:
                EXPECT_TRUE(manager().removeObject(body, true));
                handedOver = true;
                break;
            case Op::Enable: manager().enable(); break;
            case Op::Update: manager().update(kStep); break;
            case Op::AddNow: manager().addToWorldNow(body); break;
            }
        }
        EXPECT_EQ(deleted, c.deleted);
        EXPECT_EQ(static_cast<size_t>(worldObjects()), c.worldObjects);
        if (!deleted) {
            EXPECT_EQ(body->isInWorld(), c.inWorld);
            if (!handedOver) delete body;
        }
        EXPECT_EQ(worldObjects(), 0);  // deleting a body takes it out of the world
    }
}

TEST_F(PhysicsTest, RemovingTheSamePairTwiceIsRefused) {
    FakeOwner* o = owner("crate");
    manager().createRigidObject("crate", o, Vector3(0, 0, 0), boxShape(1, 1, 1), 0.0f, 1, -1, true, true);
    ASSERT_NE(o->body, nullptr);
    EXPECT_TRUE(manager().removeObject(o->body, false));
    EXPECT_FALSE(manager().removeObject(o->body, false));
    EXPECT_TRUE(manager().removeObject(o->body, true));
    EXPECT_FALSE(manager().removeObject(o->body, true));
    EXPECT_EQ(o->body->getUserObject(), nullptr);  // no event may name the owner any more
    o->body = nullptr;                              // the manager deletes it
    manager().enable();
    manager().update(kStep);
    EXPECT_EQ(worldObjects(), 0);
    EXPECT_EQ(manager().objectCount(), 0u);
}

TEST_F(PhysicsTest, DisablingPhysicsTakesABodyOutAtTheNextUpdateWithoutVelocity) {
    FakeOwner* o = owner("ball");
    manager().createRigidObject("ball", o, Vector3(0, 5, 0), sphereShape(0.5f), 1.0f, 1, -1, true, true);
    manager().enable();
    step(10);
    auto* body = static_cast<RigidObject*>(o->body);
    EXPECT_LT(body->getBody()->getLinearVelocity().y(), 0.0f);
    body->enablePhysics(false);
    EXPECT_TRUE(body->isInWorld());
    manager().update(kStep);
    EXPECT_FALSE(body->isInWorld());
    EXPECT_EQ(body->getBody()->getLinearVelocity().length(), 0.0f);

    // Switched on again it falls with the world's gravity, also when the
    // off and on requests fall in one step.
    body->enablePhysics(true);
    step(1);
    EXPECT_TRUE(body->isInWorld());
    body->enablePhysics(false);
    body->enablePhysics(true);
    step(1);
    body->enablePhysics(true);  // already in the world
    step(10);
    EXPECT_LT(body->getBody()->getLinearVelocity().y(), -1.0f);
}

TEST_F(PhysicsTest, AddedClonesShareTheShapeAndStartWhereTheSourceIs) {
    FakeOwner* o = owner("crate");
    manager().createRigidObject("crate", o, Vector3(1, 2, 3), boxShape(1, 1, 1), 2.0f, 4, 8, true, false);
    FakeOwner* copy = owner("crate copy");
    copy->body = manager().addObject(o->body);
    ASSERT_NE(copy->body, nullptr);
    EXPECT_TRUE(copy->body->isInWorld());
    EXPECT_EQ(copy->body->getShape(), o->body->getShape());
    EXPECT_EQ(copy->body->getPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(copy->body->getGroup(), 4);
    EXPECT_EQ(copy->body->getMask(), 8);
    EXPECT_EQ(copy->body->getUserObject(), nullptr);
    EXPECT_EQ(manager().addObject(nullptr), nullptr);
}

TEST_F(PhysicsTest, AMeshWithoutTrianglesMakesNoBody) {
    platform::LogCapture log;
    FakeOwner* o = owner("rock");
    auto mesh = std::make_unique<BvhTriangleMeshShapeAttributes>();
    mesh->buildTriangleMesh({});
    EXPECT_EQ(manager().createRigidObject("rock_mesh", o, Vector3(), std::move(mesh), 0.0f, 2, -1, true, true),
              nullptr);
    EXPECT_EQ(o->body, nullptr);
    EXPECT_TRUE(log.contains("rock_mesh"));
}

TEST_F(PhysicsTest, AKinematicBodyWithAMeshFallsBackToACapsule) {
    platform::LogCapture log;
    FakeOwner* o = owner("walker");
    auto mesh = std::make_unique<BvhTriangleMeshShapeAttributes>();
    mesh->name = "walker_mesh";
    mesh->buildTriangleMesh({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)});
    manager().createKinematicObject(o, Vector3(), Quaternion(), std::move(mesh), 1, -1, true);
    ASSERT_NE(o->body, nullptr);
    EXPECT_EQ(o->body->getShape()->getShapeType(), CAPSULE_SHAPE_PROXYTYPE);
    EXPECT_TRUE(log.contains("walker_mesh"));
}

TEST_F(PhysicsTest, KinematicMassAndSlope) {
    FakeOwner* o = owner("girl");
    auto* body = manager().createKinematicObject(o, Vector3(), Quaternion(), capsuleShape(0.3f, 1.0f), 1, -1, false);
    body->setMass(0.01f);
    EXPECT_EQ(body->getCharacterController()->getGravity().length(), 0.0f);
    body->setMass(0.02f);
    EXPECT_FLOAT_EQ(body->getCharacterController()->getGravity().y(), kGravity);
    EXPECT_FLOAT_EQ(body->getCharacterController()->getUp().y(), 1.0f);
    // Either sign of gravity pulls down; the up axis never flips.
    body->setControllerGravity(-kGravity);
    EXPECT_FLOAT_EQ(body->getCharacterController()->getGravity().y(), kGravity);
    body->setControllerGravity(kGravity);
    EXPECT_FLOAT_EQ(body->getCharacterController()->getUp().y(), 1.0f);
    body->setMaxSlope(45.0f);
    EXPECT_NEAR(body->getMaxSlope(), 45.0f, 1e-4f);
}

// --- a real scene ------------------------------------------------------------

TEST_F(PhysicsTest, ASphereThroughASensorGivesOneBeginThenOneEnd) {
    RecordingHandler handler;
    FakeOwner* ground = owner("ground");
    FakeOwner* sensor = owner("sensor");
    FakeOwner* ball = owner("ball");
    manager().createRigidObject("ground", ground, Vector3(0, -1, 0), boxShape(10, 1, 10), 0.0f, 2, -1, true, true);
    manager().createRigidObject("sensor", sensor, Vector3(0, 1, 0), boxShape(2, 1, 2), 0.0f, 4, -1, false, true);
    manager().createRigidObject("ball", ball, Vector3(0, 4, 0), sphereShape(0.5f), 1.0f, 1, -1, true, true);
    manager().registerCollisionCallback(sensor, &handler, 1);  // reports the ball only
    manager().enable();

    step(180);  // falls through the sensor and rests on the ground inside it
    ASSERT_EQ(handler.events.size(), 1u);
    EXPECT_TRUE(handler.events[0].enter);
    EXPECT_EQ(handler.events[0].other, ball);
    EXPECT_NEAR(ball->body->getPosition().y, 0.5f, 0.05f);

    ball->body->setPosition(Vector3(20, 0.5f, 0));
    step(5);
    ASSERT_EQ(handler.events.size(), 2u);
    EXPECT_FALSE(handler.events[1].enter);
    EXPECT_EQ(handler.events[1].other, ball);
    step(30);
    EXPECT_EQ(handler.events.size(), 2u);
}

TEST_F(PhysicsTest, AKinematicCapsuleFallsAndRestsOnABox) {
    FakeOwner* ground = owner("ground");
    FakeOwner* girl = owner("girl");
    manager().createRigidObject("ground", ground, Vector3(0, -1, 0), boxShape(10, 1, 10), 0.0f, 2, -1, true, true);
    constexpr float kRadius = 0.4f, kCylinder = 1.0f;
    auto* body = manager().createKinematicObject(girl, Vector3(0, 3, 0), Quaternion(),
                                                 capsuleShape(kRadius, kCylinder), 1, -1, true);
    body->setMass(1.0f);
    manager().enable();
    step(240);
    const float restY = kRadius + kCylinder / 2;
    EXPECT_NEAR(body->getPosition().y, restY, 0.1f);
    EXPECT_TRUE(body->getCharacterController()->onGround());

    // Walking moves it sideways and keeps it on the box.
    body->move(Vector3(0.05f, 0, 0));
    step(60);
    EXPECT_NEAR(body->getPosition().x, 3.0f, 0.2f);
    EXPECT_NEAR(body->getPosition().y, restY, 0.1f);
}
