/*
 * Drives the device layer directly: each test loads a file into a SoundOpenAL and works its
 * channels by hand, with no SoundManager in between. Time comes from a fake clock that moves only
 * when a test advances it, so fades and the end of playback are checked at exact milliseconds.
 * Fades move in updateFade, while tests that wait for a channel to end advance the clock and then
 * call system.update. SoundOpenAL::load returns true on failure, so the checks for success expect
 * false.
 */
#include "SoundTestSupport.h"

#include "engine/sound/ChannelInterface.h"
#include "engine/sound/SoundModes.h"
#include "engine/sound/SoundOpenAL.h"
#include "engine/sound/SystemOpenAL.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace {

using soundtest::writeTone;

// The device layer on the null output with a fake clock.
class SoundLayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(system.init()); }

    // The sound is returned even when its load failed, so callers never get null and the failure
    // is recorded here. Callers pass a different file name for each sound, which keeps one tone
    // from overwriting another.
    std::unique_ptr<SoundOpenAL> load(const std::string& file, int dimension, int playMode, int kind,
                                      float seconds = 2.0f)
    {
        auto sound = std::make_unique<SoundOpenAL>(writeTone(file, seconds, 0.5f, 1), dimension, kind);
        EXPECT_FALSE(sound->load(&system, playMode, 1.0f, 50.0f));
        return sound;
    }

    // Members are built in this order and destroyed in reverse, so the fake clock is in place
    // before the system exists and outlives it.
    platform::FakeClock clock{1000};
    platform::ScopedClock scoped{clock};
    SystemOpenAL system{platform::AudioOutput::Null};
};

TEST_F(SoundLayerTest, CreationFollowsDimensionPlayModeAndKind)
{
    using namespace soundmode;
    struct Case {
        const char* name;
        int dimension, playMode, kind;
        bool stream;
        uint32_t flags;
        bool is3D, looping;
    };
    // Play mode 1 loops and 2 does not. Only the 2D unique row gives a stream; the same play mode
    // in 3D gives a sample with linear rolloff. Kind 1 asks for software, while kinds 0 and 3 stay
    // on hardware. Flags are compared as a whole, so an extra bit fails the row too.
    const Case cases[] = {
        {"2D unique is a stream", 1, 2, 0, true, kHardware | k2D, false, false},
        {"3D unique is a sample", 2, 2, 0, false, kHardware | k3D | kCreateCompressedSample | k3DLinearRolloff, true,
         false},
        {"2D loop music kind 1", 1, 1, 1, false, kSoftware | kCreateCompressedSample | k2D, false, true},
        {"3D loop", 2, 1, 3, false, kHardware | k3D | kCreateCompressedSample | k3DLinearRolloff, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto sound = load("creation" + std::to_string(n++) + ".wav", c.dimension, c.playMode, c.kind);
        EXPECT_EQ(sound->isStream(), c.stream) << c.name;
        EXPECT_EQ(sound->getCreationFlags(), c.flags) << c.name;
        EXPECT_EQ(sound->is3D(), c.is3D) << c.name;
        EXPECT_EQ(sound->isLooping(), c.looping) << c.name;
    }
    auto unique3D = load("creation3d.wav", 2, 2, 0);
    // The table expects no kUnique among the creation flags of this same combination, so the bit
    // is looked for in getMode instead.
    EXPECT_TRUE(unique3D->getMode() & kUnique);
    EXPECT_EQ(SoundOpenAL("x", 1, 0).load(&system, 3, 0, 0), false); // other play modes create nothing
}

TEST_F(SoundLayerTest, MissingFileFailsTheLoadAndIsTraced)
{
    platform::LogCapture log;
    SoundOpenAL sound(soundtest::scratchFolder() + "/nothing-here.wav", 1, 0);
    EXPECT_TRUE(sound.load(&system, 1, 0, 0)); // true means failed
    // The line names the library call and its reason.
    EXPECT_TRUE(log.contains("FMOD error! sf_open(" + soundtest::scratchFolder() +
                             "/nothing-here.wav): System error : No such file or directory"));
}

// A cut file loads with what decodes, and the player is told what was wrong.
TEST_F(SoundLayerTest, CutFileLoadsAndSaysWhatWasWrong)
{
    const std::string whole = soundtest::noisyOgg("layer-whole.ogg");
    std::vector<uint8_t> bytes = soundtest::readBytes(whole);
    // Keeping the first half preserves the headers and drops the end, so the file still opens but
    // decoding runs out early.
    bytes.resize(bytes.size() / 2);
    const std::string cut = soundtest::scratchFolder() + "/layer-cut.ogg";
    soundtest::writeBytes(cut, bytes);
    platform::LogCapture log;
    SoundOpenAL sound(cut, 1, 0);
    EXPECT_FALSE(sound.load(&system, 1, 0, 0));
    // The frame count is the largest signed 64-bit value, not a real length. The match stops
    // before the number of decoded frames, so the test does not depend on how much of the cut file
    // decodes.
    EXPECT_TRUE(log.contains("Sound " + cut + ": its header says 9223372036854775807 frames but "));
}

TEST_F(SoundLayerTest, FadeIsLinearOnTheClockAndExactAtTheEndOnEveryChannel)
{
    auto sound = load("fade.wav", 1, 1, 1);
    ChannelInterface* a = sound->playNew(&system, 0.1f);
    ChannelInterface* b = sound->playNew(&system, 0.1f);
    ASSERT_TRUE(a && b);
    // Both channels start at 0.1, so after 500 of 1000 ms they stand at 0.1 + 0.9 * 0.5 = 0.55.
    // The delta passed to updateFade stays 0.016 while the clock moves by 500, 499 and 1 ms, which
    // shows that the clock alone sets the pace.
    sound->fadeTo(1.0f, 1000);
    clock.advance(500);
    sound->updateFade(0.016f, 1.0f, 1.0f);
    EXPECT_NEAR(a->getVolume(), 0.55f, 1e-5f);
    EXPECT_NEAR(b->getVolume(), 0.55f, 1e-5f);
    clock.advance(499);
    sound->updateFade(0.016f, 1.0f, 1.0f);
    EXPECT_LT(a->getVolume(), 1.0f);
    EXPECT_TRUE(sound->isFading());
    clock.advance(1);
    sound->updateFade(0.016f, 1.0f, 1.0f);
    // Exact equality is meant: the last step has to land on the target itself, with no rounding
    // left over from the interpolation.
    EXPECT_EQ(a->getVolume(), 1.0f);
    EXPECT_EQ(b->getVolume(), 1.0f);
    EXPECT_FALSE(sound->isFading());
}

TEST_F(SoundLayerTest, FadeToSilenceStopsUnlessHeldOrTheCategoryIsMuted)
{
    struct Case {
        const char* name;
        int kind;
        bool hold;
        float music, effects;
        bool stopped;
    };
    // Kind 0 goes by the effects volume, kinds 2 and 3 by the music volume. A fade that reaches
    // zero while its own category is at zero leaves the channel playing; the other category's
    // volume has no say, as the last row shows.
    const Case cases[] = {
        {"effect fades out", 0, false, 1.0f, 1.0f, true},
        {"held at silence", 0, true, 1.0f, 1.0f, false},
        {"effects muted", 0, false, 1.0f, 0.0f, false},
        {"kind 2 goes by the music volume", 2, false, 0.0f, 1.0f, false},
        {"music fades out", 3, false, 1.0f, 0.0f, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto sound = load("silence" + std::to_string(n++) + ".wav", 1, 1, c.kind);
        sound->playRestart(&system, 1.0f, false, true, c.hold); // fade in from 0.1
        // Replaces the fade-in that has just begun. The clock then moves exactly 100 ms, so a
        // single updateFade reaches the end.
        sound->fadeTo(0.0f, 100);
        clock.advance(100);
        sound->updateFade(0.016f, c.music, c.effects);
        EXPECT_EQ(sound->hasNoChannels(), c.stopped) << c.name;
        EXPECT_EQ(sound->isPlaying(), !c.stopped) << c.name;
    }
}

TEST_F(SoundLayerTest, ChannelLifeCycle)
{
    auto sound = load("life.wav", 2, 2, 0, 0.1f);
    EXPECT_EQ(sound->getVolume(), -1.0f); // no channels
    EXPECT_TRUE(sound->isBusy());         // a 3D sound is always busy
    ChannelInterface* first = sound->play3DReuse(&system, 0.5f, {1, 2, 3}, {0, 0, 0}, false);
    ASSERT_NE(first, nullptr);
    ChannelInterface* second = sound->play3DReuse(&system, 0.5f, {1, 2, 3}, {0, 0, 0}, false);
    EXPECT_NE(first, second); // the first still plays
    clock.advance(200);
    system.update();
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(sound->channelCount(), 2u); // finished channels stay
    // Both channels have finished by now. The first one is taken again, so the same pointer comes
    // back and the count stays at 2.
    EXPECT_EQ(sound->play3DReuse(&system, 0.5f, {0, 0, 0}, {0, 0, 0}, false), first);
    EXPECT_EQ(sound->channelCount(), 2u);

    const ChannelHandle handle = second->handle();
    EXPECT_EQ(handle.get(), second);
    // Returns false here, with the first channel still in the sound, and true below, when the last
    // one goes.
    EXPECT_FALSE(sound->stopChannel(second));
    EXPECT_EQ(handle.get(), nullptr); // deleted: the handle is inert
    EXPECT_TRUE(sound->stopChannel(first));
}

TEST_F(SoundLayerTest, EndedInstancesDoNotPileUp)
{
    auto sound = load("footstep.wav", 1, 2, 0, 0.05f);
    for (int i = 0; i < 500; ++i) {
        ASSERT_NE(sound->playNew(&system, 1.0f), nullptr);
        clock.advance(100);
        system.update();
    }
    // Each tone lasts 50 ms and the clock moves 100 ms per round, so every instance has ended
    // before the next starts. The registry is counted as well, to show that ended channels are
    // destroyed and not merely dropped from the sound's list.
    EXPECT_LE(sound->channelCount(), 1u);
    EXPECT_LE(channelregistry::liveCount(), 1u);
}

TEST_F(SoundLayerTest, Play3DHoldsOnlyTheNewInstance)
{
    auto sound = load("held.wav", 2, 1, 0);
    ChannelInterface* released = sound->play3D(&system, 1.0f, false, false, {0, 0, 0}, {0, 0, 0});
    ASSERT_TRUE(released->isPaused());
    // Releases the first instance. Were the hold applied to the whole sound, the next play3D would
    // pause this one again.
    sound->setPaused(false);
    ChannelInterface* held = sound->play3D(&system, 1.0f, false, false, {0, 0, 0}, {0, 0, 0});
    EXPECT_TRUE(held->isPaused());
    EXPECT_FALSE(released->isPaused());
}

} // namespace
