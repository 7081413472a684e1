/*
 * Tests SoundManager from registration to release: volumes, one-shot and looping lists, fades,
 * delayed 3D starts, channel handles and loading on a second thread. Sounds are registered under
 * the path of a generated tone and addressed by that path afterwards. Two kinds of time are at
 * work: the fake clock drives fades and delays, while the loopback output moves on only when a
 * test renders frames. Changes such as fade steps, finished sounds and next songs take effect in
 * the manager's update, so tests advance time and then update before they look.
 */
#include "SoundTestSupport.h"

#include "engine/config/ConfigValues.h"
#include "engine/sound/ChannelInterface.h"
#include "engine/sound/SoundInterface.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundModes.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using soundtest::render;
using soundtest::writeTone;
using namespace soundmode;

constexpr uint32_t kBlock = 4800; // 100 ms of loopback mixing

// A manager on the loopback output, volumes "volume" 7 and "volumeEffects"
// 10, a fake clock, and tone files to register under their paths.
class SoundManagerTest : public ::testing::Test {
protected:
    // The configuration is filled first because the manager takes its starting volumes from it: 7
    // becomes 0.7 and 10 becomes 1.0.
    void SetUp() override
    {
        ConfigValues& config = ConfigValues::getInstance();
        config.clear();
        config.setValue("system", "volume", std::make_unique<Value>(7));
        config.setValue("system", "volumeEffects", std::make_unique<Value>(10));
        manager = std::make_unique<SoundManager>(platform::AudioOutput::Loopback);
        ASSERT_NE(manager->getDevice(), nullptr);
        ASSERT_EQ(manager->getDevice()->output(), platform::AudioOutput::Loopback);
    }

    // Resetting here destroys the manager before the store is cleared and while the fake clock is
    // still in force.
    void TearDown() override
    {
        manager.reset();
        ConfigValues::getInstance().clear();
    }

    // Registers a tone file; `stereo` keeps the level exact for 2D sounds.
    std::string add(const std::string& file, int dimension, int playMode, int kind, float seconds = 2.0f)
    {
        // 3D tones are mono because OpenAL positions only mono buffers in space.
        const std::string path = writeTone(file, seconds, 0.5f, dimension == kDimension3D ? 1 : 2);
        EXPECT_NE(manager->loadSound(path, dimension, playMode, 1.0f, 100.0f, kind), nullptr) << file;
        return path;
    }

    // Only the clock gets the given milliseconds; the delta handed to update is 0.016 whatever the
    // step, so results after long steps rest on the clock. The listener stays at the origin,
    // facing down the negative z axis.
    void step(uint32_t ms = 16)
    {
        clock.advance(ms);
        manager->update(0.016f, {0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    }

    // Renders 256 frames and drops them, so the measured block begins a little after the latest
    // change of volume or state. The result is a root mean square: the 0.5 tone at full volume
    // gives about 0.354. Each call moves the loopback playback on by 5056 frames.
    float level()
    {
        render(*manager->getDevice(), 256);
        return render(*manager->getDevice(), kBlock).mono();
    }

    platform::FakeClock clock{50000};
    platform::ScopedClock scoped{clock};
    std::unique_ptr<SoundManager> manager;
};

TEST_F(SoundManagerTest, VolumesComeFromTheConfigurationAndClamp)
{
    EXPECT_FLOAT_EQ(manager->getVolume(), 0.7f);
    EXPECT_FLOAT_EQ(manager->getEffectsVolume(), 1.0f);
    const std::string music = add("vol-music.wav", kDimension2D, kPlayLoop, 1);
    manager->playSound(music);
    SoundInterface* sound = manager->findSound(music);
    manager->setVolume(1.5f);
    EXPECT_FLOAT_EQ(manager->getVolume(), 1.0f);
    // Set by hand to a value that differs from the manager's, so a needless push of the volume to
    // the sounds would show up as 1.0.
    sound->setVolume(0.3f);
    manager->setVolume(1.0f); // unchanged: the sounds are left alone
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.3f);
    manager->setVolume(-2.0f);
    EXPECT_FLOAT_EQ(manager->getVolume(), 0.0f);
}

TEST_F(SoundManagerTest, PlayedSoundsComeOutAtTheirCategoryVolume)
{
    const std::string effect = add("gain-effect.wav", kDimension2D, kPlayUnique, 0);
    manager->playStream(effect); // effects volume 1.0
    const float atEffects = level();
    manager->stopSound(effect);
    // The first instance must be silent before the second starts, or the two would add up in the
    // next measurement.
    EXPECT_LT(level(), 1e-6f);
    manager->playSound(effect); // music volume 0.7, also for effects
    const float atMusic = level();
    // Guards the division below: a ratio taken from near silence would say nothing. Dividing
    // cancels the tone's own level and leaves 0.7 / 1.0.
    ASSERT_GT(atEffects, 0.3f);
    EXPECT_NEAR(atMusic / atEffects, 0.7f, 0.01f);
}

TEST_F(SoundManagerTest, PlayStreamDoesNotRestartASoundAlreadyPlaying)
{
    const std::string effect = add("once.wav", kDimension2D, kPlayUnique, 0);
    manager->playStream(effect);
    manager->playStream(effect);
    EXPECT_EQ(manager->getOneShotList().size(), 1u);
    EXPECT_TRUE(manager->isEffectPlaying(effect));
    manager->playStream(".\\data\\sounds\\unknown.wav"); // quietly nothing
    EXPECT_EQ(manager->getOneShotList().size(), 1u);
}

TEST_F(SoundManagerTest, Sounds3DStaySilentUntil500msAfterActivation)
{
    const std::string ambient = add("ambient3d.wav", kDimension3D, kPlayLoop, 0);
    const ChannelHandle channel = manager->playSound3D(ambient, {0, 0, -2}, {0, 0, 0});
    ASSERT_NE(channel.get(), nullptr);
    // An ordinary update does not start the sound; it stays held until activateSound3D has been
    // called and the delay has passed.
    step();
    EXPECT_TRUE(channel.get()->isPaused());
    EXPECT_LT(level(), 1e-6f);

    manager->activateSound3D();
    clock.advance(500);
    manager->update(0.016f, {0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    EXPECT_TRUE(channel.get()->isPaused()); // exactly 500 ms: not yet
    // Brings the total to 501 ms. The delay has to be exceeded, not just reached.
    step(1);
    EXPECT_FALSE(channel.get()->isPaused());
    // The bound is low because the sound is 2 units away with a minimum distance of 1, so it
    // arrives attenuated.
    EXPECT_GT(level(), 0.05f);
}

TEST_F(SoundManagerTest, StoppedChannelHandleIsInert)
{
    const std::string sound = add("stopped3d.wav", kDimension3D, kPlayUnique, 0);
    const ChannelHandle channel = manager->playSound3D(sound, {1, 0, 0}, {0, 0, 0});
    ASSERT_NE(channel.get(), nullptr);
    manager->stopAllEffects(); // the new-game reset
    EXPECT_EQ(channel.get(), nullptr);
    // A world object moving its sound later does nothing (and touches no freed memory).
    manager->setSoundPosition(sound, channel, {2, 0, 0}, {0, 0, 0});
    manager->stopChannel(sound, channel);
    const ChannelHandle again = manager->playSound3D(sound, {1, 0, 0}, {0, 0, 0});
    // Starting the sound again gives a handle that differs from the old one, and the old one stays
    // empty: a dead handle does not come back to life with a new channel.
    EXPECT_NE(again, channel);
    EXPECT_EQ(channel.get(), nullptr);
}

TEST_F(SoundManagerTest, FadeReachesItsTargetOnTimeAndIsCapped)
{
    const std::string loop = add("fade-loop.wav", kDimension2D, kPlayLoop, 3);
    manager->fadeSound(loop, 1.0f, 1000); // fades not allowed yet
    EXPECT_FALSE(manager->isLoopPlaying(loop));
    manager->enableFades();
    // The sound is not playing yet, so the fade also starts it, at 0.1. With the target cut from
    // 1.0 to 0.7, halfway is 0.1 + 0.6 * 0.5 = 0.4.
    manager->fadeSound(loop, 1.0f, 1000); // capped at the music volume 0.7
    SoundInterface* sound = manager->findSound(loop);
    EXPECT_TRUE(manager->isLoopPlaying(loop));
    EXPECT_EQ(manager->getCurrentMusic(), sound);
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.1f);
    step(500);
    EXPECT_NEAR(sound->getVolume(), 0.4f, 1e-4f);
    step(500);
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.7f);
    // Divides out the tone's amplitude of 0.5 and the sine's root mean square factor of 0.7071,
    // which leaves the gain that was really mixed, 0.7.
    EXPECT_NEAR(level() / 0.5f / 0.70710678f, 0.7f, 0.02f);

    const std::string effect = add("fade-effect.wav", kDimension2D, kPlayUnique, 0);
    manager->setEffectsVolume(0.5f);
    // An effect is capped by the effects volume, so 0.8 becomes 0.5 and not the music's 0.7.
    manager->fadeSound(effect, 0.8f, 100);
    step(100);
    EXPECT_FLOAT_EQ(manager->findSound(effect)->getVolume(), 0.5f);
}

TEST_F(SoundManagerTest, SliderMovesTheTargetOfARisingFade)
{
    const std::string loop = add("slider.wav", kDimension2D, kPlayLoop, 1);
    manager->enableFades();
    manager->fadeSound(loop, 0.7f, 1000);
    step(500);
    // Halfway through, the sound stands at 0.4, already above the new limit. Besides moving the
    // target to 0.3, the call must bring the current volume down at once, without waiting for an
    // update.
    manager->setVolume(0.3f);
    SoundInterface* sound = manager->findSound(loop);
    EXPECT_FLOAT_EQ(sound->getFadeTarget(), 0.3f);
    EXPECT_LE(sound->getVolume(), 0.3f + 1e-5f);
    step(600);
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.3f);
}

TEST_F(SoundManagerTest, FinishedOneShotStartsItsNextSong)
{
    const std::string song = add("song.wav", kDimension2D, kPlayLoop, 1);
    const std::string shortOne = add("short.wav", kDimension2D, kPlayUnique, 0, 0.2f);
    manager->enableFades();
    manager->setNextSong(shortOne, song, 0.6f, 300);
    // The name is not registered, so the link made by the line above must survive.
    manager->setNextSong(shortOne, ".\\data\\sounds\\missing.ogg", 0.6f, 300); // ignored
    ASSERT_NE(manager->findSound(shortOne)->getNextSong(), nullptr);
    EXPECT_EQ(manager->findSound(shortOne)->getNextSong()->name, song);

    manager->playStream(shortOne);
    // Five rounds render 500 ms of audio, enough to end the 200 ms tone, but move the clock by
    // only 80 ms. The song's 300 ms fade is therefore still running when it is checked below.
    for (int i = 0; i < 5; ++i) {
        render(*manager->getDevice(), kBlock);
        step();
    }
    EXPECT_FALSE(manager->isEffectPlaying(shortOne));
    EXPECT_TRUE(manager->isLoopPlaying(song));
    EXPECT_TRUE(manager->findSound(song)->isFading());
    EXPECT_FLOAT_EQ(manager->findSound(song)->getFadeTarget(), 0.6f);
}

TEST_F(SoundManagerTest, FinishedLoopsLeaveOnePerUpdate)
{
    const std::string a = add("leave-a.wav", kDimension2D, kPlayLoop, 1);
    const std::string b = add("leave-b.wav", kDimension2D, kPlayLoop, 1);
    manager->playSound(a);
    manager->playSound(b);
    ASSERT_EQ(manager->getLoopingList().size(), 2u);
    step(1100); // fade-ins over
    // Stopping the sounds directly bypasses the manager, so both stay in its looping list until
    // updates find them finished, one each time.
    manager->findSound(a)->stopAll();
    manager->findSound(b)->stopAll();
    step();
    EXPECT_EQ(manager->getLoopingList().size(), 1u);
    step();
    EXPECT_TRUE(manager->getLoopingList().empty());
}

TEST_F(SoundManagerTest, RandomSongNeverRepeatsTheLastPick)
{
    engineSeed(7);
    // The starting pick of 2 is valid for both counts. No file is registered under these names, so
    // nothing plays and only the choice, written back into last, is tested.
    for (int count : {3, 7}) {
        int last = 2;
        for (int i = 0; i < 300; ++i) {
            const int previous = last;
            manager->playRandomSong(last, count, ".\\data\\sounds\\salto", ".wav");
            EXPECT_NE(last, previous);
            EXPECT_GE(last, 1);
            EXPECT_LE(last, count);
        }
    }
    int last = 0;
    manager->playRandomSong(last, 1, "x", ".wav"); // one choice: no division by zero
    EXPECT_EQ(last, 1);
}

TEST_F(SoundManagerTest, PauseAndStopKeepTheListsRight)
{
    const std::string loop = add("pause-loop.wav", kDimension2D, kPlayLoop, 0);
    manager->playSound(loop);
    // A paused loop does not count as playing, though it can still be resumed below; stopSound is
    // what ends it.
    manager->pauseSound(loop, true);
    EXPECT_FALSE(manager->isLoopPlaying(loop));
    manager->pauseSound(loop, false);
    EXPECT_TRUE(manager->isLoopPlaying(loop));
    manager->setAllPaused(true);
    EXPECT_LT(level(), 1e-6f);
    manager->setAllPaused(false);
    EXPECT_GT(level(), 0.01f);
    manager->stopSound(loop);
    EXPECT_FALSE(manager->isLoopPlaying(loop));

    platform::LogCapture log;
    // Stopping an unknown name is logged as an error, whereas playStream passes over one in
    // silence.
    manager->stopSound(".\\data\\sounds\\nope.wav");
    EXPECT_TRUE(log.contains("ERROR SoundManager::stopSound -> Sound not found .\\data\\sounds\\nope.wav"));
}

TEST_F(SoundManagerTest, LoaderThreadRegistersWhileTheMainThreadLooksUp)
{
    std::vector<std::string> paths;
    // The tones are written before the thread starts, so the loader spends its time registering
    // while the main thread is looking up.
    for (int i = 0; i < 12; ++i)
        paths.push_back(writeTone("thread" + std::to_string(i) + ".wav", 0.05f, 0.5f, 2));
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (const std::string& path : paths)
            manager->loadSound(path, kDimension2D, kPlayUnique, 0, 0, 0);
        done = true;
    });
    size_t seen = 0;
    while (!done) {
        for (const std::string& path : paths)
            seen += manager->findSound(path) != nullptr;
        // Gives values from 0.0 to 0.9, so volume changes are mixed in with the registrations as
        // well as lookups.
        manager->setEffectsVolume((seen % 10) / 10.0f);
    }
    // The lambda uses paths and done by reference, so the thread must end before they go out of
    // scope. The count is also final only from here on.
    loader.join();
    EXPECT_EQ(manager->getSoundCount(), paths.size());
    EXPECT_EQ(manager->loadSound(paths[0], kDimension2D, kPlayUnique, 0, 0, 0), nullptr); // taken
}

TEST_F(SoundManagerTest, ReleaseAllWaitsForALoadInProgress)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i)
        paths.push_back(writeTone("quit" + std::to_string(i) + ".wav", 0.3f, 0.5f, 2));
    std::atomic<int> loaded{0};
    std::thread loader([&] {
        for (const std::string& path : paths) {
            if (manager->loadSound(path, kDimension2D, kPlayLoop, 0, 0, 0))
                ++loaded;
        }
    });
    // Waits for three loads so that the release falls within the loader's run and not before it.
    while (loaded < 3)
        std::this_thread::yield();
    manager->releaseAll(); // quitting while the list still loads
    loader.join();
    // Checked after the join: a load that was under way, or that began after the release, must not
    // have left a sound behind. The loader itself runs on to the end of its list, getting null for
    // the refused ones.
    EXPECT_EQ(manager->getSoundCount(), 0u);
    EXPECT_EQ(manager->loadSound(paths[0], kDimension2D, kPlayLoop, 0, 0, 0), nullptr);
}

TEST_F(SoundManagerTest, ReleaseAllEmptiesEverything)
{
    const std::string loop = add("release-all.wav", kDimension2D, kPlayLoop, 3);
    const ChannelHandle channel = manager->playSound(loop);
    manager->releaseAll();
    EXPECT_EQ(channel.get(), nullptr);
    EXPECT_EQ(manager->getSoundCount(), 0u);
    EXPECT_EQ(manager->getCurrentMusic(), nullptr);
    // Updating must still work with no sounds left, as the game loop may run on after the release.
    manager->update(0.016f, {0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    {
        // At shutdown the world's objects stop their loops after the sounds
        // went: nothing to stop, nothing to report. A live channel under a
        // name that is not registered still is.
        platform::LogCapture log;
        manager->stopChannel(loop, channel);
        EXPECT_FALSE(log.contains("ERROR"));
    }
    // A second release on an empty manager has to be harmless.
    manager->releaseAll();
}

TEST_F(SoundManagerTest, StoppingALiveChannelUnderAnUnknownNameIsReported)
{
    const std::string loop = add("wrong-name.wav", kDimension2D, kPlayLoop, 0);
    const ChannelHandle channel = manager->playSound(loop);
    platform::LogCapture log;
    // The handle is still live, so the wrong name is an error here, unlike the dead handle after
    // releaseAll. The channel is not stopped through its handle alone, and the loop plays on.
    manager->stopChannel(".\\data\\sounds\\nope.wav", channel);
    EXPECT_TRUE(log.contains("ERROR SoundManager::stopChannel -> Sound not found .\\data\\sounds\\nope.wav"));
    EXPECT_TRUE(manager->isLoopPlaying(loop));
}

} // namespace

namespace {

// Uses no fixture, since that would fill the configuration and choose the loopback output. There
// is no fake clock either, so the 200 ms tone is checked straight after it starts.
TEST(SoundManagerStartUp, NoAudioEnvironmentAndNoConfigurationStillWork)
{
    // The test environment says SDL_AUDIODRIVER=dummy: the default output is
    // the null one, and a store without "system" keeps the volumes at 1.
    ConfigValues::getInstance().clear();
    SoundManager manager;
    ASSERT_NE(manager.getDevice(), nullptr);
    EXPECT_EQ(manager.getDevice()->output(), platform::AudioOutput::Null);
    EXPECT_FLOAT_EQ(manager.getVolume(), 1.0f);
    EXPECT_FLOAT_EQ(manager.getEffectsVolume(), 1.0f);
    const std::string path = writeTone("startup.wav", 0.2f, 0.5f, 2);
    ASSERT_NE(manager.loadSound(path, kDimension2D, kPlayUnique, 0, 0, 0), nullptr);
    manager.playStream(path);
    EXPECT_TRUE(manager.isEffectPlaying(path));
}

} // namespace
