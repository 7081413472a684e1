#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class AudioFileFormat { Wav16, OggVorbis };

// Writes interleaved float samples (-1..1) as a 16-bit PCM WAV or an Ogg
// Vorbis file through libsndfile. For the asset generators and tests; any
// thread. Returns false with `error` set (libsndfile's text) on failure.
bool writeAudioFile(std::string_view path, AudioFileFormat format, uint32_t sampleRate, int channels,
                    const float* samples, size_t frames, std::string* error = nullptr);

} // namespace platform
