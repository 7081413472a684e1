/*
 * Takes a sound list through the whole load path: XMLImporterSounds parses it and queues one task
 * per entry, the tasks register their sounds in a SoundManager, and the tests query that manager
 * by path. One test loads the demo game's list and measures how loud the named files are; the
 * other builds a small game folder with one file missing. Paths are relative, so the working
 * directory must be the game folder during loading and lookup. That directory and the
 * configuration store are shared by the whole process, so both are put back after each test.
 */
#include "SoundTestSupport.h"

#include "engine/config/ConfigValues.h"
#include "engine/loading/LoaderCounter.h"
#include "engine/loading/TaskQueue.h"
#include "engine/sound/SoundInterface.h"
#include "engine/sound/SoundManager.h"
#include "resources/XMLImporterSounds.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/sound/AudioDecoder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Reads a sound list from a game folder (the working directory while the
// test runs) and runs its load tasks as the loader thread would.
class SoundListTest : public ::testing::Test {
protected:
    // The volumes are stored before readList builds the manager. They are in tenths, so 10 means
    // full volume.
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        ConfigValues& config = ConfigValues::getInstance();
        config.clear();
        config.setValue("system", "volume", std::make_unique<Value>(10));
        config.setValue("system", "volumeEffects", std::make_unique<Value>(10));
    }

    // The manager goes first, while the game folder is still the working directory and the
    // configuration is still filled.
    void TearDown() override
    {
        manager.reset();
        std::filesystem::current_path(previous);
        ConfigValues::getInstance().clear();
    }

    // Returns the number of tasks run, which counts entries and not loaded sounds: an entry whose
    // file is missing still has a task. The directory is changed before the manager and the
    // importer are made, because the list's own path is relative too.
    int readList(const std::filesystem::path& gameFolder)
    {
        std::filesystem::current_path(gameFolder);
        manager = std::make_unique<SoundManager>(platform::AudioOutput::Loopback);
        XMLImporterSounds reader(&owner, manager.get(), &pending);
        EXPECT_TRUE(reader.parseFile(SoundManager::kSoundList));
        int ran = 0;
        // Runs on the test's own thread until pop gives null. Each task is finished after its run,
        // and the owner is asked whether it is loaded only once the queue is empty.
        while (auto task = pending.pop()) {
            task->run();
            EXPECT_FALSE(task->hasFailed()); // a sound task never fails
            task->finish();
            ++ran;
        }
        EXPECT_EQ(ran, reader.getQueuedCount());
        EXPECT_TRUE(owner.isLoaded());
        return ran;
    }

    std::filesystem::path previous;
    LoaderCounter owner;
    TaskQueue pending;
    std::unique_ptr<SoundManager> manager;
};

TEST_F(SoundListTest, EveryDemoSoundLoadsAndIsAudible)
{
    const int listed = readList(NIMBRELS_GAME_DIR);
    EXPECT_GT(listed, 40);
    // A sound that fails to load is not registered, so equal counts mean that every listed file
    // loaded.
    EXPECT_EQ(manager->getSoundCount(), static_cast<size_t>(listed));

    // The sounds the game code plays by name.
    const char* played[] = {"nivelBaseTorre.ogg", "ambientPlaneo.ogg", "ambientViento.ogg", "ambientTorre.ogg",
                            "Ascension.ogg",      "menuSelection.wav", "menuOk.wav",        "emblema.wav",
                            "wisp.wav",           "salto4.wav",        "PasoHierba7.wav",   "PasoRoca7.wav",
                            "pasoGolem3.wav",     "canonAim3.wav",     "impactoTorre2.wav", "disparoCanon.wav",
                            "canonSalir.wav",     "canonListo.wav",    "resorte.wav",       "openWings.wav",
                            "closeWings.wav",     "airShock.wav",      "frenoHierba.wav",   "derrapeHierba.wav",
                            "derrapeRoca.wav",    "ruinsImpact.wav",   "grassImpact.wav"};
    for (const char* file : played) {
        const std::string name = std::string(SoundManager::kSoundFolder) + file;
        SoundInterface* sound = manager->findSound(name);
        ASSERT_NE(sound, nullptr) << name;

        std::string error;
        // Decodes the file again, apart from the manager, since being registered does not prove
        // that a sound can be heard.
        auto decoder = platform::AudioDecoder::open(name, &error);
        ASSERT_TRUE(decoder) << error;
        std::vector<float> pcm(decoder->frameCount());
        const size_t got = decoder->read(pcm.data(), pcm.size(), 1);
        double sum = 0.0;
        for (size_t i = 0; i < got; ++i)
            sum += static_cast<double>(pcm[i]) * pcm[i];
        // Root mean square of the samples: a sine of amplitude 0.5 gives about 0.35. If nothing
        // decodes, the divisor becomes 1 instead of 0, the result is 0 and the check fails as it
        // should.
        EXPECT_GT(std::sqrt(sum / static_cast<double>(std::max<size_t>(got, 1))), 0.02) << name << " is silent";
    }
    SoundInterface* music = manager->findSound(".\\data\\sounds\\nivelBaseTorre.ogg");
    EXPECT_TRUE(music->isMusic());
    EXPECT_TRUE(music->isLooping());
}

TEST_F(SoundListTest, MissingFileIsTracedAndTheOthersStillPlay)
{
    const std::filesystem::path game = soundtest::scratchFolder() + "/list-game";
    std::filesystem::create_directories(game / "data" / "sounds");
    const std::string tone = soundtest::writeTone("list-tone.wav", 0.5f, 0.5f, 1);
    // The scratch folder may still hold the file from an earlier run, and copy_file reports an
    // error for an existing target unless told to overwrite.
    std::filesystem::copy_file(tone, game / "data" / "sounds" / "here.wav",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(tone, game / "data" / "sounds" / "here3d.wav",
                               std::filesystem::copy_options::overwrite_existing);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before readList opens it. The missing file is listed first, so the two after it show that
    // loading goes on.
    std::ofstream(game / "data" / "sounds" / "sounds.xml")
        << "<sounds name=\"test\">\n"
           "  <sound name=\"missing.wav\" playType=\"unique\" type=\"2D\" soundType=\"0\" />\n"
           "  <sound name=\"here.wav\" playType=\"unique\" type=\"2D\" soundType=\"0\" />\n"
           "  <sound name=\"here3d.wav\" playType=\"loop\" type=\"3D\" minDistance=\"4\" maxDistance=\"9\" "
           "soundType=\"2\" />\n"
           "</sounds>\n";
    // Has to exist before readList, as the lines it looks for are written while the tasks run.
    platform::LogCapture log;
    EXPECT_EQ(readList(game), 3);
    EXPECT_TRUE(log.contains("Sound not loaded .\\data\\sounds\\missing.wav"));
    EXPECT_TRUE(log.contains("FMOD error! "));
    EXPECT_EQ(manager->getSoundCount(), 2u);
    EXPECT_EQ(manager->findSound(".\\data\\sounds\\missing.wav"), nullptr);

    // Playing the unregistered name adds nothing, so the single one-shot counted below is
    // here.wav.
    manager->playStream(".\\data\\sounds\\missing.wav");
    manager->playStream(".\\data\\sounds\\here.wav");
    EXPECT_TRUE(manager->isEffectPlaying(".\\data\\sounds\\here.wav"));
    EXPECT_EQ(manager->getOneShotList().size(), 1u);

    SoundInterface* positional = manager->findSound(".\\data\\sounds\\here3d.wav");
    ASSERT_NE(positional, nullptr);
    EXPECT_TRUE(positional->is3D());
    EXPECT_TRUE(positional->isLooping());
    float maxDistance = 0, minDistance = 0;
    // The maximum comes first in the argument list. The two limits differ, 9 and 4, so a swap
    // would be noticed.
    positional->getMinMaxDistance(maxDistance, minDistance);
    EXPECT_FLOAT_EQ(minDistance, 4.0f);
    EXPECT_FLOAT_EQ(maxDistance, 9.0f);
}

} // namespace
