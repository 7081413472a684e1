// The start island's set pieces on the demo data, once the world has
// finished loading: each finds the parts and cinematics its kind needs, and
// the route's leg from the girl's spawn over the checkpoint to the cannon
// stays out of the ballista's reach.

#include "DemoWorldFixture.h"

#include "gameplay/objects/Ballista.h"
#include "gameplay/objects/BreakablePlatform.h"
#include "gameplay/objects/CannonManual.h"
#include "gameplay/objects/Mill.h"

namespace {

using namespace demoworld;

std::string D(const std::string& name) { return std::string(kStart) + "_" + name; }

class DemoStartIslandTest : public DemoWorldFixture {
protected:
    DemoContent content() const override { return {true, true}; }
    void SetUp() override
    {
        DemoWorldFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_GT(stepUntilLoaded(), 0) << "the demo did not finish loading";
    }
    template <class T> T* find(const std::string& name) const { return dynamic_cast<T*>(current->findObject(D(name))); }
};

TEST_F(DemoStartIslandTest, EverySetPieceFindsItsPartsAndCinematics)
{
    CinematicManager& cinematics = CinematicManager::getInstance();
    for (const std::string& name :
         {"canonSalir_" + D("canon01"), D("plataformaRompible01_idle"), D("plataformaRompible01_warning"),
          D("plataformaRompible01_break"), D("miniMill01_idle"), D("nodo01"), D("plataforma01"), D("camIntro")})
        EXPECT_GE(cinematics.getId(name), 0) << name << ": its objects are all in the level";
    EXPECT_TRUE(cinematics.isPlaying(cinematics.getId(D("miniMill01_idle")))) << "the mini mill turns from the start";

    auto* platform = find<BreakablePlatform>("plataformaRompible01");
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->getParts().size(), 2u) << "its halves come before it";

    auto* mill = find<Mill>("molino01");
    ASSERT_NE(mill, nullptr);
    EXPECT_NE(mill->getTower(), nullptr);
    EXPECT_NE(mill->getHelix(), nullptr);

    ASSERT_NE(current->findObject(D("corriente01")), nullptr) << "the intro switches it on by this name";
    ASSERT_NE(current->findObject(D("rejillaCannon")), nullptr) << "a new game switches its body on by this name";
    for (const char* unbuilt : {"caida01"})
        EXPECT_EQ(current->findObject(D(unbuilt)), nullptr) << unbuilt;
}

TEST_F(DemoStartIslandTest, TheRouteToTheCannonStaysOutOfTheBallistasReach)
{
    auto* ballista = find<Ballista>("ballesta01");
    auto* cannon = find<CannonManual>("canon01");
    ASSERT_NE(ballista, nullptr);
    ASSERT_NE(cannon, nullptr);
    const Vector3 from = ballista->getPosition();
    const float aware = ballista->getSettings().fovMin;
    // The spawn, the checkpoint, the cannon, and the line she walks between.
    const Vector3 spawn = current->getPlayer()->getPosition();
    const Vector3 cannonAt = cannon->getPosition();
    for (int i = 0; i <= 20; ++i) {
        const Vector3 p = spawn + (cannonAt - spawn) * (float(i) / 20.0f);
        EXPECT_GT(vec3Length(p - from), aware) << "at (" << p.x << " " << p.y << " " << p.z << ")";
    }
    // The flight leaves the island along +z, away from it.
    EXPECT_LT(from.z, spawn.z);
}

} // namespace
