/*
 * Plays one named sound through an audio device and keeps the channels of its running instances.
 * Loading picks a sample or a stream and remembers the device; the play methods need that clip,
 * and each either adds a channel or restarts one already in the list. The channels are shared
 * state: pausing, volume and stopping act on the whole list, and a single fade drives all of it. A
 * fade is only recorded when it starts, so the fade update must be called repeatedly to move the
 * volume, finish the ramp and perhaps stop the sound.
 */
#include "engine/sound/SoundOpenAL.h"

#include "engine/sound/SoundModes.h"
#include "engine/sound/SoundSystemInterface.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <algorithm>

bool SoundInterface::isLooping() const { return (getMode() & soundmode::kLoopBits) != 0; }

namespace {

// Example: a 3D sound of kind 0 gets 0x20 | 0x10 | 0x200 | 0x200000 = 0x200230; a 2D sound of kind
// 1 gets 0x40 | 0x200 | 0x8 = 0x248.
uint32_t creationFlagsFor(int dimension, int kind)
{
    using namespace soundmode;
    uint32_t flags = kind == 1 ? (kSoftware | kCreateCompressedSample) : kHardware;
    flags |= dimension == kDimension3D ? (k3D | kCreateCompressedSample | k3DLinearRolloff) : k2D;
    return flags;
}

} // namespace

// mode_ copies creationFlags_, which works because the class declares creationFlags_ first;
// members are initialised in declaration order, not in the order of this list.
SoundOpenAL::SoundOpenAL(std::string name, int dimension, int kind)
    : SoundInterface(std::move(name), kind), creationFlags_(creationFlagsFor(dimension, kind)), mode_(creationFlags_)
{
}

SoundOpenAL::~SoundOpenAL()
{
    // The voices were started from the clip, so they are stopped before it is released.
    stopAll();
    clip_.reset();
}

// The answer is inverted: true means failure, so callers can write "if (checkError(...)) return".
// The reason is the device's last error, so call this straight after the failing call. Before load
// has stored a device, the fixed text stands in.
bool SoundOpenAL::checkError(bool ok) const
{
    if (!ok) {
        const std::string reason = device_ ? device_->lastError() : std::string("the sound has no data");
        debugLog("FMOD error! %s\n", reason.c_str());
    }
    return !ok;
}

// A given system takes precedence; a null one falls back to the device that load stored.
platform::AudioDevice* SoundOpenAL::deviceOf(SoundSystemInterface* system) const
{
    return system ? system->getHandle() : device_;
}

bool SoundOpenAL::is3D() const { return (creationFlags_ & soundmode::k3D) != 0; }

bool SoundOpenAL::isStream() const { return clip_ && clip_->isStream(); }

// Answers true on failure. A looping sound, or any 3D one, becomes a sample; a 2D "unique" sound
// becomes a stream.
bool SoundOpenAL::load(SoundSystemInterface* system, int playMode, float minDistance, float maxDistance)
{
    device_ = deviceOf(system);
    if (!device_)
        return true;
    bool failed = false;
    std::string error;
    const bool positional = is3D();
    if (playMode == soundmode::kPlayLoop || (playMode == soundmode::kPlayUnique && positional)) {
        clip_ = device_->createSample(name_, positional, &error);
        failed |= checkError(clip_ != nullptr);
        if (clip_)
            setMode(playMode);
    } else if (playMode == soundmode::kPlayUnique) {
        clip_ = device_->createStream(name_, positional, &error);
        failed |= checkError(clip_ != nullptr);
    }
    if (clip_ && !clip_->decodeNote().empty())
        platform::tellUser("Sound " + clip_->decodeNote());
    if (clip_ && positional) {
        // The order flips here: load takes the minimum first, setMinMaxDistance the maximum first.
        // Both are floats, so the compiler would not notice a swap.
        setMinMaxDistance(maxDistance, minDistance);
        // A positional clip has already had this call above. Repeating it gives the same mode,
        // since the same bits are set again.
        setMode(playMode);
    }
    return failed;
}

void SoundOpenAL::setMinMaxDistance(float maxDistance, float minDistance)
{
    if (checkError(clip_ != nullptr))
        return;
    clip_->setMinMaxDistance(minDistance * 1.0f, maxDistance * 1.0f);
}

void SoundOpenAL::getMinMaxDistance(float& maxDistance, float& minDistance)
{
    if (!clip_) {
        maxDistance = minDistance = 0.0f;
        return;
    }
    clip_->getMinMaxDistance(minDistance, maxDistance);
}

// Example: 0x200230 with play mode 1 becomes 0x200232; play mode 3 then swaps the loop bit and
// gives 0x200234. An unknown play mode selects no bits and leaves the mode as it was.
void SoundOpenAL::setMode(int playMode)
{
    if (checkError(clip_ != nullptr))
        return;
    const uint32_t bits = soundmode::playModeBits(playMode);
    // Loop bits replace each other; every other bit adds to the mode.
    if (bits & soundmode::kLoopBits)
        mode_ = (mode_ & ~(soundmode::kLoopBits | soundmode::kLoopOff)) | bits;
    else
        mode_ |= bits;
    // Streams play through once; the loop applies to samples.
    clip_->setLooping(!clip_->isStream() && (mode_ & soundmode::kLoopBits) != 0);
}

// Answers null when there is no device or clip, or when the device gives no voice; the channel
// list is then left untouched.
ChannelOpenAL* SoundOpenAL::startChannel(SoundSystemInterface* system, bool paused)
{
    platform::AudioDevice* device = deviceOf(system);
    if (!device || !clip_) {
        checkError(false);
        return nullptr;
    }
    const platform::VoiceHandle voice = device->play(*clip_, paused);
    if (checkError(!voice.isNone()))
        return nullptr;
    // Instances that ended by themselves go before a new one is kept, or a
    // footstep played all session long would pile up channels without end.
    channels_.erase(std::remove_if(channels_.begin(), channels_.end(),
                                   [](const std::unique_ptr<ChannelOpenAL>& c) { return !c->isPlaying(); }),
                    channels_.end());
    // The list owns the channel and callers get a bare pointer. Growing the vector does not move
    // the object, but the pointer dies once the channel is pruned above, or removed by stopChannel
    // or stopAll.
    channels_.push_back(std::make_unique<ChannelOpenAL>(*device, voice));
    return channels_.back().get();
}

ChannelInterface* SoundOpenAL::playOnChannel(SoundSystemInterface* system, ChannelInterface* channel, float volume,
                                             bool paused, bool fadeIn)
{
    platform::AudioDevice* device = deviceOf(system);
    ChannelOpenAL* target = nullptr;
    // The caller's pointer is only compared, not followed, so null or a channel that is no longer
    // in the list simply falls through to playRestart.
    for (auto& own : channels_) {
        if (own.get() == channel)
            target = own.get();
    }
    if (!target)
        return playRestart(system, volume, paused, fadeIn, false);
    if (!device || !clip_) {
        checkError(false);
        return nullptr;
    }
    const platform::VoiceHandle voice = device->play(*clip_, paused, target->getHandle());
    checkError(!voice.isNone());
    target->setHandle(voice);
    target->setVolume(volume);
    if (fadeIn) {
        target->setVolume(kFadeInStartVolume);
        fadeTo(volume, kFadeInMs);
    }
    return target;
}

ChannelInterface* SoundOpenAL::playFadeIn(SoundSystemInterface* system, bool paused, float volume, uint32_t ms)
{
    ChannelOpenAL* channel = startChannel(system, paused);
    if (!channel)
        return nullptr;
    channel->setVolume(kFadeInStartVolume);
    fadeTo(volume, ms);
    return channel;
}

// Reuses the oldest channel if there is one, cutting off what it plays, and starts a channel only
// when the list is empty.
ChannelInterface* SoundOpenAL::playRestart(SoundSystemInterface* system, float volume, bool paused, bool fadeIn,
                                           bool holdAtSilence)
{
    ChannelOpenAL* channel = nullptr;
    if (!channels_.empty()) {
        platform::AudioDevice* device = deviceOf(system);
        channel = channels_.front().get();
        if (!device || !clip_) {
            checkError(false);
            return nullptr;
        }
        channel->stop();
        const platform::VoiceHandle voice = device->play(*clip_, paused, channel->getHandle());
        checkError(!voice.isNone());
        channel->setHandle(voice);
    } else {
        channel = startChannel(system, paused);
        if (!channel)
            return nullptr;
    }
    channel->setVolume(volume);
    // Stays in force for later fades until the next playRestart. With fadeIn it turns the ramp
    // downwards, from 0.1 to 0, and updateFade then keeps the channels alive at silence.
    holdAtSilence_ = holdAtSilence;
    if (fadeIn) {
        channel->setVolume(kFadeInStartVolume);
        fadeTo(holdAtSilence ? 0.0f : volume, kFadeInMs);
    }
    return channel;
}

ChannelInterface* SoundOpenAL::playNew(SoundSystemInterface* system, float volume)
{
    ChannelOpenAL* channel = startChannel(system, false);
    if (channel)
        channel->setVolume(volume);
    return channel;
}

// Takes the first ended channel before adding another, so repeated effects reuse channel objects.
ChannelInterface* SoundOpenAL::play3DReuse(SoundSystemInterface* system, float volume, const Vector3& position,
                                           const Vector3& velocity, bool startPaused)
{
    platform::AudioDevice* device = deviceOf(system);
    ChannelOpenAL* channel = nullptr;
    for (auto& own : channels_) {
        if (!own->isPlaying()) {
            channel = own.get();
            break;
        }
    }
    if (channel) {
        if (!device || !clip_) {
            checkError(false);
            return nullptr;
        }
        // Started paused whatever the caller asked, so that volume and position are set before
        // anything is heard; resume follows at the end.
        const platform::VoiceHandle voice = device->play(*clip_, true, channel->getHandle());
        if (checkError(!voice.isNone()))
            return nullptr;
        channel->setHandle(voice);
    } else {
        channel = startChannel(system, true);
        if (!channel)
            return nullptr;
    }
    channel->setVolume(volume);
    if (is3D())
        checkError(channel->set3DAttributes(position, velocity));
    if (!startPaused)
        channel->resume();
    return channel;
}

// Adds a channel each time instead of taking over an ended one. The two unnamed flags have no
// effect.
ChannelInterface* SoundOpenAL::play3D(SoundSystemInterface* system, float volume, bool, bool, const Vector3& position,
                                      const Vector3& velocity)
{
    // Started paused and left paused: 3D sounds wait for their release
    // (activateSound3D). Only this instance is held; instances already
    // released keep playing.
    ChannelOpenAL* channel = startChannel(system, true);
    if (!channel)
        return nullptr;
    channel->setVolume(volume);
    if (is3D())
        checkError(channel->set3DAttributes(position, velocity));
    return channel;
}

void SoundOpenAL::setChannel3DAttributes(ChannelInterface* channel, const Vector3& position, const Vector3& velocity)
{
    // An instance that has ended has nowhere to move. Called for every
    // moving source every step: whether its voice is still its own is
    // enough; a voice that finished this step is taken back by the next
    // update, and moving it meanwhile changes nothing.
    if (!owns(channel) || !device_ || !device_->isValid(channel->getHandle()))
        return;
    checkError(channel->set3DAttributes(position, velocity));
}

void SoundOpenAL::setPaused(bool paused)
{
    for (auto& channel : channels_) {
        if (!channel->isPlaying())
            continue;
        if (paused)
            channel->pause();
        else
            channel->resume();
    }
}

// Unlike stopAll, keeps the channel objects, so pointers held by callers stay valid and the play
// methods can reuse them.
void SoundOpenAL::haltChannels()
{
    for (auto& channel : channels_)
        channel->stop();
}

void SoundOpenAL::stopAll()
{
    // Channels that already ended have nothing left to stop.
    for (auto& channel : channels_) {
        if (channel->isPlaying())
            checkError(channel->stop());
    }
    channels_.clear();
}

// Answers whether the sound has no channels left, not whether the given one was found.
bool SoundOpenAL::stopChannel(ChannelInterface* channel)
{
    for (auto it = channels_.begin(); it != channels_.end(); ++it) {
        if (it->get() == channel) {
            if ((*it)->isPlaying())
                checkError((*it)->stop());
            channels_.erase(it);
            break;
        }
    }
    return channels_.empty();
}

void SoundOpenAL::fadeTo(float target, uint32_t ms)
{
    if (channels_.empty())
        return;
    // The oldest channel supplies the starting level, so a play method must set its volume before
    // calling this. A fade begun during another continues from the level reached.
    fadeStartVolume_ = channels_.front()->getVolume();
    currentVolume_ = fadeStartVolume_;
    fadeChange_ = target - currentVolume_;
    fadeProgress_ = 0.0f;
    fading_ = true;
    fadeStart_ = platform::timeGetTime();
    fadeTarget_ = target;
    fadeDuration_ = ms;
}

// Start time and duration stay as they were. Example: halfway from 0.2 to 1.0 the level is 0.6;
// with a new target of 0.6 the halfway level becomes 0.2 + 0.2 = 0.4.
void SoundOpenAL::setFadeTarget(float volume)
{
    fadeTarget_ = volume;
    // The ramp heads for the new target from where it started.
    fadeChange_ = volume - fadeStartVolume_;
}

bool SoundOpenAL::isPlaying()
{
    for (auto& channel : channels_) {
        if (channel->isPlaying())
            return true;
    }
    return false;
}

// A 3D sound counts as busy even with no channel playing.
bool SoundOpenAL::isBusy() { return fading_ || isPlaying() || is3D(); }

// -1 means there is no channel, which keeps it distinct from a silent one at 0.
float SoundOpenAL::getVolume() { return channels_.empty() ? -1.0f : channels_.front()->getVolume(); }

void SoundOpenAL::setVolume(float volume)
{
    for (auto& channel : channels_)
        channel->setVolume(volume);
}

// Only stores the request, replacing an earlier one; getNextSong hands it out.
void SoundOpenAL::setNextSong(const std::string& name, float volume, uint32_t ms)
{
    auto next = std::make_unique<NextSong>();
    next->name = name;
    next->volume = volume;
    next->ms = ms;
    nextSong_ = std::move(next);
}

void SoundOpenAL::updateFade(float, float musicVolume, float effectsVolume)
{
    if (!fading_)
        return;
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is 512 ms.
    const uint32_t elapsed = platform::timeGetTime() - fadeStart_;
    // Example: from 0.1 to 0.9 over 1000 ms, 250 ms in gives 0.1 + 250 * 0.8 / 1000 = 0.3. A
    // duration of 0 never enters this branch, so nothing is divided by zero and the target applies
    // at once.
    if (elapsed < fadeDuration_) {
        fadeProgress_ = static_cast<float>(elapsed) * fadeChange_ / static_cast<float>(fadeDuration_);
        currentVolume_ = fadeStartVolume_ + fadeProgress_;
        setVolume(currentVolume_);
        return;
    }
    // Assigning the target itself, not a computed sum, makes the exact comparison with 0 below
    // reliable.
    currentVolume_ = fadeTarget_;
    setVolume(currentVolume_);
    fadeProgress_ = 0.0f;
    fading_ = false;
    // Kind 0 follows the effects volume, all other kinds the music volume. While that volume is 0,
    // a finished fade to silence leaves the channels in place.
    const float categoryVolume = kind_ == 0 ? effectsVolume : musicVolume;
    if (currentVolume_ == 0.0f && !holdAtSilence_ && categoryVolume != 0.0f)
        stopAll();
}

bool SoundOpenAL::owns(const ChannelInterface* channel) const
{
    if (!channel)
        return false;
    for (const auto& own : channels_) {
        if (own.get() == channel)
            return true;
    }
    return false;
}
