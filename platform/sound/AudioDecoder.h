#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Internal to platform/sound: file decoding through libsndfile.
typedef struct sf_private_tag SNDFILE;

namespace platform {

// Reads a WAV or OGG file as float frames, converted to one or two output
// channels. Owned by the clip that streams it (or used once to decode a
// sample); one thread at a time.
class AudioDecoder {
public:
    // The most frames a sound keeps: a longer one is cut there.
    static constexpr uint64_t kMaxFrames = uint64_t(1) << 31;

    // Null with `error` set ("sf_open(<file>): <libsndfile's reason>") when
    // the file cannot be read.
    static std::unique_ptr<AudioDecoder> open(std::string_view dataPath, std::string* error);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    uint32_t sampleRate() const { return rate_; }
    int sourceChannels() const { return channels_; }
    // What the file's header claims, capped at kMaxFrames. A cut or damaged
    // file claims more than it holds (a truncated Ogg file says 2^63 - 1), so
    // decoding never trusts it: it reads until the data ends.
    uint64_t frameCount() const { return frames_; }
    // The header's claim as it stands.
    uint64_t claimedFrames() const { return claimed_; }
    // libsndfile's reason when a read stopped on an error, else empty.
    std::string readError() const;
    const std::string& path() const { return path_; }

    // Up to `frames` frames into `out` (outChannels interleaved, 1 or 2):
    // several source channels averaged for mono, mono doubled for stereo,
    // channels past the second dropped. Returns the frames read (0 at end).
    size_t read(float* out, size_t frames, int outChannels);
    bool rewind();
    bool atEnd() const { return atEnd_; }

private:
    AudioDecoder() = default;
    SNDFILE* file_ = nullptr;
    std::string path_; // native
    uint32_t rate_ = 0;
    int channels_ = 0;
    uint64_t frames_ = 0;
    uint64_t claimed_ = 0;
    bool atEnd_ = false;
    std::unique_ptr<float[]> scratch_;
    size_t scratchFrames_ = 0;
};

} // namespace platform
