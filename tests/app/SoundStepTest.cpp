// The game step's sound part with no girl in the world (the menus, the
// loading screen): fades and the delayed release of paused 3D sounds still
// run, heard on the loopback device.

#include "app/SoundStep.h"
#include "engine/config/ConfigValues.h"
#include "engine/sound/ChannelInterface.h"
#include "engine/sound/SoundInterface.h"
#include "engine/sound/SoundModes.h"
#include "platform/core/Clock.h"
#include "tests/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace soundmode;

class SoundStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConfigValues& config = ConfigValues::getInstance();
        config.clear();
        config.setValue("system", "volume", std::make_unique<Value>(10));
        config.setValue("system", "volumeEffects", std::make_unique<Value>(10));
        sound = std::make_unique<SoundManager>(platform::AudioOutput::Loopback);
        ASSERT_EQ(sound->getDevice()->output(), platform::AudioOutput::Loopback);
    }
    void TearDown() override
    {
        sound.reset();
        ConfigValues::getInstance().clear();
    }

    std::string add(const std::string& file, int dimension, int playMode)
    {
        const std::string path = soundtest::writeTone(file, 3.0f, 0.5f, dimension == kDimension3D ? 1 : 2);
        EXPECT_NE(sound->loadSound(path, dimension, playMode, 1.0f, 100.0f, 1), nullptr) << file;
        return path;
    }

    // Game steps of 16 ms with nobody for the listener to follow.
    void steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            clock.advance(16);
            stepSound(*sound, nullptr, 0.016666668f);
        }
    }

    float level()
    {
        soundtest::render(*sound->getDevice(), 256);
        return soundtest::render(*sound->getDevice(), 4800).mono();
    }

    platform::FakeClock clock{80000};
    platform::ScopedClock scoped{clock};
    std::unique_ptr<SoundManager> sound;
};

TEST_F(SoundStepTest, FadesAndTheReleaseOf3DSoundsRunWithoutAGirl)
{
    const std::string music = add("menu-music.wav", kDimension2D, kPlayLoop);
    const std::string ambient = add("menu-ambient.wav", kDimension3D, kPlayLoop);
    sound->enableFades();
    sound->fadeSound(music, 1.0f, 1000);
    SoundInterface* song = sound->findSound(music);
    ASSERT_NE(song, nullptr);
    const float start = song->getVolume();
    const ChannelHandle channel = sound->playSound3D(ambient, {0, 0, -2}, {0, 0, 0});
    ASSERT_NE(channel.get(), nullptr);
    sound->activateSound3D();

    steps(20); // 320 ms: the fade is under way, the 3D sound still held
    EXPECT_GT(song->getVolume(), start);
    EXPECT_LT(song->getVolume(), 1.0f);
    EXPECT_TRUE(channel.get()->isPaused());

    steps(50); // past 1000 ms: fade done, 3D sound released after 500 ms
    EXPECT_FLOAT_EQ(song->getVolume(), 1.0f);
    ASSERT_NE(channel.get(), nullptr);
    EXPECT_FALSE(channel.get()->isPaused());
    sound->stopSound(music);
    EXPECT_GT(level(), 0.05f); // the released 3D sound is heard
}

} // namespace
