/*
 * Plays generated sounds through the audio device and checks what comes out. The loopback tests
 * render blocks of frames by hand and compare the measured level with the one worked out from the
 * tone's amplitude, so the result does not hang on real time. The null output serves for load
 * errors, frame counts and playback driven by a fake clock. A typical test writes a file, loads it
 * as a clip, plays it to get a voice handle and then renders, calling update() where a stream
 * needs refilling or a finished voice must be retired.
 */
#include "SoundTestSupport.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using soundtest::render;
using soundtest::writeTone;

// A tone of amplitude 0.5 should therefore measure about 0.354, and about 0.177 at half volume.
constexpr float kSineRms = 0.70710678f; // RMS of a unit sine
constexpr uint32_t kBlock = 4800;       // 100 ms at 48 kHz

class LoopbackTest : public ::testing::Test {
protected:
    // These assertions are fatal, so a test body does not run on a device that failed to open or
    // that chose another output.
    void SetUp() override
    {
        ASSERT_TRUE(device.open(platform::AudioOutput::Loopback)) << device.lastError();
        ASSERT_EQ(device.output(), platform::AudioOutput::Loopback);
    }

    platform::AudioDevice device;
};

TEST_F(LoopbackTest, PlayedSampleComesOutAtItsGain)
{
    const std::string path = writeTone("gain.wav", 1.0f, 0.5f, 2);
    ASSERT_FALSE(path.empty());
    auto clip = device.createSample(path, false);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frameCount(), soundtest::kRate);

    EXPECT_LT(render(device, kBlock).mono(), 1e-6f); // nothing plays yet
    const platform::VoiceHandle voice = device.play(*clip, false);
    ASSERT_FALSE(voice.isNone());
    EXPECT_TRUE(device.isPlaying(voice));
    // A short block is thrown away before the measurement, here and after later changes, so that
    // the start or the change itself does not count in the level.
    render(device, 256);
    const soundtest::Level full = render(device, kBlock);
    EXPECT_NEAR(full.left, 0.5f * kSineRms, 0.01f);
    EXPECT_NEAR(full.right, 0.5f * kSineRms, 0.01f);

    ASSERT_TRUE(device.setVolume(voice, 0.5f));
    EXPECT_FLOAT_EQ(device.getVolume(voice), 0.5f);
    render(device, 256);
    EXPECT_NEAR(render(device, kBlock).left, 0.25f * kSineRms, 0.01f);
}

TEST_F(LoopbackTest, LinearRollOffBetweenMinimumAndMaximumDistance)
{
    const std::string path = writeTone("rolloff.wav", 2.0f, 0.5f, 1);
    auto clip = device.createSample(path, true);
    ASSERT_TRUE(clip);
    // Looping keeps the tone from running out while the distances are tried.
    clip->setLooping(true);
    clip->setMinMaxDistance(2.0f, 10.0f);
    ASSERT_TRUE(device.setListener({0, 0, 0}, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}));
    const platform::VoiceHandle voice = device.play(*clip, false);

    // Straight ahead, so only the distance changes the level.
    auto levelAt = [&](float distance) {
        device.set3DAttributes(voice, {0, 0, -distance}, {0, 0, 0});
        render(device, 1024);
        return render(device, kBlock).mono();
    };
    // Each later level is divided by this one, which cancels any gain that does not depend on
    // distance. The assertion after it keeps the divisor well away from zero.
    const float reference = levelAt(2.0f);
    ASSERT_GT(reference, 0.05f);
    struct Case {
        const char* name;
        float distance;
        float gain;
    };
    // The gain falls in a straight line from 1 at distance 2 to 0 at 10: at 6 it is (10 - 6) / 8 =
    // 0.5 and at 8 it is 0.25. Outside that range it stays at the nearer end's value.
    const Case cases[] = {
        {"inside minimum", 1.0f, 1.0f},  {"at minimum", 2.0f, 1.0f},  {"halfway", 6.0f, 0.5f},
        {"three quarters", 8.0f, 0.25f}, {"at maximum", 10.0f, 0.0f}, {"beyond maximum", 14.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(levelAt(c.distance) / reference, c.gain, 0.02f) << c.name;
}

TEST_F(LoopbackTest, SourceOnTheListenersRightIsLouderOnTheRight)
{
    auto clip = device.createSample(writeTone("pan.wav", 1.0f, 0.5f, 1), true);
    ASSERT_TRUE(clip);
    clip->setMinMaxDistance(1.0f, 100.0f);
    // The girl faces +Z with +Y up in the game's right-handed world: her right is -X.
    device.setListener({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    const platform::VoiceHandle voice = device.play(*clip, false);
    device.set3DAttributes(voice, {-5, 0, 0}, {0, 0, 0});
    render(device, 1024);
    const soundtest::Level level = render(device, kBlock);
    EXPECT_GT(level.right, 2.0f * level.left);

    // The mirrored position must swap the channels, which rules out a fixed lean to one side.
    device.set3DAttributes(voice, {5, 0, 0}, {0, 0, 0});
    render(device, 1024);
    const soundtest::Level other = render(device, kBlock);
    EXPECT_GT(other.left, 2.0f * other.right);
}

TEST_F(LoopbackTest, PauseSilencesAndResumeContinues)
{
    auto clip = device.createSample(writeTone("pause.wav", 1.0f, 0.5f, 2), false);
    ASSERT_TRUE(clip);
    // Started paused: the voice exists and counts as playing but gives no sound until it is
    // released.
    const platform::VoiceHandle voice = device.play(*clip, true);
    EXPECT_TRUE(device.isPlaying(voice));
    EXPECT_TRUE(device.isPaused(voice));
    EXPECT_LT(render(device, kBlock).mono(), 1e-6f);

    device.setPaused(voice, false);
    EXPECT_GT(render(device, kBlock).mono(), 0.3f);
    device.setPaused(voice, true);
    render(device, 256);
    EXPECT_LT(render(device, kBlock).mono(), 1e-6f);
    // This call retires voices that have ended, and must not take a paused one for ended.
    device.update();
    EXPECT_TRUE(device.isPlaying(voice)); // paused still counts as playing
    device.setPaused(voice, false);
    render(device, 256);
    EXPECT_GT(render(device, kBlock).mono(), 0.3f);
}

TEST_F(LoopbackTest, StreamPlaysPastItsFirstBuffersWithoutAGap)
{
    const float seconds = 1.5f;
    const std::string path = writeTone("stream.ogg", seconds, 0.5f, 2, platform::AudioFileFormat::OggVorbis);
    ASSERT_FALSE(path.empty());
    auto clip = device.createStream(path, false);
    ASSERT_TRUE(clip);
    ASSERT_TRUE(clip->isStream());
    const platform::VoiceHandle voice = device.play(*clip, false);
    ASSERT_FALSE(voice.isNone());

    // Mix in step-sized blocks (~16 ms) with the per-step refill between them.
    constexpr uint32_t kStep = 800;
    // 1.5 s in blocks of 800 frames at 48 kHz is 90 steps. The loop below leaves out the last,
    // where the tone may end.
    const int steps = static_cast<int>(seconds * soundtest::kRate / kStep);
    int quietSteps = 0;
    for (int i = 0; i < steps - 1; ++i) {
        // The steady tone measures about 0.354, so a level under 0.2 means that roughly two thirds
        // of the block or more was silent.
        if (render(device, kStep).mono() < 0.2f)
            ++quietSteps;
        device.update();
    }
    EXPECT_EQ(quietSteps, 0);
    // A third of a second more carries the stream past its end; update() then retires the voice,
    // so its handle becomes invalid and not merely silent.
    for (int i = 0; i < 20; ++i) {
        render(device, kStep);
        device.update();
    }
    EXPECT_FALSE(device.isPlaying(voice));
    EXPECT_FALSE(device.isValid(voice));
}

TEST_F(LoopbackTest, LoopingSampleWrapsWithoutAGap)
{
    // 0.05 s is 2400 frames and the 20 blocks of 480 make 9600, so the loop point passes about
    // four times.
    auto clip = device.createSample(writeTone("loop.wav", 0.05f, 0.5f, 2), false);
    ASSERT_TRUE(clip);
    clip->setLooping(true);
    const platform::VoiceHandle voice = device.play(*clip, false);
    render(device, 256);
    for (int i = 0; i < 20; ++i)
        EXPECT_GT(render(device, 480).mono(), 0.3f) << "block " << i;
    EXPECT_TRUE(device.isPlaying(voice));
}

TEST_F(LoopbackTest, StoppedVoiceHandleIsInertAndNotReused)
{
    auto clip = device.createSample(writeTone("stop.wav", 1.0f, 0.5f, 2), false);
    ASSERT_TRUE(clip);
    const platform::VoiceHandle first = device.play(*clip, false);
    // From here the handle is dead: calls through it report failure, and its volume reads as -1.
    ASSERT_TRUE(device.stop(first));
    EXPECT_FALSE(device.isPlaying(first));
    EXPECT_FALSE(device.setVolume(first, 1.0f));
    EXPECT_FALSE(device.setPaused(first, true));
    EXPECT_FLOAT_EQ(device.getVolume(first), -1.0f);

    const platform::VoiceHandle second = device.play(*clip, false);
    // Handles must stay distinct, or a caller holding an old one could stop a sound that is not
    // its own.
    EXPECT_NE(first, second);
    EXPECT_FALSE(device.stop(first)); // the old handle does not stop the new voice
    EXPECT_TRUE(device.isPlaying(second));
}

TEST_F(LoopbackTest, AllVoicesBusyStealsTheOldestNonLoopingOne)
{
    auto once = device.createSample(writeTone("once.wav", 1.0f, 0.1f, 2), false);
    auto loop = device.createSample(writeTone("loopvoice.wav", 1.0f, 0.1f, 2), false);
    ASSERT_TRUE(once && loop);
    loop->setLooping(true);
    // Played first on purpose: this voice is the oldest of all, so sparing it shows that looping
    // counts before age.
    const platform::VoiceHandle looping = device.play(*loop, false);
    const platform::VoiceHandle oldest = device.play(*once, false);
    // Starts at 2 because two voices already play; after the loop every voice is taken.
    for (int i = 2; i < platform::AudioDevice::kVoiceCount; ++i)
        ASSERT_FALSE(device.play(*once, false).isNone());
    const platform::VoiceHandle extra = device.play(*once, false);
    ASSERT_FALSE(extra.isNone());
    EXPECT_FALSE(device.isValid(oldest));
    EXPECT_TRUE(device.isPlaying(looping));
    EXPECT_EQ(device.activeVoiceCount(), platform::AudioDevice::kVoiceCount);
}

TEST_F(LoopbackTest, ReleasedClipEndsItsVoices)
{
    auto clip = device.createSample(writeTone("release.wav", 1.0f, 0.5f, 2), false);
    const platform::VoiceHandle voice = device.play(*clip, false);
    // Dropping the clip has to end its voice at once, with no update() in between.
    clip.reset();
    EXPECT_FALSE(device.isValid(voice));
    EXPECT_LT(render(device, kBlock).mono(), 1e-6f);
}

// A cut or lying sound file is decoded as far as it goes: the clip keeps
// what decodes and says what was wrong with the file.
TEST_F(LoopbackTest, CutAndLyingFilesDecodeAsFarAsTheyGo)
{
    const std::string whole = soundtest::noisyOgg("whole.ogg");
    const std::vector<uint8_t> bytes = soundtest::readBytes(whole);
    std::vector<uint8_t> half(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    std::vector<uint8_t> lying = bytes;
    // 2 to the power 40 is the 1099511627776 quoted in the expected note, while the audio itself
    // still decodes to 96000 frames.
    soundtest::setLastGranule(lying, uint64_t(1) << 40);
    const std::string wav = writeTone("whole.wav", 1.0f, 0.5f, 1);
    std::vector<uint8_t> wavBytes = soundtest::readBytes(wav);
    // Half of the file still holds the whole header, so slightly less than half of the frames
    // remain; the case below allows up to 100 fewer.
    std::vector<uint8_t> halfWav(wavBytes.begin(), wavBytes.begin() + static_cast<std::ptrdiff_t>(wavBytes.size() / 2));
    std::vector<uint8_t> lyingWav = wavBytes;
    const uint32_t claimed = 0x7FFFFFF0u;
    std::memcpy(&lyingWav[40], &claimed, 4); // the data chunk's size

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        uint64_t minFrames, maxFrames;
        const char* note; // in decodeNote(), nullptr: none
    };
    const Case cases[] = {
        {"cut Ogg", half, 1, 2 * soundtest::kRate - 1, "its header says 9223372036854775807 frames but "},
        {"Ogg with a lying last granule", lying, 2 * soundtest::kRate, 2 * soundtest::kRate,
         "its header says 1099511627776 frames but 96000 decode"},
        {"cut WAV", halfWav, soundtest::kRate / 2 - 100, soundtest::kRate / 2, nullptr},
        {"WAV claiming more data than it holds", lyingWav, soundtest::kRate, soundtest::kRate, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a file name of its own. The extension is the same for Ogg and WAV, so the
        // format has to be told from the content.
        const std::string path = soundtest::scratchFolder() + "/damaged" + std::to_string(n++) + ".snd";
        soundtest::writeBytes(path, c.file);
        std::string error;
        auto clip = device.createSample(path, false, &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_GE(clip->frameCount(), c.minFrames);
        EXPECT_LE(clip->frameCount(), c.maxFrames);
        if (c.note) {
            EXPECT_NE(clip->decodeNote().find(path + ": " + c.note), std::string::npos) << clip->decodeNote();
        } else {
            EXPECT_EQ(clip->decodeNote(), "");
        }
        // What decoded plays.
        const platform::VoiceHandle voice = device.play(*clip, false);
        render(device, 256);
        EXPECT_GT(render(device, kBlock / 4).mono(), 0.05f);
        device.stop(voice);

        // The null output counts the frames of a header it can not believe.
        platform::AudioDevice silent;
        ASSERT_TRUE(silent.open(platform::AudioOutput::Null));
        auto counted = silent.createSample(path, false);
        ASSERT_TRUE(counted);
        // The bound reaches up to the lying header's 2 to the power 40, as that count may be taken
        // without decoding. For the cut Ogg the count must match what the loopback device decoded.
        EXPECT_LE(counted->frameCount(), std::max<uint64_t>(c.maxFrames, uint64_t(1) << 40));
        if (std::string(c.name) == "cut Ogg") {
            EXPECT_EQ(counted->frameCount(), clip->frameCount());
        }
    }
}

TEST(AudioDevice, MissingOrBrokenFileGivesNoClipAndAReason)
{
    platform::AudioDevice device;
    ASSERT_TRUE(device.open(platform::AudioOutput::Null));
    std::string error;
    EXPECT_EQ(device.createSample(soundtest::scratchFolder() + "/absent.wav", false, &error), nullptr);
    EXPECT_FALSE(error.empty());
    const std::string junk = soundtest::scratchFolder() + "/junk.wav";
    {
        // This file exists but holds no sound, so it fails for another reason than the absent one
        // above.
        std::FILE* f = std::fopen(junk.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a sound file at all", f);
        std::fclose(f);
    }
    // Cleared so that the second message cannot be one left over from the first.
    error.clear();
    EXPECT_EQ(device.createStream(junk, false, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(AudioDevice, NullOutputAdvancesPlaybackOnTheClock)
{
    platform::FakeClock clock(5000);
    // Installed before the device opens, so that the device runs on the fake clock from its start.
    platform::ScopedClock scoped(clock);
    platform::AudioDevice device;
    ASSERT_TRUE(device.open(platform::AudioOutput::Null));
    auto clip = device.createSample(writeTone("null.wav", 0.5f, 0.5f, 1), false);
    ASSERT_TRUE(clip);
    const platform::VoiceHandle voice = device.play(*clip, false);
    // The sound lasts 500 ms. These 300 and the 150 after the pause make 450, still playing;
    // another 100 make 550 and end it. Counting the paused 1000 would have ended it much earlier.
    clock.advance(300);
    device.setPaused(voice, true);
    clock.advance(1000); // paused time does not count
    device.update();
    EXPECT_TRUE(device.isPlaying(voice));
    device.setPaused(voice, false);
    clock.advance(150);
    EXPECT_TRUE(device.isPlaying(voice));
    clock.advance(100);
    device.update();
    EXPECT_FALSE(device.isPlaying(voice));
}

} // namespace
