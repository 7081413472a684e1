#pragma once

#include "engine/sound/ChannelInterface.h"

// A channel over one voice of the platform audio device. The voice handle is
// itself generation-checked, so a voice that ended or was taken by another
// sound is left alone. Owned by its SoundOpenAL; main thread only.
class ChannelOpenAL : public ChannelInterface {
public:
    ChannelOpenAL(platform::AudioDevice& device, platform::VoiceHandle voice) : device_(device), voice_(voice) { }
    ~ChannelOpenAL() override = default;

    bool isPlaying() override { return device_.isPlaying(voice_); }
    bool isPaused() override { return device_.isPaused(voice_); }
    bool resume() override { return device_.setPaused(voice_, false); }
    bool pause() override { return device_.setPaused(voice_, true); }
    bool set3DAttributes(const Vector3& position, const Vector3& velocity) override
    {
        return device_.set3DAttributes(voice_, position, velocity);
    }
    platform::VoiceHandle getHandle() const override { return voice_; }
    void setHandle(platform::VoiceHandle voice) override { voice_ = voice; }
    bool stop() override { return device_.stop(voice_); }
    // The volume last set, also once the voice has ended.
    float getVolume() override { return volume_; }
    bool setVolume(float volume) override
    {
        volume_ = volume;
        return device_.setVolume(voice_, volume);
    }

private:
    platform::AudioDevice& device_;
    platform::VoiceHandle voice_;
    float volume_ = 1.0f;
};
