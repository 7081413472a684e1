/*
 * Encodes a block of interleaved floats into a sound file in a single pass of open, configure,
 * write and close, where a failure at any of open, write or close makes the result false.
 */
#include "platform/sound/AudioFileWriter.h"

#include "platform/core/FileSystem.h"

#include <sndfile.h>

namespace platform {

namespace {
constexpr double kVorbisQuality = 0.4; // 0 (small) .. 1 (best)
}

bool writeAudioFile(std::string_view path, AudioFileFormat format, uint32_t sampleRate, int channels,
                    const float* samples, size_t frames, std::string* error)
{
    const std::string native = nativePath(path);
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = channels;
    info.format =
        format == AudioFileFormat::Wav16 ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    SNDFILE* file = sf_open(native.c_str(), SFM_WRITE, &info);
    if (!file) {
        // A failed open yields no handle to ask, so the text comes from libsndfile's global error
        // state.
        if (error)
            *error = std::string(sf_strerror(nullptr)) + " (" + native + ")";
        return false;
    }
    // Encoder settings have to be in place before the first samples are written.
    if (format == AudioFileFormat::OggVorbis) {
        double quality = kVorbisQuality;
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    } else {
        // Samples past full scale are clipped rather than wrapped.
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
    // Counts are in frames, not floats: 480 stereo frames consume 960 values.
    const sf_count_t written = sf_writef_float(file, samples, static_cast<sf_count_t>(frames));
    const bool ok = written == static_cast<sf_count_t>(frames);
    if (!ok && error)
        *error = sf_strerror(file);
    // The close runs even after a short write, so the handle is released; its own failure is
    // reported only when the write succeeded, keeping the earlier error text.
    if (sf_close(file) != 0 && ok) {
        if (error)
            *error = "could not finish " + native;
        return false;
    }
    return ok;
}

} // namespace platform
