#pragma once

// Helpers of the sound tests: tone files written through the platform's
// writer into a scratch folder, and loopback mixing with level measurement.

#include "platform/sound/AudioDevice.h"
#include "platform/sound/AudioFileWriter.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace soundtest {

constexpr uint32_t kRate = 48000;
constexpr float kTwoPi = 6.28318530718f;

inline std::string scratchFolder()
{
    const std::string folder = std::string(NIMBRELS_BINARY_DIR) + "/test-scratch/sound";
    std::filesystem::create_directories(folder);
    return folder;
}

// A sine tone; stereo files carry the same tone on both channels.
inline std::string writeTone(const std::string& name, float seconds, float amplitude, int channels,
                             platform::AudioFileFormat format = platform::AudioFileFormat::Wav16, float hz = 440.0f)
{
    const std::string path = scratchFolder() + "/" + name;
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> pcm(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        const float v = amplitude * std::sin(kTwoPi * hz * static_cast<float>(i) / kRate);
        for (int c = 0; c < channels; ++c)
            pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = v;
    }
    std::string error;
    if (!platform::writeAudioFile(path, format, kRate, channels, pcm.data(), frames, &error))
        return {};
    return path;
}

struct Level {
    float left = 0.0f;  // RMS
    float right = 0.0f; // RMS
    float mono() const { return std::sqrt(0.5f * (left * left + right * right)); }
};

// Mixes `frames` frames on a loopback device and measures them.
inline Level render(platform::AudioDevice& device, uint32_t frames, std::vector<float>* keep = nullptr)
{
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    device.renderLoopback(out.data(), frames);
    double l = 0.0;
    double r = 0.0;
    for (uint32_t i = 0; i < frames; ++i) {
        l += static_cast<double>(out[2 * i]) * out[2 * i];
        r += static_cast<double>(out[2 * i + 1]) * out[2 * i + 1];
    }
    if (keep)
        keep->insert(keep->end(), out.begin(), out.end());
    Level level;
    level.left = static_cast<float>(std::sqrt(l / frames));
    level.right = static_cast<float>(std::sqrt(r / frames));
    return level;
}

} // namespace soundtest
