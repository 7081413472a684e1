/*
 * Plays sounds through OpenAL from a fixed set of voices, or times them on the millisecond clock
 * when there is no output. open() picks the output and makes the sources; createClip() turns a
 * file into a clip, either decoded whole into one buffer or fed from a decoder through a few
 * queued ones. play() ties a clip to a voice and returns a handle of slot index and generation,
 * which later calls check through voiceFor(). update() has to run regularly to refill streams and
 * end finished voices. Voices are let go through endVoice(), which makes their old handles stale.
 */
#include "platform/sound/AudioDevice.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/sound/AudioDecoder.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace platform {

namespace {

// Four buffers of 4096 frames hold 16384 frames, about 341 ms at 48 kHz. If update() stays away
// longer than that, a stream runs dry.
constexpr int kStreamBufferCount = 4;
constexpr size_t kStreamChunkFrames = 4096; // per queued buffer (~85 ms at 48 kHz)
constexpr size_t kDecodeChunkFrames = 16384;
// Below this length the cross product of forward and up counts as zero, and setListener() leaves
// the orientation alone.
constexpr float kMinOrientationLength = 1e-6f;

// Made before any code runs and with nothing to undo at exit (a constant
// initialiser and a trivial destructor): devices that close during the
// process's exit can still report.
constinit std::mutex gErrorMutex;
static_assert(std::is_trivially_destructible_v<std::mutex>);

// One lock for the error text of every device. It covers that text alone: voices and clips are
// used without it.
std::mutex& errorMutex() { return gErrorMutex; }

const char* alErrorText(ALenum code)
{
    // alGetString() can return null, which must not reach the std::string that takeAlError()
    // builds.
    const ALchar* text = alGetString(code);
    return text ? text : "unknown OpenAL error";
}

// Takes the pending OpenAL error, if any, into `text`, naming the call (or
// group of calls) that raised it.
bool takeAlError(const char* call, std::string& text)
{
    // alGetError() also clears the error, so each one is reported once. An error left unread would
    // be blamed on the next group of calls checked here.
    const ALenum code = alGetError();
    if (code == AL_NO_ERROR)
        return false;
    text = std::string(call) + ": " + alErrorText(code);
    return true;
}

// Test and headless runs say "no audio" through the environment, as SDL's
// audio does; the default device is then not even probed.
bool soundSwitchedOff()
{
    const char* ours = std::getenv("NIMBRELS_AUDIO");
    const char* sdl = std::getenv("SDL_AUDIODRIVER");
    return (ours && std::strcmp(ours, "null") == 0) || (sdl && std::strcmp(sdl, "dummy") == 0);
}

// Any count but 1 is taken as stereo; createClip() sets only 1 or 2.
ALenum formatFor(int channels) { return channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32; }

// Decodes a whole file into `pcm` (or only counts its frames when `pcm` is
// null) and returns the frame count. The header's claim is not trusted: the
// buffer grows as frames arrive, and what decodes is kept, up to the most
// frames one OpenAL buffer takes. What was wrong with the file goes to `note`.
uint64_t decodeAll(AudioDecoder& decoder, int channels, std::vector<float>* pcm, std::string& note)
{
    const uint64_t frameBytes = static_cast<uint64_t>(channels) * sizeof(float);
    // alBufferData() takes its size as an int of bytes, so INT_MAX sets the limit: 2147483647 / 4
    // = 536870911 frames for mono, 2147483647 / 8 = 268435455 for stereo. Both lie below
    // kMaxFrames.
    const uint64_t limit = std::min<uint64_t>(AudioDecoder::kMaxFrames, INT_MAX / frameBytes);
    std::vector<float> chunk(kDecodeChunkFrames * static_cast<size_t>(channels));
    uint64_t frames = 0;
    bool cut = false;
    for (;;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kDecodeChunkFrames, limit - frames));
        if (want == 0) {
            // The limit is reached. One more frame is tried and thrown away, which tells a file of
            // exactly this length from a longer one that is being cut.
            cut = decoder.read(chunk.data(), 1, channels) > 0;
            break;
        }
        const size_t got = decoder.read(chunk.data(), want, channels);
        if (got == 0)
            break;
        if (pcm)
            pcm->insert(pcm->end(), chunk.begin(),
                        chunk.begin() + static_cast<std::ptrdiff_t>(got * static_cast<size_t>(channels)));
        frames += got;
    }
    // read() returns 0 both at the end and on a failure, so the reason has to be asked for
    // separately. A file may match its header's count and still get a note because of it.
    const std::string why = decoder.readError();
    if (cut) {
        note = decoder.path() + ": longer than " + std::to_string(limit) + " frames; the sound keeps the first " +
               std::to_string(limit);
    } else if (frames != decoder.claimedFrames() || !why.empty()) {
        note = decoder.path() + ": its header says " + std::to_string(decoder.claimedFrames()) + " frames but " +
               std::to_string(frames) + " decode (the file is cut short or damaged" +
               (why.empty() ? std::string() : "; sf_readf_float: " + why) + "); the sound keeps those";
    }
    return frames;
}

} // namespace

// What a clip shares with the device. Voices point straight at this struct, so releaseClip() must
// end them before it is freed, and the device must outlive the clip as long as `device` is set.
struct AudioClip::Impl {
    AudioDevice* device = nullptr;
    std::string path;
    bool stream = false;
    bool positional = false;
    bool looping = false;
    bool hasData = false; // OpenAL buffers filled (not on the null output)
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    uint32_t rate = 0;
    uint64_t frames = 0;
    // Channels as handed to OpenAL, 1 or 2, not the number in the file.
    int channels = 2;
    ALuint buffer = 0;
    std::string note; // what was wrong with the file, when something was
    // Streams only.
    std::unique_ptr<AudioDecoder> decoder;
    ALuint streamBuffers[kStreamBufferCount] = {};
    std::unique_ptr<float[]> chunk;
    // The one voice playing this stream. The decoder and the buffers exist once per clip, so a
    // second voice could not run beside it.
    VoiceHandle streamVoice;
};

// One playback slot. The slots are reused, and a null clip marks a free one; the source stays with
// its slot from open() to close().
struct AudioDevice::Voice {
    ALuint source = 0;
    // Goes up each time the slot is let go. A handle to slot 3 at generation 5 no longer matches
    // once endVoice() has made it 6.
    uint32_t generation = 1;
    AudioClip::Impl* clip = nullptr;
    bool paused = false;
    bool started = false; // the source was told to play at least once
    float gain = 1.0f;
    Vector3 velocity; // as last given to OpenAL
    // Number of the play() call that filled this slot; the smallest one is the oldest voice when
    // play() has to take one away.
    uint64_t serial = 0;
    // Null output: playback position by the millisecond clock.
    uint64_t elapsedMs = 0;
    // Clock reading at the last start or resume. elapsedMs holds only the time played before it,
    // so the position is the sum of both.
    uint32_t resumedAt = 0;
};

// The OpenAL handles. A null context means there is no OpenAL to call, and the code tests for that
// rather than for the kind of output.
struct AudioDevice::Backend {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
};

// --- AudioClip ------------------------------------------------------------

AudioClip::AudioClip(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { }

AudioClip::~AudioClip()
{
    // The device pointer is null once releaseClip() has run, so the buffers are given back once.
    if (impl_->device)
        impl_->device->releaseClip(*impl_);
}

bool AudioClip::isStream() const { return impl_->stream; }
bool AudioClip::isPositional() const { return impl_->positional; }
// A sample passes this flag to its source in play(), so a later change does not reach the source
// already playing. A stream reads it at every refill and follows a change from there on.
void AudioClip::setLooping(bool looping) { impl_->looping = looping; }
bool AudioClip::isLooping() const { return impl_->looping; }
uint32_t AudioClip::sampleRate() const { return impl_->rate; }
uint64_t AudioClip::frameCount() const { return impl_->frames; }
int AudioClip::channelCount() const { return impl_->channels; }
const std::string& AudioClip::path() const { return impl_->path; }
const std::string& AudioClip::decodeNote() const { return impl_->note; }

// Read by play() when it sets up the source: a change counts from the next play(), not for a voice
// already running.
void AudioClip::setMinMaxDistance(float minDistance, float maxDistance)
{
    impl_->minDistance = minDistance;
    impl_->maxDistance = maxDistance;
}

void AudioClip::getMinMaxDistance(float& minDistance, float& maxDistance) const
{
    minDistance = impl_->minDistance;
    maxDistance = impl_->maxDistance;
}

// --- AudioDevice ----------------------------------------------------------

AudioDevice::AudioDevice() : backend_(std::make_unique<Backend>()) { }

AudioDevice::~AudioDevice() { close(); }

void AudioDevice::setError(std::string text) const
{
    // Assigning a string while another thread copies it would be a data race, so writer and reader
    // both take the lock.
    std::lock_guard<std::mutex> lock(errorMutex());
    lastError_ = std::move(text);
}

std::string AudioDevice::lastError() const
{
    // Returns a copy made under the lock; a reference would be read after the lock is gone.
    std::lock_guard<std::mutex> lock(errorMutex());
    return lastError_;
}

bool AudioDevice::open(AudioOutput output, uint32_t loopbackRate)
{
    // Opening again starts from nothing: running voices end and the earlier context goes before
    // new slots are made.
    close();
    voices_.assign(kVoiceCount, Voice{});
    // Set before any device is tried. If one fails, open() returns false but the object stays
    // usable on the Null output, where clips load and voices run by the clock.
    open_ = true;
    output_ = AudioOutput::Null;
    sampleRate_ = 0;
    if (output == AudioOutput::Null)
        return true;

    Backend& b = *backend_;
    if (output == AudioOutput::Loopback) {
        // Loopback is an extension, so its functions are looked up at run time. Both are needed:
        // one opens the device, the other pulls the mixed frames in renderLoopback().
        auto openLoopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        b.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoopback || !b.renderSamples) {
            setError("alcGetProcAddress(alcLoopbackOpenDeviceSOFT): the OpenAL loopback extension is not there");
            return false;
        }
        b.device = openLoopback(nullptr);
        if (!b.device) {
            setError("alcLoopbackOpenDeviceSOFT: the loopback device did not open");
            return false;
        }
        // Pairs of name and value, ended by a 0. Stereo floats are what renderLoopback() writes to
        // its caller.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY, static_cast<ALCint>(loopbackRate), ALC_HRTF_SOFT, ALC_FALSE,
                                     // Measured output must not be reshaped.
                                     ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
        b.context = alcCreateContext(b.device, attributes);
        sampleRate_ = loopbackRate;
    } else {
        if (soundSwitchedOff()) {
            setError("sound switched off by the environment");
            return false;
        }
        b.device = alcOpenDevice(nullptr);
        if (!b.device) {
            setError("alcOpenDevice: no audio output device");
            debugLog("No audio device: sound is off\n");
            return false;
        }
        b.context = alcCreateContext(b.device, nullptr);
        ALCint rate = 0;
        alcGetIntegerv(b.device, ALC_FREQUENCY, 1, &rate);
        sampleRate_ = static_cast<uint32_t>(rate);
    }
    if (!b.context || !alcMakeContextCurrent(b.context)) {
        // The reason has to be read before the device is closed, since the error belongs to it.
        const ALCchar* why = alcGetString(b.device, alcGetError(b.device));
        setError(std::string(b.context ? "alcMakeContextCurrent" : "alcCreateContext") + ": " + (why ? why : "failed"));
        if (b.context)
            alcDestroyContext(b.context);
        alcCloseDevice(b.device);
        // Clearing the handles leaves a null context, which makes the rest of the class skip
        // OpenAL and keeps close() from freeing them a second time.
        b = Backend{};
        sampleRate_ = 0;
        return false;
    }
    // Gain falls in a straight line from the reference distance to the maximum distance and stays
    // level outside them. play() sets both distances for each source.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    // Sources are made one at a time, so running out of them costs only the voices that got none.
    // Those keep source 0, which the playing calls test for.
    for (Voice& voice : voices_)
        alGenSources(1, &voice.source);
    std::string text;
    if (takeAlError("alGenSources", text)) {
        setError(text);
        debugLog("FMOD error! %s\n", text.c_str());
    }
    output_ = output;
    return true;
}

void AudioDevice::close()
{
    if (!open_)
        return;
    // The order matters: voices stop while the context is still current, then the sources go, then
    // the context is released and destroyed, and the device closes last.
    for (Voice& voice : voices_) {
        if (voice.clip)
            endVoice(voice);
    }
    Backend& b = *backend_;
    if (b.context) {
        for (Voice& voice : voices_) {
            if (voice.source)
                alDeleteSources(1, &voice.source);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(b.context);
    }
    if (b.device)
        alcCloseDevice(b.device);
    b = Backend{};
    // With no slots left voiceFor() refuses every handle, so calls made after close() fail instead
    // of touching old voices.
    voices_.clear();
    open_ = false;
    output_ = AudioOutput::Null;
}

std::unique_ptr<AudioClip> AudioDevice::createSample(std::string_view path, bool positional, std::string* error)
{
    return createClip(path, positional, false, error);
}

std::unique_ptr<AudioClip> AudioDevice::createStream(std::string_view path, bool positional, std::string* error)
{
    return createClip(path, positional, true, error);
}

std::unique_ptr<AudioClip> AudioDevice::createClip(std::string_view path, bool positional, bool stream,
                                                   std::string* error)
{
    std::string text;
    // The file is opened on the Null output too, so a missing or unreadable file fails the same
    // way with or without sound.
    std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(path, &text);
    if (!decoder) {
        setError(text);
        if (error)
            *error = text;
        return nullptr;
    }
    auto impl = std::make_unique<AudioClip::Impl>();
    impl->device = this;
    impl->path = std::string(path);
    impl->stream = stream;
    impl->positional = positional;
    impl->rate = decoder->sampleRate();
    impl->frames = decoder->frameCount();
    // OpenAL places only mono buffers in space, so a positional clip is mixed down to one channel
    // even from a stereo file.
    impl->channels = (positional || decoder->sourceChannels() == 1) ? 1 : 2;

    if (output_ != AudioOutput::Null) {
        if (stream) {
            alGenBuffers(kStreamBufferCount, impl->streamBuffers);
            // Room for two channels, which also covers mono. The buffers are not filled here;
            // play() does that.
            impl->chunk = std::make_unique<float[]>(kStreamChunkFrames * 2);
            impl->decoder = std::move(decoder);
        } else {
            // Decode the whole file, then hand it to one buffer.
            std::vector<float> pcm;
            // The decoded count replaces the header's claim, so frameCount() matches what is in
            // the buffer.
            impl->frames = decodeAll(*decoder, impl->channels, &pcm, impl->note);
            alGenBuffers(1, &impl->buffer);
            alBufferData(impl->buffer, formatFor(impl->channels), pcm.data(),
                         static_cast<ALsizei>(pcm.size() * sizeof(float)), static_cast<ALsizei>(impl->rate));
        }
        // Checks the whole group of calls above at once. On failure the buffers go back here,
        // because no AudioClip exists yet to release them.
        if (takeAlError(stream ? "alGenBuffers" : "alBufferData", text)) {
            text += " (" + impl->path + ")";
            if (impl->buffer)
                alDeleteBuffers(1, &impl->buffer);
            if (stream)
                alDeleteBuffers(kStreamBufferCount, impl->streamBuffers);
            impl->device = nullptr;
            setError(text);
            if (error)
                *error = text;
            return nullptr;
        }
        impl->hasData = true;
    } else {
        // At 48 kHz a claim of 2^31 frames would keep a voice busy for about 12.4 hours. Smaller
        // claims are used as they stand, which spares decoding the file.
        if (decoder->claimedFrames() >= AudioDecoder::kMaxFrames) {
            // No output to fill, but a claim this large is a damaged header:
            // count what the file holds so the sound still ends on the clock.
            impl->frames = decodeAll(*decoder, impl->channels, nullptr, impl->note);
            decoder->rewind();
        }
        if (stream)
            impl->decoder = std::move(decoder);
    }
    return std::unique_ptr<AudioClip>(new AudioClip(std::move(impl)));
}

void AudioDevice::releaseClip(AudioClip::Impl& clip)
{
    // Voices end first: they hold a pointer to this clip, and OpenAL refuses to delete a buffer
    // that is still attached to a source.
    for (Voice& voice : voices_) {
        if (voice.clip == &clip)
            endVoice(voice);
    }
    if (clip.hasData && backend_->context) {
        if (clip.buffer)
            alDeleteBuffers(1, &clip.buffer);
        if (clip.stream)
            alDeleteBuffers(kStreamBufferCount, clip.streamBuffers);
        // Drops any error from the deletes, so that the next takeAlError() does not pin it on
        // another call.
        alGetError();
    }
    clip.hasData = false;
    clip.device = nullptr;
}

// Turns a handle into its voice, or null when the index is out of range, the slot is free or it
// has been let go since. The pointer is good until the voice ends.
AudioDevice::Voice* AudioDevice::voiceFor(VoiceHandle handle)
{
    if (handle.index >= voices_.size())
        return nullptr;
    Voice& voice = voices_[handle.index];
    return (voice.clip && voice.generation == handle.generation) ? &voice : nullptr;
}

const AudioDevice::Voice* AudioDevice::voiceFor(VoiceHandle handle) const
{
    return const_cast<AudioDevice*>(this)->voiceFor(handle);
}

// Tells whether a voice has played out, without changing it. It reads voice.clip unchecked, so
// callers must rule out a free slot first.
bool AudioDevice::voiceFinished(const Voice& voice) const
{
    // A paused voice is never finished, however long it waits, so it keeps its slot until it is
    // resumed, stopped or displaced.
    if (voice.paused)
        return false;
    const AudioClip::Impl& clip = *voice.clip;
    if (output_ == AudioOutput::Null || !clip.hasData) {
        if (clip.looping)
            return false;
        // 96000 frames at 48000 Hz give 96000 * 1000 / 48000 = 2000 ms. The 64-bit product has
        // room for kMaxFrames * 1000.
        const uint64_t durationMs = clip.rate ? clip.frames * 1000u / clip.rate : 0;
        // The difference is cut to 32 bits so that it survives the clock's wrap: resumed at
        // 0xFFFFFF00 and read at 0x00000100, it gives 0x200, or 512 ms.
        const uint64_t elapsed =
            voice.elapsedMs + (voice.started ? static_cast<uint32_t>(timeGetTime() - voice.resumedAt) : 0u);
        return elapsed >= durationMs;
    }
    // A looping sample plays until it is told to stop, and stop() ends the
    // voice: no need to ask OpenAL (asked for every voice every step).
    if (clip.looping && !clip.stream)
        return false;
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_INITIAL || state == AL_PAUSED)
        return false;
    // Stopped: a stream that only ran dry waits for its refill.
    if (clip.stream && clip.decoder && !clip.decoder->atEnd())
        return false;
    return true;
}

// Frees a slot, whether the voice played out, was stopped or gives way to another. The source
// itself is kept for the next clip.
void AudioDevice::endVoice(Voice& voice)
{
    if (voice.source && backend_->context) {
        alSourceStop(voice.source);
        // Detaching also empties a stream's queue. Buffers still attached could be neither
        // refilled by the next play() nor deleted.
        alSourcei(voice.source, AL_BUFFER, 0);
    }
    // Clears the clip's link only if it still names this slot.
    if (voice.clip && voice.clip->streamVoice.index < voices_.size() &&
        &voices_[voice.clip->streamVoice.index] == &voice)
        voice.clip->streamVoice = {};
    voice.clip = nullptr;
    voice.paused = false;
    voice.started = false;
    // From here on, handles given out for the old sound fail in voiceFor().
    ++voice.generation;
}

namespace {

// Fills one stream buffer; false when the stream has nothing more.
bool fillStreamBuffer(AudioClip::Impl& clip, ALuint buffer)
{
    // Reads until the buffer is full, going back to the start for a looping clip. With a
    // 3000-frame loop, 3000 frames come from the first pass and 1096 from the next, so the seam
    // falls inside the buffer. Without looping the 3000 frames go out as a short buffer, and the
    // following call returns false.
    size_t filled = 0;
    const int channels = clip.channels;
    while (filled < kStreamChunkFrames) {
        const size_t got = clip.decoder->read(clip.chunk.get() + filled * static_cast<size_t>(channels),
                                              kStreamChunkFrames - filled, channels);
        filled += got;
        if (got == 0 || clip.decoder->atEnd()) {
            if (!clip.looping || !clip.decoder->rewind() || clip.frames == 0)
                break;
        }
    }
    if (filled == 0)
        return false;
    alBufferData(buffer, formatFor(channels), clip.chunk.get(),
                 static_cast<ALsizei>(filled * static_cast<size_t>(channels) * sizeof(float)),
                 static_cast<ALsizei>(clip.rate));
    return true;
}

} // namespace

// Picks a voice in this order: the one already playing this stream, the one named by `reuse`, the
// first free or finished slot, then the oldest voice that does not loop. A stale `reuse` is simply
// passed over. Starting paused lets the caller set volume and position before anything is heard.
VoiceHandle AudioDevice::play(AudioClip& clipObject, bool paused, VoiceHandle reuse)
{
    if (!open_) {
        setError("sound output not started");
        return {};
    }
    AudioClip::Impl& clip = *clipObject.impl_;
    Voice* chosen = nullptr;
    if (clip.stream) {
        // Playing a stream again restarts it, since its decoder and buffers cannot serve two
        // voices.
        if (Voice* current = voiceFor(clip.streamVoice)) {
            endVoice(*current);
            chosen = current;
        }
    }
    if (!chosen) {
        if (Voice* reused = voiceFor(reuse)) {
            endVoice(*reused);
            chosen = reused;
        }
    }
    if (!chosen) {
        for (Voice& voice : voices_) {
            if (!voice.clip) {
                chosen = &voice;
                break;
            }
            // A voice that played out since the last update() still holds its slot; it can be
            // taken without cutting off a sound.
            if (voiceFinished(voice)) {
                endVoice(voice);
                chosen = &voice;
                break;
            }
        }
    }
    if (!chosen) {
        Voice* oldest = nullptr;
        for (Voice& voice : voices_) {
            // Every slot is occupied at this point, so voice.clip is not null. Looping voices are
            // spared, and if all of them loop the call fails.
            if (!voice.clip->looping && (!oldest || voice.serial < oldest->serial))
                oldest = &voice;
        }
        if (!oldest) {
            setError("no free channel");
            return {};
        }
        endVoice(*oldest);
        chosen = oldest;
    }

    Voice& voice = *chosen;
    voice.clip = &clip;
    voice.paused = paused;
    voice.started = !paused;
    // Volume starts at full for each play, so a gain set on an earlier voice does not carry over.
    voice.gain = 1.0f;
    voice.serial = ++playSerial_;
    voice.elapsedMs = 0;
    voice.resumedAt = timeGetTime();
    // The generation is read after endVoice() has raised it, so this handle differs from those the
    // slot gave out before.
    const VoiceHandle handle{static_cast<uint32_t>(chosen - voices_.data()), voice.generation};
    if (clip.stream)
        clip.streamVoice = handle;

    if (clip.hasData && voice.source) {
        const ALuint s = voice.source;
        alSourcef(s, AL_GAIN, 1.0f);
        alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(s, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        // Matches the zero just sent to the source. If the two differed, set3DAttributes() could
        // skip a velocity that OpenAL does not have.
        voice.velocity = Vector3{0.0f, 0.0f, 0.0f};
        if (clip.positional) {
            // The linear model divides by the span between the distances, so an empty or reversed
            // range turns attenuation off. With 10 and 110, a source 60 away plays at 1 - 50 / 100
            // = 0.5.
            const bool attenuates = clip.maxDistance > clip.minDistance;
            alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcef(s, AL_REFERENCE_DISTANCE, clip.minDistance);
            alSourcef(s, AL_MAX_DISTANCE, attenuates ? clip.maxDistance : clip.minDistance);
            alSourcef(s, AL_ROLLOFF_FACTOR, attenuates ? 1.0f : 0.0f);
        } else {
            // Relative to the listener at position zero, the sound stays with the listener
            // wherever it moves.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
        }
        if (clip.stream) {
            // The source must not loop its queue, or buffers would never count as processed and
            // update() could not refill them. Looping happens in fillStreamBuffer().
            alSourcei(s, AL_LOOPING, AL_FALSE);
            // The decoder stands wherever the last play left it, so it goes back to the start
            // before filling.
            clip.decoder->rewind();
            for (ALuint buffer : clip.streamBuffers) {
                // A short file needs fewer buffers: 5000 frames without looping fill one with 4096
                // and one with 904, and the third call ends the loop.
                if (!fillStreamBuffer(clip, buffer))
                    break;
                alSourceQueueBuffers(s, 1, &buffer);
            }
        } else {
            alSourcei(s, AL_BUFFER, static_cast<ALint>(clip.buffer));
            alSourcei(s, AL_LOOPING, clip.looping ? AL_TRUE : AL_FALSE);
        }
        if (!paused)
            alSourcePlay(s);
        std::string text;
        if (takeAlError("alSourcePlay", text)) {
            setError(text + " (" + clip.path + ")");
            // Ending the voice frees the slot, clears the stream's link and makes the handle built
            // above stale.
            endVoice(voice);
            return {};
        }
    } else if (clip.stream && clip.decoder) {
        clip.decoder->rewind();
    }
    return handle;
}

// Stays true for a voice that has played out until update() or another play() lets it go;
// isPlaying() turns false at once.
bool AudioDevice::isValid(VoiceHandle handle) const { return voiceFor(handle) != nullptr; }

// A paused voice counts as playing here, because voiceFinished() is false for it.
bool AudioDevice::isPlaying(VoiceHandle handle) const
{
    const Voice* voice = voiceFor(handle);
    return voice && !voiceFinished(*voice);
}

bool AudioDevice::isPaused(VoiceHandle handle) const
{
    const Voice* voice = voiceFor(handle);
    return voice && voice->paused;
}

bool AudioDevice::setPaused(VoiceHandle handle, bool paused)
{
    Voice* voice = voiceFor(handle);
    if (!voice) {
        setError("invalid channel handle");
        return false;
    }
    // Pausing twice must not add the same stretch of time to elapsedMs again.
    if (voice->paused == paused)
        return true;
    if (!paused && voiceFinished(*voice))
        return true;
    const uint32_t now = timeGetTime();
    if (paused) {
        // Banks the time since the last resume. Started at 1000, paused at 1300 and resumed at
        // 5000, a voice has played 300 + 200 = 500 ms at 5200.
        if (voice->started)
            voice->elapsedMs += static_cast<uint32_t>(now - voice->resumedAt);
    } else {
        voice->resumedAt = now;
    }
    voice->paused = paused;
    if (voice->clip->hasData && voice->source) {
        if (paused) {
            if (voice->started)
                alSourcePause(voice->source);
        } else {
            alSourcePlay(voice->source);
        }
    }
    if (!paused)
        voice->started = true;
    return true;
}

bool AudioDevice::stop(VoiceHandle handle)
{
    Voice* voice = voiceFor(handle);
    if (!voice) {
        setError("invalid channel handle");
        return false;
    }
    endVoice(*voice);
    return true;
}

bool AudioDevice::setVolume(VoiceHandle handle, float gain)
{
    Voice* voice = voiceFor(handle);
    if (!voice) {
        setError("invalid channel handle");
        return false;
    }
    // Negative gains become 0, so the -1 that getVolume() returns for a stale handle cannot be
    // mistaken for a real volume.
    voice->gain = gain < 0.0f ? 0.0f : gain;
    if (voice->clip->hasData && voice->source)
        alSourcef(voice->source, AL_GAIN, voice->gain);
    return true;
}

float AudioDevice::getVolume(VoiceHandle handle) const
{
    const Voice* voice = voiceFor(handle);
    return voice ? voice->gain : -1.0f;
}

bool AudioDevice::set3DAttributes(VoiceHandle handle, const Vector3& position, const Vector3& velocity)
{
    Voice* voice = voiceFor(handle);
    if (!voice) {
        setError("invalid channel handle");
        return false;
    }
    // Other clips are pinned to the listener by play(); a position would shift them away from it.
    if (!voice->clip->positional) {
        setError("the sound is not a 3D sound");
        return false;
    }
    if (voice->clip->hasData && voice->source) {
        // Called for every moving source every step: only what changed goes
        // to OpenAL (each call takes the context lock).
        alSource3f(voice->source, AL_POSITION, position.x, position.y, position.z);
        if (velocity.x != voice->velocity.x || velocity.y != voice->velocity.y || velocity.z != voice->velocity.z) {
            alSource3f(voice->source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
            voice->velocity = velocity;
        }
    }
    return true;
}

bool AudioDevice::setListener(const Vector3& position, const Vector3& velocity, const Vector3& forward,
                              const Vector3& up)
{
    if (!open_) {
        setError("sound output not started");
        return false;
    }
    // With no OpenAL there is nobody to hear, and the call counts as done.
    if (!backend_->context)
        return true;
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    const Vector3 side = vec3Cross(forward, up);
    // Forward and up must not be parallel or zero, since they would define no side direction. In
    // that case position and velocity still change and the last orientation stays.
    if (vec3Length(side) > kMinOrientationLength) {
        const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }
    std::string text;
    if (takeAlError("alListener", text)) {
        setError(text);
        return false;
    }
    return true;
}

void AudioDevice::update()
{
    if (!open_)
        return;
    for (Voice& voice : voices_) {
        if (!voice.clip)
            continue;
        AudioClip::Impl& clip = *voice.clip;
        if (clip.stream && clip.hasData && voice.source) {
            ALint processed = 0;
            // Processed buffers have been played and can be taken off the queue. Each is refilled
            // and put back at the end, which keeps the sound in order.
            alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
            for (ALint i = 0; i < processed; ++i) {
                ALuint buffer = 0;
                alSourceUnqueueBuffers(voice.source, 1, &buffer);
                // At the end of the file the buffer stays off the queue. The queue then drains,
                // the source stops and voiceFinished() turns true.
                if (fillStreamBuffer(clip, buffer))
                    alSourceQueueBuffers(voice.source, 1, &buffer);
            }
            ALint state = AL_STOPPED;
            alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
            ALint queued = 0;
            alGetSourcei(voice.source, AL_BUFFERS_QUEUED, &queued);
            // OpenAL does not restart a stopped source when buffers are added. The refill comes
            // first so there is something to play, and a paused voice is left alone.
            if (state == AL_STOPPED && !voice.paused && queued > 0)
                alSourcePlay(voice.source); // it ran dry between two steps
            alGetError();
        }
        // Comes after the refill, so a stream that was just restarted is seen as playing.
        if (voiceFinished(voice))
            endVoice(voice);
    }
}

// Mixes the next `frames` frames into `out`, which needs room for two floats per frame. Playback
// moves on only by what is pulled here: 480 frames at 48 kHz are 10 ms. On other outputs it
// returns false and leaves `out` untouched.
bool AudioDevice::renderLoopback(float* out, uint32_t frames)
{
    if (output_ != AudioOutput::Loopback || !backend_->renderSamples)
        return false;
    backend_->renderSamples(backend_->device, out, static_cast<ALCsizei>(frames));
    return true;
}

int AudioDevice::activeVoiceCount() const
{
    int count = 0;
    for (const Voice& voice : voices_) {
        // Counts paused voices but not those that have played out and still hold a slot. It only
        // looks; letting them go is left to update() and play().
        if (voice.clip && !voiceFinished(voice))
            ++count;
    }
    return count;
}

} // namespace platform
