// Mixes 64 playing 3D sources through the loopback device for 10 s of audio,
// with the game's per-step work (listener, source positions, the manager's
// update) every 1/60 s, and prints the real-time factor: seconds of audio
// mixed per second of CPU time. Goal: above 200. Beside it, the same scene
// driven through OpenAL Soft directly on a loopback device of its own, in
// the same run, and the ratio ours / direct (goal: at least 0.95).

#include "engine/config/ConfigValues.h"
#include "engine/sound/ChannelHandle.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundModes.h"
#include "platform/sound/AudioDevice.h"
#include "platform/sound/AudioFileWriter.h"
#include "platform/sound/SoundBaseline.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Plays one scripted scene in two ways and compares their CPU time. main writes the clips, loads
// them into the SoundManager and starts a channel per source; its step lambda then moves, updates
// and mixes one block. The same clips, distances, position functions and step counts go into a
// RawSoundScene, which platform::rawLoopbackSceneSeconds plays by itself. Failed setup or a failed
// direct run exits with 1, while a missed goal shows only in the printed figures.
constexpr int kSources = 64;
constexpr int kFiles = 4;
constexpr float kAudioSeconds = 10.0f;
constexpr uint32_t kFileRate = 48000;    // Hz, as the demo sounds and the device
// Has to agree with kStepSeconds and the rate: 48000 / 60 = 800.
constexpr uint32_t kFramesPerStep = 800; // 1/60 s at 48 kHz
constexpr float kStepSeconds = 1.0f / 60.0f;
constexpr int kRounds = 7; // the best round is reported

constexpr int kWarmSteps = 60;
constexpr float kMinDistance = 2.0f;
constexpr float kMaxDistance = 60.0f;

// Where source i stands at step n: circles of eight radii, turning slowly.
Vector3 sourcePosition(int i, int step)
{
    const float t = static_cast<float>(step) * kStepSeconds;
    // 64 sources at 0.098 rad apart cover 6.27 rad, just about one full circle.
    const float angle = t * 0.5f + static_cast<float>(i) * 0.098f;
    // Radii run from 3 to 45. With the listener at most 1 from the centre, each source stays
    // between kMinDistance and kMaxDistance.
    const float radius = 3.0f + static_cast<float>(i % 8) * 6.0f;
    return {radius * std::cos(angle), 1.0f, radius * std::sin(angle)};
}

Vector3 listenerPosition(int step) { return {std::sin(static_cast<float>(step) * kStepSeconds), 0, 0}; }

// Leaves the samples in pcm for the direct scene as well as in the file. Returns the path, or an
// empty string on failure, which main checks for.
std::string writeLoop(const std::filesystem::path& folder, int index, std::vector<float>& pcm)
{
    const size_t frames = kFileRate * 2;
    pcm.assign(frames, 0.0f);
    // 180, 270, 360 and 450 Hz all fit a whole number of cycles into the 2 s clip, so the loop
    // joins without a jump.
    const float hz = 180.0f + 90.0f * static_cast<float>(index);
    for (size_t i = 0; i < frames; ++i)
        pcm[i] = 0.4f * std::sin(6.2831853f * hz * static_cast<float>(i) / kFileRate);
    const std::string path = (folder / ("bench" + std::to_string(index) + ".wav")).string();
    std::string error;
    if (!platform::writeAudioFile(path, platform::AudioFileFormat::Wav16, kFileRate, 1, pcm.data(), frames, &error)) {
        std::fprintf(stderr, "bench_sound: %s\n", error.c_str());
        return {};
    }
    return path;
}

} // namespace

int main()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "nimbrels-bench-sound";
    std::filesystem::create_directories(folder);
    ConfigValues& config = ConfigValues::getInstance();
    config.setValue("system", "volume", std::make_unique<Value>(10));
    config.setValue("system", "volumeEffects", std::make_unique<Value>(10));

    SoundManager manager(platform::AudioOutput::Loopback);
    platform::AudioDevice* device = manager.getDevice();
    if (!device || device->output() != platform::AudioOutput::Loopback) {
        std::fprintf(stderr, "bench_sound: no loopback device\n");
        return 1;
    }
    std::vector<std::string> names;
    platform::RawSoundScene direct;
    for (int i = 0; i < kFiles; ++i) {
        // The clip is added first because writeLoop fills it in place; clip i and name i stay the
        // same sound.
        direct.clips.emplace_back();
        names.push_back(writeLoop(folder, i, direct.clips.back()));
        if (names.back().empty() || !manager.loadSound(names.back(), soundmode::kDimension3D, soundmode::kPlayLoop,
                                                       kMinDistance, kMaxDistance, 2)) {
            std::fprintf(stderr, "bench_sound: could not load %s\n", names.back().c_str());
            return 1;
        }
    }
    std::vector<ChannelHandle> channels;
    // Source i plays file i % 4, 16 sources to a file. step has to use the same pairing, since it
    // passes name and channel together.
    for (int i = 0; i < kSources; ++i)
        channels.push_back(manager.playSound3D(names[static_cast<size_t>(i % kFiles)], {0, 0, 0}, {0, 0, 0}));
    manager.resumeSounds3D();

    std::vector<float> out(kFramesPerStep * 2);
    // The cast drops any fraction of a step, so the audio length below is worked out from steps
    // rather than from kAudioSeconds.
    const int steps = static_cast<int>(kAudioSeconds / kStepSeconds);
    auto step = [&](int n) {
        for (int i = 0; i < kSources; ++i)
            manager.setSoundPosition(names[static_cast<size_t>(i % kFiles)], channels[static_cast<size_t>(i)],
                                     sourcePosition(i, n), {0, 0, 0});
        manager.update(kStepSeconds, listenerPosition(n), {0, 0, 1}, {0, 1, 0});
        // Mixed last, so that the block is rendered after this step's positions and listener are
        // set.
        device->renderLoopback(out.data(), kFramesPerStep);
    };
    // Each timed round starts again at step 0, so the rounds all repeat the same movements.
    for (int n = 0; n < kWarmSteps; ++n)
        step(n);

    direct.clipRate = kFileRate;
    direct.sources = kSources;
    direct.minDistance = kMinDistance;
    direct.maxDistance = kMaxDistance;
    direct.steps = steps;
    direct.framesPerStep = kFramesPerStep;
    direct.sourcePosition = sourcePosition;
    direct.listenerPosition = listenerPosition;

    // Alternating rounds, the best of each: the machine is shared.
    double best = 0.0;
    double bestDirect = 0.0;
    for (int round = 0; round < kRounds; ++round) {
        // std::clock counts the CPU time of the whole process, so work on other threads is
        // included and time spent waiting is not.
        const std::clock_t start = std::clock();
        for (int n = 0; n < steps; ++n)
            step(n);
        const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        // 0.0 means no round has been kept yet.
        if (best == 0.0 || cpu < best)
            best = cpu;
        std::string error;
        const double raw = platform::rawLoopbackSceneSeconds(direct, kWarmSteps, &error);
        // A negative time signals failure, with the reason in error.
        if (raw < 0) {
            std::fprintf(stderr, "bench_sound: direct OpenAL Soft: %s\n", error.c_str());
            return 1;
        }
        if (bestDirect == 0.0 || raw < bestDirect)
            bestDirect = raw;
    }
    const double audio = static_cast<double>(steps) * kFramesPerStep / device->sampleRate();
    const double ours = best > 0 ? audio / best : 0.0;
    const double bare = bestDirect > 0 ? audio / bestDirect : 0.0;
    std::printf("bench_sound: %d 3D sources, %.1f s of audio in %.3f s of CPU (best of %d): real-time factor %.0f "
                "(goal > 200)\n",
                device->activeVoiceCount(), audio, best, kRounds, ours);
    // This divides speeds, not times: 0.05 s for ours against 0.04 s direct gives 0.8, and above 1
    // ours used less CPU.
    std::printf("bench_sound: the same scene through OpenAL Soft directly: real-time factor %.0f; ours / direct %.3f "
                "(goal >= 0.95)\n",
                bare, bare > 0 ? ours / bare : 0.0);
    manager.releaseAll();
    std::filesystem::remove_all(folder);
    return 0;
}
