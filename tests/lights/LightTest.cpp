// Lights: the key walk (second key to first, then round; one key change per
// step, long steps carried over; fewer than two keys never change), and the
// halo emitters of a LightEmitter (made once at init from the templates that
// exist, tinted and moved with the light, stopped and started, given back
// to the particle manager when the light goes).

#include "particles/ParticleManager.h"
#include "platform/core/Log.h"
#include "render/lights/Light.h"
#include "render/lights/LightEmitter.h"
#include "tests/objects/FakeEmitter.h"

#include <gtest/gtest.h>

namespace {

const Vector3 kRed(1, 0, 0);
const Vector3 kBlue(0, 0, 1);
const Vector3 kGreen(0, 1, 0);

void expectColor(const Light& light, const Vector3& want, const char* what)
{
    EXPECT_NEAR(light.getColor().x, want.x, 1e-5f) << what;
    EXPECT_NEAR(light.getColor().y, want.y, 1e-5f) << what;
    EXPECT_NEAR(light.getColor().z, want.z, 1e-5f) << what;
}

TEST(LightTest, FewerThanTwoKeysNeverChangeTheLight)
{
    Light none({0, 0, 0}, kGreen, 1, 5, 0.5f);
    Light one({0, 0, 0}, kGreen, 1, 5, 0.5f);
    one.addKey(kRed, 1.0f, 2.0f);
    for (int i = 0; i < 100; ++i) {
        none.update(0.1f);
        one.update(0.1f);
    }
    for (const Light* l : {&none, &one}) {
        expectColor(*l, kGreen, "constructor colour");
        EXPECT_EQ(l->getIntensity(), 0.5f);
    }
}

TEST(LightTest, TwoKeysSwingFromTheSecondToTheFirstAndBack)
{
    Light light({0, 0, 0}, kGreen, 1, 5, 1);
    light.addKey(kRed, 1.0f, 0.0f);  // k1: 1 s towards k2
    light.addKey(kBlue, 2.0f, 1.0f); // k2: 2 s towards k1
    EXPECT_EQ(light.getCurrentKey(), 1u);
    EXPECT_EQ(light.getNextKey(), 0u);
    const struct {
        float step;
        Vector3 color;
        float intensity;
    } steps[] = {
        {0.5f, {0.25f, 0, 0.75f}, 0.75f},  // a quarter of the way from blue to red
        {1.5f, {1, 0, 0}, 0.0f},           // t = 2: red, not yet past the key
        {0.25f, {0.75f, 0, 0.25f}, 0.25f}, // past it: a quarter of the 1 s back to blue
        {0.75f, {0, 0, 1}, 1.0f},          // t = 3: blue
        {1.0f, {0.5f, 0, 0.5f}, 0.5f},     // half-way to red again
    };
    for (const auto& s : steps) {
        light.update(s.step);
        expectColor(light, s.color, "step");
        EXPECT_NEAR(light.getIntensity(), s.intensity, 1e-5f);
    }
}

TEST(LightTest, ALongStepChangesOneKeyAndCarriesTheRest)
{
    Light light({0, 0, 0}, kGreen, 1, 5, 1);
    light.addKey(kRed, 0.4f, 0.0f);
    light.addKey(kBlue, 0.4f, 1.0f);
    light.update(0.5f); // 0.1 s into the next key
    EXPECT_EQ(light.getCurrentKey(), 0u);
    EXPECT_NEAR(light.getKeyTime(), 0.1f, 1e-6f);
    expectColor(light, {0.75f, 0, 0.25f}, "0.1 of 0.4 from red to blue");
    light.update(2.0f); // one change only, s above 1
    EXPECT_EQ(light.getCurrentKey(), 1u);
    EXPECT_NEAR(light.getKeyTime(), 1.7f, 1e-5f);
}

TEST(LightTest, AKeyWithoutDurationJumpsToTheNext)
{
    Light light({0, 0, 0}, kGreen, 1, 5, 1);
    light.addKey(kRed, 0.0f, 0.0f);
    light.addKey(kBlue, 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        light.update(0.1f);
        EXPECT_TRUE(std::isfinite(light.getColor().x));
        EXPECT_TRUE(std::isfinite(light.getIntensity()));
    }
}

class LightEmitterTest : public ::testing::Test {
protected:
    void TearDown() override { ParticleManager::getInstance()->clear(); }
    FakeEmitterLog log;
};

TEST_F(LightEmitterTest, InitMakesTheExistingTemplatesOnceAndTheLightGivesThemBack)
{
    ParticleManager& particles = *ParticleManager::getInstance();
    particles.addEmitterTemplate(new FakeEmitter(&log), "luz1_anillos");
    particles.addEmitterTemplate(new FakeEmitter(&log), "luz1_glow");
    platform::LogCapture trace;
    auto light = std::make_unique<LightEmitter>(Vector3(1, 2, 3), kRed, 2, 6, 1);
    for (const char* suffix : {"_anillos", "_flare1", "_flare2", "_glow"})
        light->addParticleEmitter(std::string("luz1") + suffix, 1.5f);
    light->init();
    ASSERT_EQ(light->getEmitters().size(), 2u);
    EXPECT_TRUE(trace.contains("luz1_flare1"));
    EXPECT_EQ(log.starts, 2);
    EXPECT_EQ(light->getEmitters()[0].emitter->getPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(particles.liveCount(), 2u);
    light->init();
    EXPECT_EQ(particles.liveCount(), 2u) << "a second init makes nothing";

    light->setPosition({4, 5, 6});
    light->update(0.1f);
    EXPECT_EQ(light->getEmitters()[1].emitter->getPosition(), Vector3(4, 5, 6));
    light->stopEmitters();
    EXPECT_EQ(log.stops, 2);
    light->startEmitters();
    EXPECT_EQ(log.starts, 4);

    const int before = log.destroyed;
    light.reset();
    EXPECT_EQ(particles.liveCount(), 0u);
    EXPECT_EQ(log.destroyed, before + 2);
}

} // namespace
