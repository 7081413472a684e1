/*
 * Times how much CPU OpenAL Soft spends mixing a scripted scene. Everything is built on a private
 * loopback device, where sound is mixed only when samples are requested, so the step loop alone
 * sets the pace. Each step moves the sources and listener through the scene's callbacks and then
 * pulls one block of audio. The caller's context is put back at the end.
 */
#include "platform/sound/SoundBaseline.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <ctime>

namespace platform {

double rawLoopbackSceneSeconds(const RawSoundScene& scene, int warmSteps, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        return -1.0;
    };
    // At least one clip is needed because the sources pick theirs with a modulo by the clip count.
    if (scene.clips.empty() || scene.sources <= 0)
        return fail("empty scene");
    // The loopback calls are an extension, so they are looked up at run time and may be absent.
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !renderSamples)
        return fail("OpenAL loopback device unavailable");
    ALCdevice* device = openLoopback(nullptr);
    if (!device)
        return fail("OpenAL loopback device did not open");
    // Key and value pairs closed by a 0. Stereo float must agree with the output buffer given to
    // renderSamples, which gets two floats per frame.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 static_cast<ALCint>(scene.clipRate),
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    // Read before the new context becomes current, otherwise there would be nothing to restore.
    ALCcontext* previous = alcGetCurrentContext();
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        alcMakeContextCurrent(previous);
        return fail("OpenAL context could not be created");
    }
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);

    std::vector<ALuint> buffers(scene.clips.size());
    alGenBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    for (size_t i = 0; i < buffers.size(); ++i)
        alBufferData(buffers[i], AL_FORMAT_MONO_FLOAT32, scene.clips[i].data(),
                     static_cast<ALsizei>(scene.clips[i].size() * sizeof(float)), static_cast<ALsizei>(scene.clipRate));
    std::vector<ALuint> sources(static_cast<size_t>(scene.sources));
    alGenSources(static_cast<ALsizei>(sources.size()), sources.data());
    for (size_t i = 0; i < sources.size(); ++i) {
        const ALuint s = sources[i];
        // Clips are shared round robin: with 2 clips, sources 0 to 4 use 0, 1, 0, 1, 0.
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffers[i % buffers.size()]));
        alSourcei(s, AL_LOOPING, AL_TRUE);
        alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(s, AL_REFERENCE_DISTANCE, scene.minDistance);
        alSourcef(s, AL_MAX_DISTANCE, scene.maxDistance);
        alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
    }
    alSourcePlayv(static_cast<ALsizei>(sources.size()), sources.data());

    // Two channels per frame, so 800 frames need 1600 floats; every step overwrites the same
    // block.
    std::vector<float> out(static_cast<size_t>(scene.framesPerStep) * 2);
    const ALfloat orientation[6] = {0, 0, 1, 0, 1, 0};
    // Positions go in before the render call, so each block is mixed with its own step's
    // placement.
    auto step = [&](int n) {
        for (int i = 0; i < scene.sources; ++i) {
            const Vector3 p = scene.sourcePosition(i, n);
            alSource3f(sources[static_cast<size_t>(i)], AL_POSITION, p.x, p.y, p.z);
        }
        const Vector3 l = scene.listenerPosition(n);
        alListener3f(AL_POSITION, l.x, l.y, l.z);
        alListener3f(AL_VELOCITY, 0, 0, 0);
        alListenerfv(AL_ORIENTATION, orientation);
        renderSamples(device, out.data(), static_cast<ALCsizei>(scene.framesPerStep));
    };
    for (int n = 0; n < warmSteps; ++n)
        step(n);
    // The step number starts again at 0, repeating the warm-up's positions while the sources play
    // on from where they were. The clock counts the processor time of the whole process, not time
    // spent waiting.
    const std::clock_t start = std::clock();
    for (int n = 0; n < scene.steps; ++n)
        step(n);
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;

    // Sources go before buffers, since a buffer still attached to a source cannot be deleted. The
    // context stops being current before it is destroyed, and the device closes last.
    alSourceStopv(static_cast<ALsizei>(sources.size()), sources.data());
    alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
    alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    alcMakeContextCurrent(previous);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return seconds;
}

} // namespace platform
