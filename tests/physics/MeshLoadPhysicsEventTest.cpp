/*
 * Drives mesh-load events by hand through their two stages: buildShapes turns the collision and
 * slippery sets into shape data, and createObjects then makes bodies from it, so the calls must
 * come in that order. The main body ends up with the owner and in the event's own body pointer,
 * while slippery bodies pass to the section, which owns them from then on. Sets that yield no
 * shape leave the owner without a body.
 */
#include <btBulletDynamicsCommon.h>

#include "engine/physics/MeshLoadPhysicsEvent.h"
#include "platform/core/Log.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace {

// Owns whatever it is given, so the slippery bodies live until the fixture hands them back.
class FakeSection : public InterfacePhysicsBodyKeeper {
public:
    void keepPhysicBody(std::unique_ptr<PhysicObject> body) override { bodies.push_back(std::move(body)); }
    std::vector<std::unique_ptr<PhysicObject>> bodies;
};

// Attribute values go in as text, numbers included. With no second argument the set carries a
// default MeshData.
MeshLoadPhysicsEvent::Set set(std::initializer_list<std::pair<const char*, const char*>> pairs,
                              const MeshLoadPhysicsEvent::MeshData& mesh = {})
{
    MeshLoadPhysicsEvent::Set s;
    for (const auto& [name, value] : pairs)
        s.attributes.set(name, value);
    s.mesh = mesh;
    return s;
}

} // namespace

class MeshLoadPhysicsEventTest : public PhysicsTest {
protected:
    void TearDown() override
    {
        // Must run before the base teardown, while the manager can still take the bodies. Moving
        // them out leaves only null pointers for the section's destructor.
        for (auto& body : section.bodies)
            manager().removeObject(std::move(body));
        PhysicsTest::TearDown();
    }
    FakeSection section;
};

TEST_F(MeshLoadPhysicsEventTest, SlipperySetsBecomeFrictionlessBodiesKeptByTheSection)
{
    FakeOwner* object = owner("no_mesh_object");
    FakeOwner* defaultObject = owner("default");
    MeshLoadPhysicsEvent event;
    event.owner = object;
    event.defaultOwner = defaultObject;
    event.section = &section;
    // Group, mask and friction apply to the main body only; the slippery ones below come out with
    // 1024, 1 and 0 instead.
    event.group = 2;
    event.mask = -1;
    event.friction = 0.7f;
    event.response = true;
    event.addNow = true;
    event.position = Vector3(0, 1, 0);
    event.collisionSets.push_back(set({{"type", "box"}, {"width", "4"}}));
    event.slipperySets.push_back(set({{"type", "box"}}));
    event.slipperySets.push_back(set({{"type", "sphere"}}));
    event.buildShapes();
    ASSERT_NE(event.description, nullptr);
    EXPECT_EQ(event.description->kind, ShapeKind::Box);
    event.createObjects();
    EXPECT_EQ(defaultObject->body, nullptr) << "the section keeps the slippery bodies";

    ASSERT_EQ(section.bodies.size(), 2u);
    for (const auto& body : section.bodies) {
        EXPECT_EQ(body->getGroup(), 1024);
        EXPECT_EQ(body->getMask(), 1);
        EXPECT_EQ(body->getCollisionObject()->getFriction(), 0.0f);
        EXPECT_EQ(body->getUserObject(), defaultObject);
        EXPECT_TRUE(body->isInWorld());
    }
    ASSERT_NE(object->body, nullptr);
    EXPECT_EQ(object->body, event.body);
    EXPECT_EQ(object->body->getKind(), PhysicKind::Rigid);
    EXPECT_FLOAT_EQ(object->body->getCollisionObject()->getFriction(), 0.7f);
    // Bullet never simulates a body in this state, so the main body stays where it was placed.
    EXPECT_EQ(object->body->getCollisionObject()->getActivationState(), DISABLE_SIMULATION);
    EXPECT_EQ(object->body->getPosition(), Vector3(0, 1, 0));
}

TEST_F(MeshLoadPhysicsEventTest, KinematicObjectsGetAWalkerBody)
{
    FakeOwner* girl = owner("chica");
    MeshLoadPhysicsEvent event;
    event.owner = girl;
    event.kinematic = true;
    event.group = 1;
    event.mask = -1;
    event.collisionSets.push_back(set({{"type", "capsule"}, {"radius", "0.3"}, {"height", "1.6"}}));
    event.buildShapes();
    event.createObjects();
    ASSERT_NE(girl->body, nullptr);
    EXPECT_EQ(girl->body->getKind(), PhysicKind::Kinematic);
    // The event never set addNow, so the walker exists but waits outside the world.
    EXPECT_FALSE(girl->body->isInWorld());
}

TEST_F(MeshLoadPhysicsEventTest, AMeshThatGaveNoTrianglesMakesNoBody)
{
    platform::LogCapture log;
    MeshLoadPhysicsEvent::MeshData failed; // a mesh that loaded without data
    // Present but without triangles, which differs from a set that names no mesh at all.
    failed.present = true;
    failed.name = "Teapot001";
    FakeOwner* rock = owner("rock");
    MeshLoadPhysicsEvent event;
    event.owner = rock;
    event.mesh = failed;
    event.group = 2;
    event.collisionSets.push_back(set({{"type", "mesh"}, {"name", "rock_collision"}}, failed));
    event.buildShapes();
    event.createObjects();
    EXPECT_EQ(rock->body, nullptr);
    EXPECT_EQ(event.body, nullptr);
    // The log has to name the mesh that failed, not the set's own name, rock_collision.
    EXPECT_TRUE(log.contains("Teapot001"));
}

TEST_F(MeshLoadPhysicsEventTest, NoCollisionSetsMakeNoBody)
{
    FakeOwner* prop = owner("prop");
    MeshLoadPhysicsEvent event;
    event.owner = prop;
    event.buildShapes();
    // The description stays null, and createObjects has to accept that.
    EXPECT_EQ(event.description, nullptr);
    event.createObjects();
    EXPECT_EQ(prop->body, nullptr);
}
