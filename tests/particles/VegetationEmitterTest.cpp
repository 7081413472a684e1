// The vegetation emitter with a ground and a sun the test controls: the
// images a record asks for, the shrinking radius, the light of blocked and
// open plants, plants that find no island, and the one copy into the pool.

#include "ParticleTestSupport.h"

#include "engine/xml/CollisionGroup.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "particles/EmitterWorld.h"
#include "particles/VegetationParticleEmitter.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>

using namespace particletest;

namespace {

// An island top at height `groundY` within `groundRadius` of the origin;
// rays upwards or towards the sun are blocked when `shaded`.
class Ground : public EmitterWorld {
public:
    bool getOwnerFrame(const InterfaceWorldObject&, EmitterOwnerFrame&) override { return false; }
    bool findObjectPosition(const std::string& name, Vector3& position) override
    {
        if (!sun || name != "meshes_sol")
            return false;
        position = *sun;
        return true;
    }
    bool castRay(const Vector3& from, const Vector3& to, Vector3& hit, int32_t& group) override
    {
        if (to.y < from.y) {
            downward.push_back(from);
            if (std::hypot(from.x, from.z) > groundRadius || from.y < groundY)
                return false;
            hit = {from.x, groundY, from.z};
            group = groundGroup;
            return true;
        }
        towardsSun.push_back(to);
        if (!shaded)
            return false;
        hit = from;
        group = CollisionGroups::kIsland;
        return true;
    }

    float groundY = 2.0f;
    float groundRadius = 1000.0f;
    int32_t groundGroup = CollisionGroups::kIsland;
    bool shaded = false;
    std::optional<Vector3> sun = Vector3(0, 100, 0);
    std::vector<Vector3> downward;
    std::vector<Vector3> towardsSun;
};

class Vegetation : public CleanRegistry {
protected:
    void SetUp() override
    {
        CleanRegistry::SetUp();
        engineSeed(1);
        previous_ = EmitterWorld::get();
        EmitterWorld::set(&ground);
        auto t = std::make_unique<VegetationParticleType>(settingsWithCapacity(500));
        type = t.get();
        particles.addType(std::move(t), "vegTest");
    }
    void TearDown() override
    {
        EmitterWorld::set(previous_);
        engineSeed(1);
        CleanRegistry::TearDown();
    }

    std::unique_ptr<VegetationParticleEmitter> plants(unsigned count)
    {
        auto e = std::make_unique<VegetationParticleEmitter>(count, type);
        e->createInstances();
        return e;
    }

    Ground ground;
    VegetationParticleType* type = nullptr;

private:
    EmitterWorld* previous_ = nullptr;
};

} // namespace

TEST_F(Vegetation, ImagesComeFromTheRecordsRange)
{
    struct Case {
        int imageId, lastImageId;
        std::set<int> allowed;
    } cases[] = {{-1, -1, {0, 1, 2, 3, 4, 5, 6, 7}}, {2, 5, {1, 2, 3}}, {3, 3, {2}}, {6, 2, {5}}};
    for (const Case& c : cases) {
        auto e = plants(200);
        e->scatter(200, {0, 10, 0}, 5, 1, c.imageId, c.lastImageId);
        std::set<int> seen;
        for (const VegetationParticle& v : e->getInstances())
            seen.insert(int(v.image));
        EXPECT_EQ(seen, c.allowed) << c.imageId << ".." << c.lastImageId;
    }
}

TEST_F(Vegetation, PlantsStandOnTheIslandWithinTheirRadius)
{
    auto e = plants(10);
    e->scatter(10, {4, 10, -3}, 10, 2, -1, -1);
    ASSERT_EQ(e->getPlaced(), 10);
    ASSERT_EQ(ground.downward.size(), 10u); // one ray each: every one found the island
    for (int i = 0; i < 10; ++i) {
        const VegetationParticle& v = e->getInstances()[size_t(i)];
        EXPECT_FLOAT_EQ(v.position.y, 2.0f);
        const float d = std::hypot(v.position.x - 4, v.position.z + 3);
        EXPECT_LE(d, i <= 5 ? 10.0f : 8.0f) << i;             // the sixth shrinks the radius for the rest
        EXPECT_FLOAT_EQ(ground.downward[size_t(i)].y, 11.0f); // from a unit above the centre
        EXPECT_GE(v.size, 1.4f);
        EXPECT_LE(v.size, 2.6f);
        EXPECT_GE(v.tilt, -kPi / 6.0f - 1e-6f);
        EXPECT_LE(v.tilt, kPi / 6.0f + 1e-6f);
        EXPECT_FLOAT_EQ(v.light, 1.0f);
        EXPECT_EQ(v.swayPhase, e->getInstances()[0].swayPhase);
    }
}

TEST_F(Vegetation, BlockedSunProbesDarkenAPlant)
{
    auto e = plants(2);
    ground.shaded = true;
    e->scatter(1, {0, 10, 0}, 3, 1, -1, -1);
    ground.shaded = false;
    e->scatter(1, {0, 10, 0}, 3, 1, -1, -1);
    EXPECT_NEAR(e->getInstances()[0].light, 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(e->getInstances()[1].light, 1.0f);
    ASSERT_EQ(ground.towardsSun.size(), 10u);
    EXPECT_EQ(ground.towardsSun[0], Vector3(0, 100, 0));
    // A second call shares none of the first one's sway.
    EXPECT_NE(e->getInstances()[0].swayPhase, e->getInstances()[1].swayPhase);

    // Without a sun the probes look straight up.
    ground.sun.reset();
    ground.towardsSun.clear();
    auto dark = plants(1);
    EXPECT_FALSE(dark->hasSun());
    dark->scatter(1, {0, 10, 0}, 3, 1, -1, -1);
    ASSERT_EQ(ground.towardsSun.size(), 5u);
    EXPECT_GT(ground.towardsSun[0].y, 500.0f);
}

TEST_F(Vegetation, APlantThatFindsNoIslandIsNotDrawn)
{
    ground.groundRadius = 0.0f; // the centre is off the island
    auto e = plants(3);
    e->scatter(1, {50, 10, 0}, 4, 1, -1, -1);
    EXPECT_EQ(ground.downward.size(), 5u);
    EXPECT_EQ(e->getPlaced(), 1);
    EXPECT_FLOAT_EQ(e->getInstances()[0].size, 0.0f);
    EXPECT_FLOAT_EQ(e->getInstances()[0].position.y, 11.0f); // floating where it was tried last

    // Ground of another group keeps it trying.
    ground.groundRadius = 1000.0f;
    ground.groundGroup = CollisionGroups::kPlayer;
    ground.downward.clear();
    e->scatter(1, {0, 10, 0}, 4, 1, -1, -1);
    EXPECT_EQ(ground.downward.size(), 5u);
    EXPECT_FLOAT_EQ(e->getInstances()[1].size, 0.0f);
    // The record never scattered shows nothing either.
    EXPECT_FLOAT_EQ(e->getInstances()[2].size, 0.0f);
}

TEST_F(Vegetation, StartCopiesThePlantsOnceAndStopTakesThemAway)
{
    auto e = plants(30);
    e->scatter(10, {0, 10, 0}, 5, 1, -1, -1);
    e->scatter(10, {20, 10, 0}, 5, 1, -1, -1); // appended after the first ten
    EXPECT_EQ(e->getPlaced(), 20);
    EXPECT_NEAR(e->getInstances()[15].position.x, 20.0f, 5.0f);
    e->scatter(50, {0, 10, 0}, 5, 1, -1, -1); // only ten more fit
    EXPECT_EQ(e->getPlaced(), 30);
    EXPECT_EQ(e->getBytes(), 30u * 60u);

    e->start();
    ASSERT_EQ(e->blockSize(), 30u);
    EXPECT_EQ(e->records()[3].position, e->getInstances()[3].position);
    e->records()[3].position = {9, 9, 9};
    e->start(); // already showing: nothing is copied again
    EXPECT_EQ(e->records()[3].position, Vector3(9, 9, 9));
    e->stop();
    EXPECT_FALSE(e->holdsBlock());
    EXPECT_EQ(type->getUsedParticles(), 0);
    e->start();
    EXPECT_EQ(e->records()[3].position, e->getInstances()[3].position);

    // A clone prepares its own plants: until then it shows nothing.
    std::unique_ptr<InterfaceParticleEmitter> copy = e->clone();
    auto* fresh = dynamic_cast<VegetationParticleEmitter*>(copy.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->getInstances().empty());
    fresh->start();
    for (unsigned i = 0; i < fresh->blockSize(); ++i)
        EXPECT_FLOAT_EQ(fresh->records()[i].size, 0.0f);
}

// The same scattering over the physics world: a box island with its top at
// y = 3.
class VegetationOverPhysics : public CleanRegistry {
protected:
    void SetUp() override
    {
        CleanRegistry::SetUp();
        engineSeed(1);
        previous_ = EmitterWorld::get();
        EmitterWorld::set(nullptr);
        physics().reset();
        auto t = std::make_unique<VegetationParticleType>(settingsWithCapacity(100));
        type = t.get();
        particles.addType(std::move(t), "vegTest");
    }
    void TearDown() override
    {
        for (auto& o : owners)
            o->giveBack(physics());
        physics().reset();
        EmitterWorld::set(previous_);
        engineSeed(1);
        CleanRegistry::TearDown();
    }
    static PhysicsManager& physics() { return PhysicsManager::getInstance(); }
    void box(const Vector3& centre, const Vector3& half, int32_t group)
    {
        owners.push_back(std::make_unique<FakeOwner>("box"));
        physics().createRigidObject("box" + std::to_string(owners.size()), owners.back().get(), centre,
                                    boxShape(half.x, half.y, half.z), 0.0f, group, -1, true, true);
    }

    std::vector<std::unique_ptr<FakeOwner>> owners;
    VegetationParticleType* type = nullptr;

private:
    EmitterWorld* previous_ = nullptr;
};

TEST_F(VegetationOverPhysics, PlantsStayOnTheTopOfABoxIsland)
{
    box({0, 0, 0}, {20, 3, 20}, CollisionGroups::kIsland);
    VegetationParticleEmitter e(40, type);
    e.createInstances();
    e.scatter(40, {0, 6, 0}, 15, 1, -1, -1);
    for (const VegetationParticle& v : e.getInstances()) {
        EXPECT_NEAR(v.position.y, 3.0f, 1e-3f);
        EXPECT_LE(std::hypot(v.position.x, v.position.z), 15.0f);
        EXPECT_GT(v.size, 0.0f);
        EXPECT_FLOAT_EQ(v.light, 1.0f); // no sun: the sky above is open
    }
}
