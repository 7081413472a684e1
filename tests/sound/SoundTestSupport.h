#pragma once

// Helpers of the sound tests: tone files written through the platform's
// writer into a scratch folder, and loopback mixing with level measurement.

#include "platform/sound/AudioDevice.h"
#include "platform/sound/AudioFileWriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace soundtest {

constexpr uint32_t kRate = 48000;
constexpr float kTwoPi = 6.28318530718f;

inline std::string scratchFolder()
{
    const std::string folder = std::string(NIMBRELS_BINARY_DIR) + "/test-scratch/sound";
    std::filesystem::create_directories(folder);
    return folder;
}

// Tests of other processes may write the same file at the same time: each
// writes its own copy and moves it into place whole, so a reader never sees
// one half written.
inline bool writeWhole(const std::string& path, platform::AudioFileFormat format, int channels,
                       const std::vector<float>& pcm, size_t frames)
{
    const std::string part = path + "." + std::to_string(::getpid()) + ".part";
    if (!platform::writeAudioFile(part, format, kRate, channels, pcm.data(), frames))
        return false;
    std::error_code moved;
    std::filesystem::rename(part, path, moved);
    return !moved;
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
    return writeWhole(path, format, channels, pcm, frames) ? path : std::string();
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

// Damaged files: bytes in and out, a noisy Ogg file, and an Ogg file whose
// last page claims another length.
inline std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Two seconds of a tone under noise, which Vorbis can not squeeze into its
// first pages: half of the file then holds about half of the sound.
inline std::string noisyOgg(const std::string& name)
{
    const size_t frames = 2 * kRate;
    std::vector<float> pcm(frames);
    uint32_t seed = 1;
    for (size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        pcm[i] = 0.4f * std::sin(0.05f * static_cast<float>(i)) +
                 0.3f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
    }
    const std::string path = scratchFolder() + "/" + name;
    return writeWhole(path, platform::AudioFileFormat::OggVorbis, 1, pcm, frames) ? path : std::string();
}

// The Ogg page checksum (polynomial 0x04C11DB7, not reflected, no final xor).
inline uint32_t oggCrc(const uint8_t* bytes, size_t count)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < count; ++i) {
        crc ^= static_cast<uint32_t>(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Sets the granule position (the frame count a reader takes the length from)
// of the last page, with a valid checksum: a header that lies.
inline void setLastGranule(std::vector<uint8_t>& ogg, uint64_t granule)
{
    size_t page = 0;
    for (size_t at = 0; at + 4 <= ogg.size(); ++at)
        if (std::memcmp(&ogg[at], "OggS", 4) == 0)
            page = at;
    std::memcpy(&ogg[page + 6], &granule, 8);
    const size_t segments = ogg[page + 26];
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i)
        length += ogg[page + 27 + i];
    std::memset(&ogg[page + 22], 0, 4);
    const uint32_t crc = oggCrc(&ogg[page], length);
    std::memcpy(&ogg[page + 22], &crc, 4);
}

} // namespace soundtest
