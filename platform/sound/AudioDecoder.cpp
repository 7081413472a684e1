/*
 * Opens a sound file through libsndfile and hands out its frames as floats in one or two channels.
 * open() fills in rate, channel count and length before a caller sees the object. read() gathers
 * source frames in a scratch buffer, then mixes them into the caller's. The file position and the
 * end flag carry over from one read() to the next until rewind() resets both.
 */
#include "platform/sound/AudioDecoder.h"

#include "platform/core/FileSystem.h"

#include <sndfile.h>

#include <algorithm>

namespace platform {

std::unique_ptr<AudioDecoder> AudioDecoder::open(std::string_view dataPath, std::string* error)
{
    const std::string native = nativePath(dataPath);
    // libsndfile wants this struct zeroed before opening for reading, the format field above all.
    SF_INFO info{};
    SNDFILE* file = sf_open(native.c_str(), SFM_READ, &info);
    if (!file) {
        if (error)
            *error = "sf_open(" + native + "): " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        if (error)
            *error = "sf_open(" + native + "): no channels or no sample rate";
        // No decoder owns the handle yet, so it has to be closed by hand here.
        sf_close(file);
        return nullptr;
    }
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder());
    decoder->file_ = file;
    decoder->rate_ = static_cast<uint32_t>(info.samplerate);
    decoder->channels_ = info.channels;
    decoder->path_ = native;
    decoder->claimed_ = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
    decoder->frames_ = std::min(decoder->claimed_, kMaxFrames);
    return decoder;
}

std::string AudioDecoder::readError() const
{
    if (!file_ || sf_error(file_) == SF_ERR_NO_ERROR)
        return {};
    return sf_strerror(file_);
}

AudioDecoder::~AudioDecoder()
{
    if (file_)
        sf_close(file_);
}

size_t AudioDecoder::read(float* out, size_t frames, int outChannels)
{
    if (!file_ || frames == 0)
        return 0;
    const size_t needed = frames * static_cast<size_t>(channels_);
    // The scratch buffer only grows. Counting it in frames is enough because channels_ is fixed
    // once open() returns.
    if (scratchFrames_ < frames) {
        scratch_ = std::make_unique<float[]>(needed);
        scratchFrames_ = frames;
    }
    // Some decoders return short reads before the end; keep reading until
    // the request is filled or the file says nothing more.
    size_t n = 0;
    while (n < frames) {
        const sf_count_t got = sf_readf_float(file_, scratch_.get() + n * static_cast<size_t>(channels_),
                                              static_cast<sf_count_t>(frames - n));
        // A file that ends exactly with the request leaves atEnd_ false; the next read() returns 0
        // and sets it.
        if (got <= 0) {
            atEnd_ = true;
            break;
        }
        n += static_cast<size_t>(got);
    }
    const float* in = scratch_.get();
    const int c = channels_;
    for (size_t i = 0; i < n; ++i, in += c) {
        if (outChannels == 1) {
            float sum = 0.0f;
            for (int k = 0; k < c; ++k)
                sum += in[k];
            out[i] = sum / static_cast<float>(c);
        } else {
            out[2 * i] = in[0];
            out[2 * i + 1] = c > 1 ? in[1] : in[0];
        }
    }
    return n;
}

bool AudioDecoder::rewind()
{
    if (!file_)
        return false;
    // Without this reset a rewound decoder would still report its end, and a stream could be taken
    // for finished.
    atEnd_ = false;
    return sf_seek(file_, 0, SEEK_SET) == 0;
}

} // namespace platform
