/*
 * Exercises the physics manager from its queues up to a simulated scene. Additions, removals and
 * switching physics off are requests that an update carries out once the manager is enabled, and
 * the first tests pin down how such requests combine and who owns a body meanwhile. Later ones let
 * bodies fall and walk through sensors, or fill Bullet manifolds by hand so that begin and end
 * events arrive in a known order. The ray tests check which bodies a ray may see, and the last
 * test checks the configured settings.
 */
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include "engine/config/ConfigValues.h"
#include "engine/xml/CollisionGroup.h"
#include "platform/core/Log.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace {

// A body that tells when it is deleted (the manager deletes bodies handed
// back with the delete flag).
class TrackedRigid : public RigidObject {
public:
    // Mass 0 makes it static, so updates never move it. The flag is written on destruction and
    // must outlive the body.
    TrackedRigid(bool* deleted, float mass = 0.0f)
        : RigidObject("tracked", Vector3(0, 0, 0), boxShape(0.5f, 0.5f, 0.5f), mass, 1, -1, true), deleted_(deleted)
    {
    }
    ~TrackedRigid() override { *deleted_ = true; }

private:
    bool* deleted_;
};

// Asks the manager for its world at each call instead of keeping a pointer across a reset.
int worldObjects() { return PhysicsManager::getInstance().getWorld()->getNumCollisionObjects(); }

} // namespace

// --- deferral ----------------------------------------------------------------

enum class Op { QueueAdd, Remove, RemoveDelete, Enable, Update, AddNow };

// One row: the operations run in order, then the outcome is compared. inWorld counts only for a
// body that still exists, and worldObjects is the count before the test deletes anything itself.
struct DeferralCase {
    const char* name;
    std::vector<Op> ops;
    bool inWorld;
    bool deleted;
    size_t worldObjects;
};

TEST_F(PhysicsTest, DeferredAdditionsAndRemovalsFollowTheTable)
{
    // A removal both cancels a pending addition and takes out a body already in the world. In "in
    // world, add then remove" the body is in the world and also queued; after the removal and one
    // enabled update the count is 0, not 1.
    const DeferralCase cases[] = {
        {"nothing applies before enable", {Op::QueueAdd, Op::Update, Op::Update}, false, false, 0},
        {"first enabled update applies all", {Op::QueueAdd, Op::Update, Op::Enable, Op::Update}, true, false, 1},
        {"removal before enable waits", {Op::AddNow, Op::Remove, Op::Update}, true, false, 1},
        {"add then delete before update: never added, deleted",
         {Op::QueueAdd, Op::RemoveDelete, Op::Enable, Op::Update},
         false,
         true,
         0},
        {"add then remove before update: never added",
         {Op::QueueAdd, Op::Remove, Op::Enable, Op::Update},
         false,
         false,
         0},
        {"in world, add then delete: leaves the world, deleted",
         {Op::AddNow, Op::QueueAdd, Op::RemoveDelete, Op::Enable, Op::Update, Op::Update},
         false,
         true,
         0},
        {"in world, add then remove: leaves the world",
         {Op::AddNow, Op::QueueAdd, Op::Remove, Op::Enable, Op::Update},
         false,
         false,
         0},
        {"remove then add again next step",
         {Op::AddNow, Op::Enable, Op::Remove, Op::Update, Op::QueueAdd, Op::Update},
         true,
         false,
         1},
    };
    for (const DeferralCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a manager that is not enabled and has empty queues; without the reset,
        // the enable of row two would let the removal in row three go through.
        manager().reset();
        bool deleted = false;
        // A raw pointer, since the row decides who deletes the body: the manager after
        // RemoveDelete, otherwise the test.
        auto* body = new TrackedRigid(&deleted);
        bool handedOver = false;
        for (Op op : c.ops) {
            switch (op) {
            case Op::QueueAdd: manager().queueAddition(body); break;
            // The raw pointer overload only takes the body out of the world; ownership stays with
            // the test.
            case Op::Remove: EXPECT_TRUE(manager().removeObject(body)); break;
            case Op::RemoveDelete:
                EXPECT_TRUE(manager().removeObject(std::unique_ptr<PhysicObject>(body)));
                handedOver = true;
                break;
            case Op::Enable: manager().enable(); break;
            case Op::Update: manager().update(kStep); break;
            // Skips both the queue and the enabled check: in the third row the body is in the
            // world although enable is never called.
            case Op::AddNow: manager().addToWorldNow(body); break;
            }
        }
        EXPECT_EQ(deleted, c.deleted);
        EXPECT_EQ(static_cast<size_t>(worldObjects()), c.worldObjects);
        if (!deleted) {
            EXPECT_EQ(body->isInWorld(), c.inWorld);
            // A body handed over but not yet deleted still belongs to the manager, and deleting it
            // here would free it twice.
            if (!handedOver)
                delete body;
        }
        EXPECT_EQ(worldObjects(), 0); // deleting a body takes it out of the world
    }
}

// A pending removal is identified by the body together with its delete flag, so the same body may
// be queued once to leave the world and once more to be deleted.
TEST_F(PhysicsTest, RemovingTheSamePairTwiceIsRefused)
{
    FakeOwner* o = owner("crate");
    manager().createRigidObject("crate", o, Vector3(0, 0, 0), boxShape(1, 1, 1), 0.0f, 1, -1, true, true);
    ASSERT_NE(o->body, nullptr);
    EXPECT_TRUE(manager().removeObject(o->body));
    EXPECT_FALSE(manager().removeObject(o->body));
    // Keeps the address after ownership has moved away, for the repeated requests below.
    PhysicObject* gone = o->body;
    EXPECT_TRUE(manager().removeObject(std::move(o->held)));
    o->body = nullptr; // the manager deletes it
    // The same body handed back twice (a second owner): refused, not taken.
    std::unique_ptr<PhysicObject> again(gone);
    // The refusal must not destroy the body either: the manager already owns it, and the next line
    // still reads it.
    EXPECT_FALSE(manager().removeObject(std::move(again)));
    EXPECT_EQ(gone->getUserObject(), nullptr); // no event may name the owner any more
    manager().enable();
    manager().update(kStep);
    EXPECT_EQ(worldObjects(), 0);
    EXPECT_EQ(manager().objectCount(), 0u);
    // A second holder of the deleted body hands it back later: refused
    // without touching it.
    EXPECT_FALSE(manager().removeObject(std::unique_ptr<PhysicObject>(gone)));
    // The pointer dangles by now, so the manager can only go by the address. The request is
    // dropped and nothing is queued.
    manager().queueAddition(gone);
    EXPECT_EQ(manager().pendingAdditionCount(), 0u);
}

TEST_F(PhysicsTest, DisablingPhysicsTakesABodyOutAtTheNextUpdateWithoutVelocity)
{
    FakeOwner* o = owner("ball");
    manager().createRigidObject("ball", o, Vector3(0, 5, 0), sphereShape(0.5f), 1.0f, 1, -1, true, true);
    manager().enable();
    // Gives the ball some downward speed, so that the zero velocity checked later means something.
    step(10);
    auto* body = static_cast<RigidObject*>(o->body);
    EXPECT_LT(body->getBody()->getLinearVelocity().y(), 0.0f);
    body->enablePhysics(false);
    // The call is only a request; the body stays in the world until the next update.
    EXPECT_TRUE(body->isInWorld());
    manager().update(kStep);
    EXPECT_FALSE(body->isInWorld());
    // Leftover speed would otherwise carry on from where it stopped once physics is switched on
    // again.
    EXPECT_EQ(body->getBody()->getLinearVelocity().length(), 0.0f);

    // Switched on again it falls with the world's gravity, also when the
    // off and on requests fall in one step.
    body->enablePhysics(true);
    step(1);
    EXPECT_TRUE(body->isInWorld());
    // Both requests are pending in the same update, and the later one has to win with gravity
    // intact.
    body->enablePhysics(false);
    body->enablePhysics(true);
    step(1);
    body->enablePhysics(true); // already in the world
    step(10);
    // A body that came back without gravity would hover near zero speed and fail here.
    EXPECT_LT(body->getBody()->getLinearVelocity().y(), -1.0f);
}

TEST_F(PhysicsTest, AddedClonesShareTheShapeAndStartWhereTheSourceIs)
{
    FakeOwner* o = owner("crate");
    // The source itself is not added to the world, so the clone's presence there cannot be
    // inherited from it.
    manager().createRigidObject("crate", o, Vector3(1, 2, 3), boxShape(1, 1, 1), 2.0f, 4, 8, true, false);
    FakeOwner* copy = owner("crate copy");
    // Takes effect at once: the clone is in the world without any enable or update.
    copy->setPhysicObject(manager().addObject(o->body));
    ASSERT_NE(copy->body, nullptr);
    EXPECT_TRUE(copy->body->isInWorld());
    // The same pointer, not an equal shape, so the shape has to live as long as either body.
    EXPECT_EQ(copy->body->getShape(), o->body->getShape());
    EXPECT_EQ(copy->body->getPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(copy->body->getGroup(), 4);
    EXPECT_EQ(copy->body->getMask(), 8);
    // The clone does not inherit the source's owner, or its contacts would be reported under the
    // wrong object.
    EXPECT_EQ(copy->body->getUserObject(), nullptr);
    EXPECT_EQ(manager().addObject(nullptr), nullptr);
}

TEST_F(PhysicsTest, AMeshWithoutTrianglesMakesNoBody)
{
    platform::LogCapture log;
    FakeOwner* o = owner("rock");
    auto mesh = std::make_unique<BvhTriangleMeshShapeAttributes>();
    mesh->buildTriangleMesh({});
    // An empty triangle list is refused before the owner is given anything; the log carries the
    // name passed in here.
    EXPECT_EQ(manager().createRigidObject("rock_mesh", o, Vector3(), std::move(mesh), 0.0f, 2, -1, true, true),
              nullptr);
    EXPECT_EQ(o->body, nullptr);
    EXPECT_TRUE(log.contains("rock_mesh"));
}

TEST_F(PhysicsTest, AKinematicBodyWithAMeshFallsBackToACapsule)
{
    platform::LogCapture log;
    FakeOwner* o = owner("walker");
    auto mesh = std::make_unique<BvhTriangleMeshShapeAttributes>();
    mesh->name = "walker_mesh";
    // One triangle makes a valid mesh, so the fallback comes from the kind of shape and not from
    // an empty one. Bullet's character controller needs a convex shape, which a triangle mesh is
    // not.
    mesh->buildTriangleMesh({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)});
    manager().createKinematicObject(o, Vector3(), Quaternion(), std::move(mesh), 1, -1, true);
    ASSERT_NE(o->body, nullptr);
    EXPECT_EQ(o->body->getShape()->getShapeType(), CAPSULE_SHAPE_PROXYTYPE);
    EXPECT_TRUE(log.contains("walker_mesh"));
}

TEST_F(PhysicsTest, KinematicMassAndSlope)
{
    FakeOwner* o = owner("girl");
    auto* body = manager().createKinematicObject(o, Vector3(), Quaternion(), capsuleShape(0.3f, 1.0f), 1, -1, false);
    // For a walker, mass works as a switch for gravity: 0.01 leaves it weightless, while 0.02
    // already gives the full pull, not a share of it.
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

TEST_F(PhysicsTest, ASphereThroughASensorGivesOneBeginThenOneEnd)
{
    RecordingHandler handler;
    FakeOwner* ground = owner("ground");
    FakeOwner* sensor = owner("sensor");
    FakeOwner* ball = owner("ball");
    // The box is centred at -1 with half height 1, so its top lies at y = 0.
    manager().createRigidObject("ground", ground, Vector3(0, -1, 0), boxShape(10, 1, 10), 0.0f, 2, -1, true, true);
    // Spans y from 0 to 2 and has no collision response, so the ball passes into it while contacts
    // are still reported.
    manager().createRigidObject("sensor", sensor, Vector3(0, 1, 0), boxShape(2, 1, 2), 0.0f, 4, -1, false, true);
    // The ball's underside starts at 3.5, well above the sensor's top at 2, so the begin event
    // comes from the fall and not from the starting position.
    manager().createRigidObject("ball", ball, Vector3(0, 4, 0), sphereShape(0.5f), 1.0f, 1, -1, true, true);
    manager().registerCollisionCallback(sensor, &handler, 1); // reports the ball only
    manager().enable();

    step(180); // falls through the sensor and rests on the ground inside it
    ASSERT_EQ(handler.events.size(), 1u);
    EXPECT_TRUE(handler.events[0].enter);
    EXPECT_EQ(handler.events[0].other, ball);
    // Resting height is ground top 0 plus radius 0.5. That is still inside the sensor, which is
    // why no end event has arrived yet.
    EXPECT_NEAR(ball->body->getPosition().y, 0.5f, 0.05f);

    // Jumps far past the sensor's edge at x = 2, so the contact ends without the ball rolling out.
    ball->body->setPosition(Vector3(20, 0.5f, 0));
    step(5);
    ASSERT_EQ(handler.events.size(), 2u);
    EXPECT_FALSE(handler.events[1].enter);
    EXPECT_EQ(handler.events[1].other, ball);
    step(30);
    EXPECT_EQ(handler.events.size(), 2u);
}

TEST_F(PhysicsTest, AWalkerThroughASensorGivesOneBeginThenOneEnd)
{
    // The walker's controller keeps contacts of its own besides the world's;
    // the sensor still hears of the girl once on the way in and once out.
    FakeOwner* ground = owner("ground");
    FakeOwner* sensor = owner("sensor");
    FakeOwner* girl = owner("girl");
    manager().createRigidObject("ground", ground, Vector3(0, -1, 0), boxShape(20, 1, 20), 0.0f, 2, -1, true, true);
    manager().createRigidObject("sensor", sensor, Vector3(0, 1, 0), boxShape(1, 1, 1), 0.0f, 4, -1, false, true);
    // Half the capsule's height is 0.4 + 0.5 = 0.9, so at y = 1 it starts 0.1 above the ground,
    // four units short of the sensor's near face at x = -1.
    auto* body =
        manager().createKinematicObject(girl, Vector3(-5, 1, 0), Quaternion(), capsuleShape(0.4f, 1.0f), 1, -1, true);
    // Without a mass above the gravity threshold the walker would never land.
    body->setMass(1.0f);
    RecordingHandler handler;
    manager().registerCollisionCallback(sensor, &handler, 1);
    manager().enable();
    step(60);                        // lands on the ground
    constexpr float kStride = 0.05f; // metres per step
    // 300 strides of 0.05 cover 15 units, from x = -5 to about 10: past the sensor, yet still on
    // the ground box, which ends at 20.
    for (int i = 0; i < 300; ++i) {
        body->move(Vector3(kStride, 0, 0));
        step(1);
    }
    EXPECT_GT(body->getPosition().x, 5.0f); // walked through the sensor
    ASSERT_EQ(handler.events.size(), 2u);
    EXPECT_TRUE(handler.events[0].enter);
    EXPECT_EQ(handler.events[0].other, girl);
    EXPECT_FALSE(handler.events[1].enter);
    EXPECT_EQ(handler.events[1].other, girl);
}

TEST_F(PhysicsTest, AKinematicCapsuleFallsAndRestsOnABox)
{
    FakeOwner* ground = owner("ground");
    FakeOwner* girl = owner("girl");
    manager().createRigidObject("ground", ground, Vector3(0, -1, 0), boxShape(10, 1, 10), 0.0f, 2, -1, true, true);
    constexpr float kRadius = 0.4f, kCylinder = 1.0f;
    auto* body = manager().createKinematicObject(girl, Vector3(0, 3, 0), Quaternion(), capsuleShape(kRadius, kCylinder),
                                                 1, -1, true);
    body->setMass(1.0f);
    RecordingHandler handler;
    // Registered on the walker itself this time, with a mask that picks the ground's group 2.
    manager().registerCollisionCallback(girl, &handler, 2);
    manager().enable();
    step(240);
    // The walker's ghost reports its contacts like any body.
    ASSERT_GE(handler.events.size(), 1u);
    EXPECT_TRUE(handler.events[0].enter);
    EXPECT_EQ(handler.events[0].other, ground);
    // Centre height when standing on y = 0: 0.4 + 1.0 / 2 = 0.9.
    const float restY = kRadius + kCylinder / 2;
    EXPECT_NEAR(body->getPosition().y, restY, 0.1f);
    EXPECT_TRUE(body->getCharacterController()->onGround());

    // Walking moves it sideways and keeps it on the box.
    body->move(Vector3(0.05f, 0, 0));
    step(60);
    EXPECT_NEAR(body->getPosition().x, 3.0f, 0.2f);
    EXPECT_NEAR(body->getPosition().y, restY, 0.1f);
}

// --- contact events ----------------------------------------------------------

namespace {

// Bullet drops a contact point whose distance exceeds this threshold; the depth below stays under
// it.
constexpr float kBreaking = 0.02f;
// Negative means the bodies overlap by this much.
constexpr float kDepth = -0.01f;

// Adds a contact point the way the narrowphase does, so that the library's
// own contact-started hook fires for a first point.
void touch(btPersistentManifold& manifold, const Vector3& onB, const Vector3& normalOnB = Vector3(0, 1, 0))
{
    const btCollisionObject* a = manifold.getBody0();
    const btCollisionObject* b = manifold.getBody1();
    // The result keeps pointers to both wrappers, so they have to stay alive until the point has
    // been added.
    btCollisionObjectWrapper wrapA(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wrapB(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
    // Wrapped in the manifold's own body order; the other way round Bullet would treat the point
    // as swapped and exchange its sides.
    btManifoldResult result(&wrapA, &wrapB);
    // Has to be set before a point is added, because the result stores points in this manifold.
    result.setPersistentManifold(&manifold);
    result.addContactPoint(btVector3(normalOnB.x, normalOnB.y, normalOnB.z), btVector3(onB.x, onB.y, onB.z), kDepth);
}

} // namespace

// Three static bodies at the origin that are kept out of the world. The simulation therefore finds
// no contacts between them, and the events come only from the manifolds a test fills and empties.
class ContactEventTest : public PhysicsTest {
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        girl = body("girl", 1);
        wisp = body("wisp", 4);
        rock = body("rock", 2);
        // Admits every group, so a missing event for the girl is never due to her mask.
        manager().registerCollisionCallback(girl, &handler, ~0u);
        manager().enable();
    }

    FakeOwner* body(const char* name, int32_t group)
    {
        FakeOwner* o = owner(name);
        manager().createRigidObject(name, o, Vector3(), sphereShape(0.5f), 0.0f, group, -1, true, false);
        return o;
    }

    const btCollisionObject* co(FakeOwner* o) { return o->body->getCollisionObject(); }

    RecordingHandler handler;
    FakeOwner* girl = nullptr;
    FakeOwner* wisp = nullptr;
    FakeOwner* rock = nullptr;
};

// Touches within one step are merged per registered object: the wisp is touched first and the rock
// last, so the single enter event names the rock.
TEST_F(ContactEventTest, TwoTouchesInOneStepGiveOneEnterNamingTheLast)
{
    // The library's own hooks fire when a first point enters an empty manifold.
    btPersistentManifold withWisp(co(girl), co(wisp), 0, kBreaking, kBreaking);
    btPersistentManifold withRock(co(rock), co(girl), 0, kBreaking, kBreaking);
    touch(withWisp, Vector3(1, 0, 0));
    touch(withRock, Vector3(5, 0, 0));
    manager().update(kStep);
    ASSERT_EQ(handler.events.size(), 1u);
    EXPECT_TRUE(handler.events[0].enter);
    EXPECT_EQ(handler.events[0].other, rock);
    // The girl is body 1 of the rock's manifold: the point is seen from her side.
    EXPECT_EQ(handler.events[0].point.positionOnA, Vector3(5, 0, 0));
    // The point lies at (5, 0, 0) on the girl and, moved along the normal by -0.01, at (5, -0.01,
    // 0) on the rock. Seen from her side she becomes A, so the two positions trade places and the
    // normal turns from (0, 1, 0) to (0, -1, 0), while the distance keeps its sign.
    EXPECT_EQ(handler.events[0].point.positionOnB, Vector3(5, kDepth, 0));
    EXPECT_EQ(handler.events[0].point.normalOnB, Vector3(0, -1, 0));
    EXPECT_FLOAT_EQ(handler.events[0].point.distance, kDepth);
    manager().update(kStep);
    EXPECT_EQ(handler.events.size(), 1u); // delivered once
    // Emptying a manifold reports its contact as ended, so this is done before the two go out of
    // scope.
    withWisp.clearManifold();
    withRock.clearManifold();
}

TEST_F(ContactEventTest, BeginAndEndInOneStepGiveEnterThenExitForTheSameOther)
{
    btPersistentManifold withWisp(co(girl), co(wisp), 0, kBreaking, kBreaking);
    touch(withWisp, Vector3(1, 0, 0));
    // Removing the only point ends the contact before any update has delivered its beginning. Both
    // events must still arrive, in order.
    withWisp.removeContactPoint(0);
    manager().update(kStep);
    ASSERT_EQ(handler.events.size(), 2u);
    EXPECT_TRUE(handler.events[0].enter);
    EXPECT_FALSE(handler.events[1].enter);
    EXPECT_EQ(handler.events[0].other, wisp);
    EXPECT_EQ(handler.events[1].other, wisp);
}

TEST_F(ContactEventTest, MaskUserObjectAndRegistrationRules)
{
    RecordingHandler second;
    // A second registration widens the mask and keeps the first handler.
    manager().registerCollisionCallback(wisp, &second, 1);
    // The masks combine to 1 | 2 = 3. The rock's group 2 passes only because of this call, yet its
    // handler is ignored and the first one gets the event.
    manager().registerCollisionCallback(wisp, &handler, 2);
    btPersistentManifold wispRock(co(wisp), co(rock), 0, kBreaking, kBreaking);
    touch(wispRock, Vector3());
    manager().update(kStep);
    ASSERT_EQ(second.events.size(), 1u);
    EXPECT_EQ(second.events[0].other, rock);
    EXPECT_TRUE(handler.events.empty());
    wispRock.clearManifold();
    manager().update(kStep);
    // The second event is the exit caused by emptying the manifold.
    EXPECT_EQ(second.events.size(), 2u);

    // Outside the mask: nothing.
    RecordingHandler third;
    // The wisp's group 4 shares no bit with 8. The wisp's own registration still hears this touch,
    // so its list is cleared further down.
    manager().registerCollisionCallback(rock, &third, 8);
    btPersistentManifold rockWisp(co(rock), co(wisp), 0, kBreaking, kBreaking);
    touch(rockWisp, Vector3());
    manager().update(kStep);
    EXPECT_TRUE(third.events.empty());

    // A body handed back for deletion no longer names its owner.
    EXPECT_TRUE(manager().removeObject(std::move(rock->held)));
    rock->body = nullptr;
    second.events.clear();
    // Ends the contact while the rock still exists, as the next update deletes it. The wisp would
    // normally get an exit event here, but the rock no longer has an owner to name.
    rockWisp.clearManifold();
    manager().update(kStep);
    EXPECT_TRUE(second.events.empty());
}

TEST_F(ContactEventTest, UnregisteringDropsPendingEventsThatNameTheObject)
{
    btPersistentManifold withWisp(co(girl), co(wisp), 0, kBreaking, kBreaking);
    touch(withWisp, Vector3());
    // The wisp never registered a callback, but an event waiting for the girl names it, and
    // delivering that would hand her a dead object.
    manager().unregisterCollisionCallback(wisp); // the wisp is being destroyed
    manager().update(kStep);
    EXPECT_TRUE(handler.events.empty());
    manager().unregisterCollisionCallback(girl);
    // The contact ends after the girl has unregistered, so this produces no event for her.
    withWisp.clearManifold();
    manager().update(kStep);
    EXPECT_TRUE(handler.events.empty());
}

// --- rays --------------------------------------------------------------------

class RayTest : public PhysicsTest {
protected:
    // Walls are 0.2 thick and face the z axis, so a ray coming from the origin meets one 0.1
    // before its centre.
    FakeOwner* wall(const char* name, float z, int32_t group, int32_t mask)
    {
        FakeOwner* o = owner(name);
        manager().createRigidObject(name, o, Vector3(0, 0, z), boxShape(2, 2, 0.1f), 0.0f, group, mask, true, true);
        return o;
    }
    // A value no hit here produces; finding it unchanged shows that a miss leaves the outputs
    // alone.
    Vector3 point{7, 7, 7};
    Vector3 normal{7, 7, 7};
};

TEST_F(RayTest, NearestHitWins)
{
    FakeOwner* near = wall("near", 5, 2, -1);
    wall("far", 10, 2, -1);
    EXPECT_EQ(manager().rayCast(Vector3(0, 0, 0), Vector3(0, 0, 20), -1, point, normal), near);
    // Near face of the wall at 5: 5 - 0.1 = 4.9. The normal points back towards the start of the
    // ray, hence -1.
    EXPECT_NEAR(point.z, 4.9f, 1e-3f);
    EXPECT_NEAR(normal.z, -1.0f, 1e-3f);
    // From the far side the other wall is nearest.
    EXPECT_NE(manager().rayCast(Vector3(0, 0, 20), Vector3(0, 0, 0), -1, point, normal), near);
    // The mask picks groups.
    EXPECT_EQ(manager().rayCast(Vector3(0, 0, 0), Vector3(0, 0, 20), 8, point, normal), nullptr);
}

TEST_F(RayTest, BodiesWithoutThePlayerMaskBitAreInvisible)
{
    // The ray's mask accepts group 2, but the filter works both ways: the wall's own mask has to
    // include bit 1 as well, and ~1 clears just that bit.
    wall("no player bit", 5, 2, ~1);
    EXPECT_EQ(manager().rayCast(Vector3(0, 0, 0), Vector3(0, 0, 20), -1, point, normal), nullptr);
    EXPECT_EQ(point, Vector3(7, 7, 7));
}

TEST_F(RayTest, FromAnObjectSkipsItselfAndEtherealBodies)
{
    FakeOwner* girl = owner("girl");
    // The ray starts at the girl's position, inside her own capsule, so she must be left out of
    // the search.
    manager().createKinematicObject(girl, Vector3(0, 0, 0), Quaternion(), capsuleShape(0.3f, 1.0f), 1, -1, true);
    wall("wisp", 3, 4, -1);
    wall("air current", 4, 256, -1);
    EXPECT_EQ(manager().rayCastFromObject(girl, Vector3(0, 0, 20), point, normal), nullptr);
    EXPECT_EQ(point, Vector3(7, 7, 7));
    EXPECT_EQ(normal, Vector3(7, 7, 7));
    // Stands behind the two that were passed through, so the ray goes on beyond them: 6 - 0.1 =
    // 5.9.
    FakeOwner* solid = wall("solid", 6, 2, -1);
    EXPECT_EQ(manager().rayCastFromObject(girl, Vector3(0, 0, 20), point, normal), solid);
    EXPECT_NEAR(point.z, 5.9f, 1e-3f);
    // Nothing the girl collides with: (group | mask) share no bit.
    wall("foreign", -5, 64, 1 | 64);
    FakeOwner* lone = owner("lone");
    // Its bits are 16 | 16 = 16 and those of the foreign wall 64 | 65 = 65, with none in common,
    // so its ray passes the wall. The girl's mask of -1 has every bit, so a ray from her in the
    // same direction hits something.
    manager().createRigidObject("lone", lone, Vector3(0, 0, -1), sphereShape(0.2f), 0.0f, 16, 16, true, true);
    EXPECT_EQ(manager().rayCastFromObject(lone, Vector3(0, 0, -20), point, normal), nullptr);
    EXPECT_NE(manager().rayCastFromObject(girl, Vector3(0, 0, -20), point, normal), nullptr);
    FakeOwner* bodiless = owner("bodiless");
    // Without a body there is no place to start from, so the answer is null although the solid
    // wall stands in that direction.
    EXPECT_EQ(manager().rayCastFromObject(bodiless, Vector3(0, 0, 20), point, normal), nullptr);
}

TEST_F(PhysicsTest, SettingsComeFromThePhysicsSection)
{
    ConfigValues& config = ConfigValues::getInstance();
    config.setValue("physics", "gravity", std::make_unique<Value>(-20.0f));
    config.setValue("physics", "stepHeight", std::make_unique<Value>(0.5f));
    config.setValue("physics", "maxSlope", std::make_unique<Value>(30.0f));
    // The settings are read during the reset, so the values must be in place before it.
    manager().reset();
    // The manager keeps what it read: the checks below hold although the section is empty again,
    // and later tests find no leftovers.
    config.clear();
    EXPECT_FLOAT_EQ(manager().getWorld()->getGravity().y(), -20.0f);
    EXPECT_FLOAT_EQ(manager().settings().stepHeight, 0.5f);
    FakeOwner* girl = owner("girl");
    auto* body = manager().createKinematicObject(girl, Vector3(), Quaternion(), capsuleShape(0.3f, 1), 1, -1, false);
    // The walker takes its slope limit from the settings when it is created, with no call to
    // setMaxSlope.
    EXPECT_NEAR(body->getMaxSlope(), 30.0f, 1e-4f);
    // Switches the walker's gravity on, which then follows the configured -20 and not the default.
    body->setMass(1.0f);
    EXPECT_FLOAT_EQ(body->getCharacterController()->getGravity().y(), -20.0f);
}
