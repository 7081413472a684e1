// Mixes 64 playing 3D sources through the loopback device for 10 s of audio,
// with the game's per-step work (listener, source positions, the manager's
// update) every 1/60 s, and prints the real-time factor: seconds of audio
// mixed per second of CPU time. Goal: above 200.

#include "engine/config/ConfigValues.h"
#include "engine/sound/ChannelHandle.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundModes.h"
#include "platform/sound/AudioDevice.h"
#include "platform/sound/AudioFileWriter.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSources = 64;
constexpr int kFiles = 4;
constexpr float kAudioSeconds = 10.0f;
constexpr uint32_t kFileRate = 48000;          // Hz, as the demo sounds and the device
constexpr uint32_t kFramesPerStep = 800;       // 1/60 s at 48 kHz
constexpr float kStepSeconds = 1.0f / 60.0f;
constexpr int kRounds = 3;                     // the best round is reported

std::string writeLoop(const std::filesystem::path& folder, int index)
{
    const size_t frames = kFileRate * 2;
    std::vector<float> pcm(frames);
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
    for (int i = 0; i < kFiles; ++i) {
        names.push_back(writeLoop(folder, i));
        if (names.back().empty() ||
            !manager.loadSound(names.back(), soundmode::kDimension3D, soundmode::kPlayLoop, 2.0f, 60.0f, 2)) {
            std::fprintf(stderr, "bench_sound: could not load %s\n", names.back().c_str());
            return 1;
        }
    }
    std::vector<ChannelHandle> channels;
    for (int i = 0; i < kSources; ++i)
        channels.push_back(manager.playSound3D(names[static_cast<size_t>(i % kFiles)], {0, 0, 0}, {0, 0, 0}));
    manager.resumeSounds3D();

    std::vector<float> out(kFramesPerStep * 2);
    const int steps = static_cast<int>(kAudioSeconds / kStepSeconds);
    double best = 0.0;
    for (int round = 0; round < kRounds; ++round) {
        const std::clock_t start = std::clock();
        for (int step = 0; step < steps; ++step) {
            const float t = static_cast<float>(step) * kStepSeconds;
            for (int i = 0; i < kSources; ++i) {
                const float angle = t * 0.5f + static_cast<float>(i) * 0.098f;
                const float radius = 3.0f + static_cast<float>(i % 8) * 6.0f;
                manager.setSoundPosition(names[static_cast<size_t>(i % kFiles)], channels[static_cast<size_t>(i)],
                                         {radius * std::cos(angle), 1.0f, radius * std::sin(angle)}, {0, 0, 0});
            }
            manager.update(kStepSeconds, {std::sin(t), 0, 0}, {0, 0, 1}, {0, 1, 0});
            device->renderLoopback(out.data(), kFramesPerStep);
        }
        const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        if (best == 0.0 || cpu < best)
            best = cpu;
    }
    const double audio = static_cast<double>(steps) * kFramesPerStep / device->sampleRate();
    std::printf("bench_sound: %d 3D sources, %.1f s of audio in %.3f s of CPU (best of %d): real-time factor %.0f (goal > 200)\n",
                device->activeVoiceCount(), audio, best, kRounds, best > 0 ? audio / best : 0.0);
    manager.releaseAll();
    std::filesystem::remove_all(folder);
    return 0;
}
