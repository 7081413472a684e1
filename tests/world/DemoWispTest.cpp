// The start island's wisp on the demo data, in the game's own steps: the
// girl walking into it makes it fly to her; it vanishes on reaching her,
// boosts her and comes back at its place, its light following it.

#include "DemoWorldFixture.h"

#include "engine/physics/PhysicsManager.h"
#include "gameplay/objects/Wisp.h"
#include "gameplay/player/PlayerController.h"
#include "render/lights/LightEmitter.h"

#include <cmath>

namespace {

using demoworld::kDt;
using demoworld::kStart;
constexpr uint32_t kStepMs = 16;

class DemoWispTest : public demoworld::DemoWorldFixture {
protected:
    demoworld::DemoContent content() const override { return {true, true}; }
    void SetUp() override
    {
        DemoWorldFixture::SetUp();
        ASSERT_GT(stepUntilLoaded(), 0) << "the demo did not finish loading";
        ASSERT_TRUE(current->isPlayerReady()) << "the girl cannot play";
        ScriptingManager::getInstance().doString("lm:setMenuMode(false)");
        wisp = dynamic_cast<Wisp*>(current->findObject(std::string(kStart) + "_wisp01"));
        ASSERT_NE(wisp, nullptr);
    }
    void play(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            clock.advance(kStepMs);
            PhysicsManager::getInstance().update(kDt);
            CinematicManager::getInstance().update(kDt);
            renderer->render();
            current->update(kDt, false);
        }
    }

    platform::FakeClock clock{100000};
    platform::ScopedClock useClock{clock};
    Wisp* wisp = nullptr;
};

TEST_F(DemoWispTest, WalkingIntoTheWispBoostsTheGirlAndItComesBack)
{
    const Vector3 home = wisp->getSpawnMatrix().translation();
    auto* light = dynamic_cast<LightEmitter*>(wisp->getLight());
    ASSERT_NE(light, nullptr);
    play(30);
    EXPECT_EQ(light->getPosition(), wisp->getPosition()) << "its light follows it";
    // Its bob is a displacement each step: within twice 0.05 / (frequency x
    // step) of its place, straight up and down.
    const float bob = 2.0f * 0.05f / (wisp->getFrequency() * kDt) + 0.1f;
    EXPECT_LT(std::fabs(wisp->getPosition().y - home.y), bob);
    EXPECT_FLOAT_EQ(wisp->getPosition().x, home.x);
    EXPECT_FLOAT_EQ(wisp->getPosition().z, home.z);

    PlayerController& girl = current->getPlayerControllerObject();
    // She stands on the grass 4 m from it (about 1.5 m high there), and it
    // drifts onto her head: her body meets its sensor.
    current->getPlayer()->setPosition(Vector3(home.x + 4.0f, 2.6f, home.z));
    play(30);
    ASSERT_EQ(wisp->getCurrentState(), "idle");
    const float before = girl.boost;
    wisp->setPosition(current->getPlayer()->getPosition() + Vector3(0, 1.2f, 0));
    int steps = 0;
    while (wisp->getCurrentState() == "idle" && steps++ < 120)
        play(1);
    EXPECT_EQ(wisp->getCurrentState(), "hide") << "it never reached her";
    EXPECT_FALSE(wisp->isVisible());
    EXPECT_GT(girl.boost, before) << "in " << girl.getStateName();

    // Its respawn time (1 s), then it is back at its place and fades in.
    play(1100 / kStepMs);
    EXPECT_EQ(wisp->getCurrentState(), "fadeIn");
    EXPECT_TRUE(wisp->isVisible());
    play(210);
    EXPECT_EQ(wisp->getCurrentState(), "idle");
    EXPECT_LT(vec3Length(wisp->getPosition() - home), bob);
}

} // namespace
