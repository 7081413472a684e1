// The wisp's timelines on a fixed step with the girl's real controller as
// its target: bobbing while nobody touched it (enabled or not), the pursuit
// that grows faster and fades, the catch strictly inside its distance that
// hands her the boost once, the hide that lasts its respawn time, and the
// fade-in at its level place that brightens its light.

#include "GirlRig.h"

#include "gameplay/objects/CarriedLight.h"
#include "gameplay/objects/Wisp.h"
#include "platform/core/Random.h"
#include "render/frame/RenderObject.h"

#include <cmath>

using girlrig::GirlRig;
using girlrig::kStep;

namespace {

// Where the wisp put its light, and how bright.
struct RecordingLight : CarriedLight {
    void placeLight(const Vector3& p) override
    {
        position = p;
        ++placed;
    }
    void setLightIntensity(float i) override { intensity = i; }

    Vector3 position;
    float intensity = -1.0f;
    int placed = 0;
};

class WispTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spawn = matrixTranslation(5, 3, 8);
        girl().changeState("gliding"); // a state that takes boosts
        girl().boost = 1.0f;
    }
    PlayerController& girl() { return *rig.controller; }
    Vector3 girlAt() const { return rig.girl->getPosition(); }
    // A wisp of the demo's settings (but for its respawn time), drawn from
    // a known seed, with a render record, placed at `at`.
    std::unique_ptr<Wisp> makeWisp(const Vector3& at, int respawnMs = 1000)
    {
        engineSeed(7);
        Wisp::Settings s;
        s.respawnTime = respawnMs;
        auto wisp = std::make_unique<Wisp>(s, &light, spawn);
        wisp->setRenderInstance(std::make_unique<RenderObject>());
        wisp->setVisible(true);
        wisp->init();
        wisp->setPosition(at);
        return wisp;
    }
    void setConfig(const char* key, float value) { ConfigValues::getInstance().setFloat("wisp", key, value); }

    GirlRig rig;
    RecordingLight light;
    Matrix spawn;
};

TEST_F(WispTest, ItReadsItsSettingsAndDrawsItsPhaseThenItsFrequency)
{
    engineSeed(7);
    const float first = float(engineRand()) / 32767.0f;
    const float second = float(engineRand()) / 32767.0f;
    auto wisp = makeWisp(Vector3());
    EXPECT_FLOAT_EQ(wisp->getPhase(), first * 8.0f);
    EXPECT_FLOAT_EQ(wisp->getFrequency(), 1.0f + second * 3.0f);
    EXPECT_FLOAT_EQ(wisp->getInertiaFactor(), 0.15f); // the demo configuration
    EXPECT_FLOAT_EQ(wisp->getInertiaFactorDelta(), 0.002f);
    EXPECT_FLOAT_EQ(wisp->getDistanceToDisappear(), 1.0f);
    EXPECT_FLOAT_EQ(wisp->getRespawnTime(), 1.0f);
    EXPECT_FALSE(wisp->isEnable()) << "the factory applies the level's flag";
    EXPECT_EQ(wisp->getCurrentState(), "idle");
    EXPECT_FLOAT_EQ(wisp->getRenderInstance()->getAlpha(), 1.0f) << "init shows the fade";
}

TEST_F(WispTest, UntouchedItBobsEnabledOrNotAndItsLightFollows)
{
    auto wisp = makeWisp(Vector3(0, 10, 0));
    for (bool on : {false, true}) {
        wisp->setEnable(on);
        for (int i = 0; i < 30; ++i) {
            const Vector3 before = wisp->getPosition();
            const float phase = wisp->getPhase() + kStep;
            wisp->update(kStep);
            const Vector3 moved = wisp->getPosition() - before;
            EXPECT_NEAR(moved.y, 0.05f * std::cos(phase * wisp->getFrequency()), 1e-5f);
            EXPECT_FLOAT_EQ(moved.x, 0.0f);
            EXPECT_FLOAT_EQ(moved.z, 0.0f);
            EXPECT_EQ(light.position, wisp->getPosition());
        }
    }
    EXPECT_EQ(light.placed, 60);
    EXPECT_FLOAT_EQ(wisp->getFade(), 1.0f);
}

TEST_F(WispTest, ATouchedWispFliesToHerFasterAndFadingAndCatchesHerOnlyInsideItsDistance)
{
    auto wisp = makeWisp(girlAt() + Vector3(0, 0, 10));
    rig.controller->attractWisp(wisp.get());
    EXPECT_EQ(wisp->getTargetController(), &girl());
    EXPECT_TRUE(wisp->isEnable()) << "touching enables it";

    float inertia = 0.15f;
    float fade = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float before = vec3Length(girlAt() - wisp->getPosition());
        wisp->update(kStep);
        EXPECT_NEAR(before - vec3Length(girlAt() - wisp->getPosition()), inertia, 1e-4f) << "step " << i;
        inertia += 0.002f;
        fade -= 0.05f;
        EXPECT_NEAR(wisp->getInertiaFactor(), inertia, 1e-6f);
        EXPECT_NEAR(wisp->getRenderInstance()->getAlpha(), fade, 1e-6f);
    }

    // Exactly at its distance it keeps flying; it stops flying so that the
    // two distances are what the test puts.
    setConfig("inertiaFactor", 0.0f);
    setConfig("inertiaFactorDelta", 0.0f);
    auto still = makeWisp(girlAt() + Vector3(0, 0, 1.0f));
    still->setTarget(&girl());
    still->update(kStep);
    EXPECT_EQ(still->getCurrentState(), "idle");
    EXPECT_EQ(still->getTargetController(), &girl());
    EXPECT_FLOAT_EQ(girl().boost, 1.0f);

    still->setPosition(girlAt() + Vector3(0, 0, 0.99f));
    still->update(kStep);
    EXPECT_EQ(still->getCurrentState(), "hide");
    EXPECT_EQ(still->getTargetController(), nullptr);
    EXPECT_FALSE(still->isVisible());
    EXPECT_FLOAT_EQ(still->getFade(), 0.0f);
    EXPECT_FLOAT_EQ(still->getPhase(), 0.0f);
    // 1 + 7.8 within the wisp's cap, then her own configured limit.
    EXPECT_FLOAT_EQ(girl().boost, girl().maxAccelerationBoost);
    girl().boost = 1.0f;
    for (int i = 0; i < 5; ++i)
        still->update(kStep);
    EXPECT_FLOAT_EQ(girl().boost, 1.0f) << "one boost a catch";
}

TEST_F(WispTest, ItHidesForItsRespawnTimeThenFadesInAtItsPlaceWithItsLight)
{
    setConfig("inertiaFactor", 0.0f);
    auto wisp = makeWisp(girlAt() + Vector3(0, 0, 0.5f), 1000);
    wisp->setTarget(&girl());
    wisp->update(kStep); // caught
    ASSERT_EQ(wisp->getTargetController(), nullptr);

    const float quarter = 0.25f; // seconds: four make its respawn time exactly
    for (int i = 1; i <= 4; ++i) {
        wisp->update(quarter);
        EXPECT_FLOAT_EQ(wisp->getHideTimer(), quarter * float(i));
        EXPECT_EQ(wisp->isVisible(), i == 4) << "after " << i << " quarters";
    }
    EXPECT_EQ(wisp->getPosition(), spawn.translation()) << "back at its level place";
    EXPECT_EQ(light.position, spawn.translation());
    EXPECT_EQ(wisp->getCurrentState(), "fadeIn");

    // 0.005 a step, whatever the step's length: about 200 steps; the light
    // and the record brighten together.
    int steps = 0;
    float last = 0.0f;
    while (wisp->getCurrentState() == "fadeIn" && steps < 400) {
        wisp->update(steps % 2 ? kStep : 1.0f);
        ++steps;
        if (wisp->getCurrentState() == "fadeIn") {
            EXPECT_NEAR(wisp->getFade() - last, 0.005f, 1e-4f);
        }
        last = wisp->getFade();
        EXPECT_FLOAT_EQ(light.intensity, wisp->getFade());
        EXPECT_FLOAT_EQ(wisp->getRenderInstance()->getAlpha(), wisp->getFade());
    }
    EXPECT_NEAR(steps, 200, 1);
    EXPECT_EQ(wisp->getCurrentState(), "idle");
    EXPECT_FLOAT_EQ(wisp->getFade(), 1.0f);
    EXPECT_EQ(wisp->getPosition(), spawn.translation()) << "fading in, it does not bob";
}

TEST_F(WispTest, TheSecondPursuitStartsAtTheSpeedTheFirstReached)
{
    auto wisp = makeWisp(girlAt() + Vector3(0, 0, 3), 250);
    wisp->setTarget(&girl());
    int pursuit = 0;
    while (wisp->getTargetController() && pursuit < 100) {
        wisp->update(kStep);
        ++pursuit;
    }
    ASSERT_EQ(wisp->getTargetController(), nullptr) << "caught";
    const float reached = wisp->getInertiaFactor();
    EXPECT_NEAR(reached, 0.15f + 0.002f * float(pursuit - 1), 1e-5f) << "the catching step does not move";

    while (wisp->getCurrentState() != "idle")
        wisp->update(kStep);
    wisp->update(kStep);
    wisp->setTarget(&girl()); // back at its place, some 10 m from her

    const float before = vec3Length(girlAt() - wisp->getPosition());
    wisp->update(kStep);
    EXPECT_NEAR(before - vec3Length(girlAt() - wisp->getPosition()), reached, 1e-4f);
}

} // namespace
