#include "BallistaFixture.h"

#include "../physics/PhysicsTestSupport.h"

#include "engine/physics/KinematicObject.h"

namespace {

ProjectileManager& projectiles() { return ProjectileManager::getInstance(); }

std::string nameOf(int number) { return "projectile" + std::to_string(number); }

} // namespace

TEST_F(BallistaTest, AProjectileFliesTwiceAStepAndIsRetiredAfterSixSeconds)
{
    addPrototype(kBolt, false);
    const int first = projectiles().getCount() + 1;
    Projectile* p = projectiles().fire(kBolt, Vector3(0, 0, 0), Vector3(0, 0, 10), 1.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getName(), nameOf(first));
    EXPECT_EQ(p->getObject()->getName(), nameOf(first));
    EXPECT_FALSE(p->getObject()->isStatic());
    EXPECT_EQ(projectiles().pendingCount(), 1u);
    EXPECT_EQ(trailLog.starts, 2); // both trails start with the flight

    step();
    // Handed to the world once, at the first update; then two moves a step.
    EXPECT_EQ(world.added, std::vector<std::string>{nameOf(first)});
    EXPECT_EQ(projectiles().pendingCount(), 0u);
    EXPECT_NEAR(p->getObject()->getPosition().z, 2.0f / 60.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p->getObject()->getPosition().x, 0.0f);

    step(350); // 5.85 s of game time: 11.7 s of its 12
    EXPECT_TRUE(p->isAlive());
    EXPECT_EQ(projectiles().activeCount(kBolt), 1u);
    step(15);
    EXPECT_FALSE(p->isAlive());
    EXPECT_EQ(trailLog.stops, 2);
    EXPECT_EQ(projectiles().activeCount(kBolt), 0u);
    EXPECT_EQ(projectiles().freeCount(kBolt), 1u);
    EXPECT_EQ(world.removed, std::vector<std::string>{nameOf(first)});
    EXPECT_TRUE(world.listed.empty());
    // Six seconds at twice its speed: 12 units, give or take the last step.
    EXPECT_NEAR(p->getObject()->getPosition().z, 12.0f, 0.05f);
}

TEST_F(BallistaTest, ASpentProjectileIsReusedWithItsNumberAndName)
{
    addPrototype(kBolt, true);
    PhysicsManager::getInstance().enable();
    const int before = projectiles().getCount();
    Projectile* p = projectiles().fire(kBolt, Vector3(0, 50, 0), Vector3(0, 50, 10), 1.0f);
    ASSERT_NE(p, nullptr);
    step();
    ASSERT_TRUE(p->getObject()->getPhysicObject()->isInWorld());
    p->onCollisionEnter(ContactPoint{}, nullptr);
    step();
    EXPECT_EQ(projectiles().freeCount(kBolt), 1u);
    EXPECT_FALSE(p->getObject()->getPhysicObject()->isInWorld()); // out of the physics world while spent

    Projectile* again = projectiles().fire(kBolt, Vector3(5, 60, 5), Vector3(5, 60, -5), 3.0f);
    EXPECT_EQ(again, p);
    EXPECT_EQ(projectiles().getCount(), before + 1);
    EXPECT_EQ(again->getName(), nameOf(before + 1));
    EXPECT_EQ(again->getSpeed(), 3.0f);
    EXPECT_NEAR(again->getDirection().z, -1.0f, 1e-6f);
    EXPECT_TRUE(again->isAlive());
    EXPECT_FLOAT_EQ(again->getLife(), Projectile::kLife);
    EXPECT_EQ(projectiles().freeCount(kBolt), 0u);
    step();
    EXPECT_TRUE(again->getObject()->getPhysicObject()->isInWorld());
    EXPECT_EQ(world.added, (std::vector<std::string>{nameOf(before + 1), nameOf(before + 1)}));
    EXPECT_NEAR(again->getObject()->getPosition().z, 5.0f - 6.0f / 60.0f, 1e-4f);

    // A second shot while the first flies makes a new one.
    Projectile* other = projectiles().fire(kBolt, Vector3(0, 70, 0), Vector3(0, 70, 10), 1.0f);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, again);
    EXPECT_EQ(other->getNumber(), before + 2);
}

TEST_F(BallistaTest, AContactAndTheEndOfLifeInOneStepRetireTheProjectileOnce)
{
    addPrototype(kBolt, false);
    Projectile* p = projectiles().fire(kBolt, Vector3(), Vector3(1, 0, 0), 1.0f);
    step();
    while (p->getLife() > 2.0f * kStep)
        step();
    p->onCollisionEnter(ContactPoint{}, nullptr);
    EXPECT_FALSE(p->isAlive());
    step(3);
    EXPECT_EQ(projectiles().freeCount(kBolt), 1u);
    EXPECT_EQ(projectiles().activeCount(kBolt), 0u);
    EXPECT_EQ(world.removed.size(), 1u);
    // A stopped projectile stays where it was touched.
    const Vector3 at = p->getObject()->getPosition();
    step(10);
    EXPECT_EQ(p->getObject()->getPosition(), at);
}

TEST_F(BallistaTest, AnUnknownPrototypeFiresNothing)
{
    const int before = projectiles().getCount();
    EXPECT_EQ(projectiles().fire("nothing", Vector3(), Vector3(0, 0, 1), 1.0f), nullptr);
    EXPECT_EQ(projectiles().fire("nothing", Vector3(), Vector3(0, 0, 1), 1.0f), nullptr);
    step();
    EXPECT_EQ(projectiles().getCount(), before);
    EXPECT_TRUE(world.added.empty());

    // A ballista whose prototype is missing loads and attacks without firing.
    Ballista ballista(Ballista::Settings{});
    ballista.init();
    girl.setPosition(Vector3(0, 30, 5));
    for (int i = 0; i < 10; ++i)
        ballista.update(kStep);
    EXPECT_EQ(ballista.getCurrentState(), "attacking");
    EXPECT_EQ(projectiles().getCount(), before);
}

TEST_F(BallistaTest, AProjectileHitsTheGirlInTheAirAndStops)
{
    addPrototype(kBolt, true);
    // The girl hangs in the air: a walker without gravity.
    auto* body = PhysicsManager::getInstance().createKinematicObject(
        &girl, Vector3(0, 20, 0), Quaternion(), capsuleShape(0.4f, 1.0f), CollisionGroups::kPlayer, 42860, true);
    ASSERT_NE(body, nullptr);
    body->setMass(KinematicObject::kWeightlessMass);
    RecordingHandler girlHears;
    PhysicsManager::getInstance().registerCollisionCallback(&girl, &girlHears, CollisionGroups::kProjectile);
    PhysicsManager::getInstance().enable();

    Projectile* p = projectiles().fire(kBolt, Vector3(0, 20.5f, -8), Vector3(0, 20.5f, 0), 30.0f);
    ASSERT_NE(p, nullptr);
    int steps = 0;
    while (p->isAlive() && steps < 120) {
        step();
        ++steps;
    }
    EXPECT_FALSE(p->isAlive());
    EXPECT_LT(steps, 20); // 8 units at 60 units a second of game time
    ASSERT_GE(girlHears.count(true), 1);
    EXPECT_EQ(girlHears.events[0].other, p->getObject());
    // It stopped at her, not beyond her.
    EXPECT_LT(p->getObject()->getPosition().z, 0.5f);
    EXPECT_GT(p->getObject()->getPosition().z, -2.0f);
    step();
    EXPECT_EQ(projectiles().freeCount(kBolt), 1u);
    PhysicsManager::getInstance().unregisterCollisionCallback(&girl);
    girl.setPhysicObject(nullptr); // handed back before the fixture steps the world one last time
}
