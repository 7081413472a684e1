#pragma once

#include "platform/math/Math3D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the mix goes: the default output device, OpenAL's loopback device
// (rendered on request, for tests and benchmarks), or nowhere (no device:
// playback still advances on the millisecond clock so sounds end).
enum class AudioOutput { Device, Loopback, Null };

// One voice of the device, checked by generation: once the voice is stopped,
// finished and reused, or the device closed, the handle no longer designates
// anything and every call with it does nothing.
struct VoiceHandle {
    static constexpr uint32_t kNone = 0xffffffffu;
    uint32_t index = kNone;
    uint32_t generation = 0;
    bool isNone() const { return index == kNone; }
    bool operator==(const VoiceHandle&) const = default;
};

class AudioDevice;

// A sound's data on the device: a whole decoded sample (WAV or OGG through
// libsndfile, in one OpenAL buffer) or a stream decoded progressively into a
// queue of buffers while it plays. Positional (3D) clips are mixed down to
// mono so the device can place them. Created by AudioDevice (any thread),
// owned by the caller, destroyed on the main thread before the device.
class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    bool isStream() const;
    bool isPositional() const;
    // Applies to voices started afterwards.
    void setLooping(bool looping);
    bool isLooping() const;
    // Linear roll-off: full gain up to `min`, silent from `max` on.
    void setMinMaxDistance(float minDistance, float maxDistance);
    void getMinMaxDistance(float& minDistance, float& maxDistance) const;

    uint32_t sampleRate() const;
    uint64_t frameCount() const;
    int channelCount() const; // as played: 1 or 2
    const std::string& path() const;
    // What was wrong with the file when it did not decode as its header
    // says (the decoded part is kept), else empty.
    const std::string& decodeNote() const;

    struct Impl;

private:
    friend class AudioDevice;
    explicit AudioClip(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The sound output: OpenAL Soft context (or loopback, or nothing), a fixed
// pool of voices (OpenAL sources), the listener and the stream refill.
// Owned by the sound system; its clips must be destroyed before it.
// Threads: createSample / createStream may run on the loader thread; every
// other call belongs to the main thread. One open device per process at a
// time (OpenAL's current context is process-wide).
class AudioDevice {
public:
    static constexpr int kVoiceCount = 100;
    static constexpr uint32_t kLoopbackRate = 48000; // Hz, stereo float

    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the output. A device that does not open falls back to the null
    // output (answering false, with the reason in lastError()); so does the
    // default device when NIMBRELS_AUDIO=null or SDL_AUDIODRIVER=dummy.
    bool open(AudioOutput output, uint32_t loopbackRate = kLoopbackRate);
    void close();
    bool isOpen() const { return open_; }
    AudioOutput output() const { return output_; }
    // Text of the last failure of any call (OpenAL's or libsndfile's words).
    std::string lastError() const;

    // Decodes a whole file. Null with `error` set when the file cannot be read.
    std::unique_ptr<AudioClip> createSample(std::string_view path, bool positional, std::string* error = nullptr);
    // Opens a file for decoding while it plays.
    std::unique_ptr<AudioClip> createStream(std::string_view path, bool positional, std::string* error = nullptr);

    // Starts the clip. `reuse` names a voice to restart (when still valid);
    // otherwise a free voice is taken, or, when all are busy, the oldest one
    // that does not loop is stolen. A stream plays on one voice at most: a
    // new play restarts it. Returns none when no voice can be had.
    VoiceHandle play(AudioClip& clip, bool paused, VoiceHandle reuse = {});

    bool isValid(VoiceHandle voice) const;
    bool isPlaying(VoiceHandle voice) const; // playing or paused
    bool isPaused(VoiceHandle voice) const;
    bool setPaused(VoiceHandle voice, bool paused);
    bool stop(VoiceHandle voice);
    bool setVolume(VoiceHandle voice, float gain); // linear 0..1
    float getVolume(VoiceHandle voice) const;      // -1 for a stale handle
    bool set3DAttributes(VoiceHandle voice, const Vector3& position, const Vector3& velocity);

    // Listener 0; `forward` and `up` need not be normalised.
    bool setListener(const Vector3& position, const Vector3& velocity, const Vector3& forward, const Vector3& up);

    // Once per step: refills streams, restarts starved ones, ends finished voices.
    void update();

    // Loopback output only: mixes `frames` stereo float frames into `out`.
    bool renderLoopback(float* out, uint32_t frames);
    uint32_t sampleRate() const { return sampleRate_; }

    int activeVoiceCount() const;

    struct Voice;
    struct Backend;

private:
    friend class AudioClip;
    void releaseClip(AudioClip::Impl& clip);
    Voice* voiceFor(VoiceHandle voice);
    const Voice* voiceFor(VoiceHandle voice) const;
    bool voiceFinished(const Voice& voice) const;
    void endVoice(Voice& voice);
    void setError(std::string text) const;
    std::unique_ptr<AudioClip> createClip(std::string_view path, bool positional, bool stream, std::string* error);

    std::unique_ptr<Backend> backend_;
    std::vector<Voice> voices_;
    AudioOutput output_ = AudioOutput::Null;
    bool open_ = false;
    uint32_t sampleRate_ = 0;
    uint64_t playSerial_ = 0;
    mutable std::string lastError_;
};

} // namespace platform
