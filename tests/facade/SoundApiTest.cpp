// The sound methods of the facade: slashes turned for playSound, playStream
// and fadeSound only; argument counts checked before anything plays.
#include "FacadeFixture.h"

#include "engine/config/ConfigValues.h"
#include "engine/config/Value.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundModes.h"
#include "platform/core/Log.h"
#include "platform/sound/AudioFileWriter.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using SoundApiTest = FacadeTest;

constexpr uint32_t kRate = 22050;

// A short silent file registered under its backslash name; returns the
// forward-slash path a script would write.
std::string registerSound(const std::string& file)
{
    std::string folder = std::string(NIMBRELS_BINARY_DIR) + "/facade_fixtures/sounds";
    std::filesystem::create_directories(folder);
    std::string path = folder + "/" + file;
    std::vector<float> pcm(static_cast<size_t>(kRate) * 2, 0.0f);
    EXPECT_TRUE(platform::writeAudioFile(path, platform::AudioFileFormat::Wav16, kRate, 2, pcm.data(), kRate));
    std::string key = path;
    std::replace(key.begin(), key.end(), '/', '\\');
    SoundManager::getInstance().loadSound(key, soundmode::kDimension2D, soundmode::kPlayUnique, 1.0f, 100.0f, 0);
    return path;
}

TEST_F(SoundApiTest, SlashesTurnForPlayStreamOnly)
{
    // The sound manager reads its volumes once, when first used.
    ConfigValues& config = ConfigValues::getInstance();
    config.setValue("system", "volume", std::make_unique<Value>(7));
    config.setValue("system", "volumeEffects", std::make_unique<Value>(10));
    std::string path = registerSound("script_stream.wav");
    std::string key = path;
    std::replace(key.begin(), key.end(), '/', '\\');
    SoundManager& sound = SoundManager::getInstance();
    ASSERT_NE(sound.findSound(key), nullptr);

    platform::LogCapture log;
    run("lm:playStream('" + path + "', true)"); // one argument too many: nothing plays
    EXPECT_TRUE(log.contains("Error number of arguments (given 2 -> expected 1)"));
    EXPECT_FALSE(sound.isEffectPlaying(key));
    run("lm:playSound('a', true, false, 1)");
    EXPECT_TRUE(log.contains("Error number of arguments (given 4 -> expected 3)"));

    run("lm:playStream('" + path + "')");
    EXPECT_TRUE(sound.isEffectPlaying(key));
    run("lm:pauseSound('" + path +
        "', true)\n" // forward slashes: no such sound, nothing happens
        "lm:fadeSound('" +
        path +
        "', 0.5, 999.9)\n"
        "lm:setNextSong('none', 'neither', 1, 100)\n"
        "lm:activateSound3D()");
    sound.stopSound(key);
}

} // namespace
