#pragma once

#include "engine/sound/ChannelHandle.h"
#include "platform/math/Math3D.h"
#include "platform/sound/AudioDevice.h"

// One playing instance of a sound. Owned by its sound (SoundInterface);
// outside holders keep its ChannelHandle. Main thread only.
class ChannelInterface {
public:
    ChannelInterface() : handle_(channelregistry::add(this)) { }
    virtual ~ChannelInterface() { channelregistry::remove(handle_); }
    ChannelInterface(const ChannelInterface&) = delete;
    ChannelInterface& operator=(const ChannelInterface&) = delete;

    virtual bool isPlaying() = 0; // playing or paused
    virtual bool isPaused() = 0;
    virtual bool resume() = 0;
    virtual bool pause() = 0;
    virtual bool set3DAttributes(const Vector3& position, const Vector3& velocity) = 0;
    virtual platform::VoiceHandle getHandle() const = 0;
    virtual void setHandle(platform::VoiceHandle voice) = 0;
    virtual bool stop() = 0;
    virtual float getVolume() = 0;
    virtual bool setVolume(float volume) = 0;

    ChannelHandle handle() const { return handle_; }

private:
    ChannelHandle handle_;
};
