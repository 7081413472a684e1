#pragma once

#include "platform/math/Math3D.h"

#include <cstdint>
#include <memory>
#include <string>

class ChannelInterface;
class SoundSystemInterface;

// The song that follows a one-shot sound when it finishes, faded in.
struct NextSong {
    std::string name;
    float volume = 0.0f;
    uint32_t ms = 0;
    virtual ~NextSong() = default;
};

// One loaded sound with all its playing instances (channels), its fade and
// its chaining. Made and loaded on the loader thread by the SoundManager,
// which owns it; used on the main thread afterwards.
// Naming traps kept from the game: `load` answers true on failure, and
// `setMinMaxDistance` takes (max, min).
class SoundInterface {
public:
    SoundInterface(std::string name, int kind) : kind_(kind), name_(std::move(name)) { }
    virtual ~SoundInterface() = default;
    SoundInterface(const SoundInterface&) = delete;
    SoundInterface& operator=(const SoundInterface&) = delete;

    virtual bool load(SoundSystemInterface* system, int playMode, float minDistance, float maxDistance) = 0;
    virtual void setMinMaxDistance(float maxDistance, float minDistance) = 0;
    virtual void getMinMaxDistance(float& maxDistance, float& minDistance) = 0;
    virtual void setMode(int playMode) = 0;
    virtual uint32_t getMode() const = 0;
    virtual ChannelInterface* playOnChannel(SoundSystemInterface* system, ChannelInterface* channel, float volume,
                                            bool paused, bool fadeIn) = 0;
    virtual ChannelInterface* playFadeIn(SoundSystemInterface* system, bool paused, float volume, uint32_t ms) = 0;
    virtual ChannelInterface* playRestart(SoundSystemInterface* system, float volume, bool paused, bool fadeIn,
                                          bool holdAtSilence) = 0;
    virtual ChannelInterface* playNew(SoundSystemInterface* system, float volume) = 0;
    virtual ChannelInterface* play3DReuse(SoundSystemInterface* system, float volume, const Vector3& position,
                                          const Vector3& velocity, bool startPaused) = 0;
    virtual ChannelInterface* play3D(SoundSystemInterface* system, float volume, bool paused, bool ignored,
                                     const Vector3& position, const Vector3& velocity) = 0;
    virtual void setChannel3DAttributes(ChannelInterface* channel, const Vector3& position,
                                        const Vector3& velocity) = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void haltChannels() = 0;
    virtual void stopAll() = 0;
    // Stops and deletes the channel; true when the sound has none left.
    virtual bool stopChannel(ChannelInterface* channel) = 0;
    virtual void fadeTo(float target, uint32_t ms) = 0;
    virtual bool isPlaying() = 0;
    virtual bool isBusy() = 0;
    virtual bool isFading() const = 0;
    virtual float getVolume() = 0;
    virtual void setVolume(float volume) = 0;
    virtual bool is3D() const = 0;
    virtual bool isMusic() const = 0;
    virtual bool isKind2() const = 0;
    virtual float getFadeTarget() const = 0;
    virtual void setFadeTarget(float volume) = 0;
    virtual const NextSong* getNextSong() const = 0;
    virtual void setNextSong(const std::string& name, float volume, uint32_t ms) = 0;
    virtual void updateFade(float dt, float musicVolume, float effectsVolume) = 0;
    virtual bool hasNoChannels() const = 0;

    // Whether a channel is one of this sound's.
    virtual bool owns(const ChannelInterface* channel) const = 0;
    bool isLooping() const;

    int getKind() const { return kind_; }
    const std::string& getName() const { return name_; }

protected:
    int kind_;
    std::unique_ptr<NextSong> nextSong_;
    std::string name_;
};
