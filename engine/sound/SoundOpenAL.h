#pragma once

#include "engine/sound/ChannelOpenAL.h"
#include "engine/sound/SoundInterface.h"

#include <vector>

namespace platform {
class AudioClip;
}

// A sound over the platform audio device: a whole sample or a stream, its
// channels (oldest first), the fade on the millisecond clock and the hold at
// silence. Failed calls write "FMOD error! %s" with the device's reason.
// Made on the loader thread, then main thread only; owned by SoundManager.
class SoundOpenAL : public SoundInterface {
public:
    static constexpr float kFadeInStartVolume = 0.1f;
    static constexpr uint32_t kFadeInMs = 1000;

    // `dimension` 2 is a 3D sound; `kind` is the sound list's "soundType".
    SoundOpenAL(std::string name, int dimension, int kind);
    ~SoundOpenAL() override;

    bool load(SoundSystemInterface* system, int playMode, float minDistance, float maxDistance) override;
    void setMinMaxDistance(float maxDistance, float minDistance) override;
    void getMinMaxDistance(float& maxDistance, float& minDistance) override;
    void setMode(int playMode) override;
    uint32_t getMode() const override { return mode_; }
    ChannelInterface* playOnChannel(SoundSystemInterface* system, ChannelInterface* channel, float volume, bool paused,
                                    bool fadeIn) override;
    ChannelInterface* playFadeIn(SoundSystemInterface* system, bool paused, float volume, uint32_t ms) override;
    ChannelInterface* playRestart(SoundSystemInterface* system, float volume, bool paused, bool fadeIn,
                                  bool holdAtSilence) override;
    ChannelInterface* playNew(SoundSystemInterface* system, float volume) override;
    ChannelInterface* play3DReuse(SoundSystemInterface* system, float volume, const Vector3& position,
                                  const Vector3& velocity, bool startPaused) override;
    ChannelInterface* play3D(SoundSystemInterface* system, float volume, bool paused, bool ignored,
                             const Vector3& position, const Vector3& velocity) override;
    void setChannel3DAttributes(ChannelInterface* channel, const Vector3& position, const Vector3& velocity) override;
    void setPaused(bool paused) override;
    void haltChannels() override;
    void stopAll() override;
    bool stopChannel(ChannelInterface* channel) override;
    void fadeTo(float target, uint32_t ms) override;
    bool isPlaying() override;
    bool isBusy() override;
    bool isFading() const override { return fading_; }
    float getVolume() override;
    void setVolume(float volume) override;
    bool is3D() const override;
    bool isMusic() const override { return kind_ == 3; }
    bool isKind2() const override { return kind_ == 2; }
    float getFadeTarget() const override { return fadeTarget_; }
    void setFadeTarget(float volume) override;
    const NextSong* getNextSong() const override { return nextSong_.get(); }
    void setNextSong(const std::string& name, float volume, uint32_t ms) override;
    void updateFade(float dt, float musicVolume, float effectsVolume) override;
    bool hasNoChannels() const override { return channels_.empty(); }
    bool owns(const ChannelInterface* channel) const override;

    uint32_t getCreationFlags() const { return creationFlags_; }
    bool isStream() const;
    bool isHoldingAtSilence() const { return holdAtSilence_; }
    size_t channelCount() const { return channels_.size(); }
    ChannelOpenAL* channel(size_t index) { return channels_[index].get(); }

    // Writes the sound's error line when `ok` is false; answers !ok.
    bool checkError(bool ok) const;

private:
    ChannelOpenAL* startChannel(SoundSystemInterface* system, bool paused);
    platform::AudioDevice* deviceOf(SoundSystemInterface* system) const;

    float fadeProgress_ = 0.0f;
    float currentVolume_ = 0.0f;
    float fadeChange_ = 0.0f;
    float fadeStartVolume_ = 0.0f;
    uint32_t creationFlags_;
    bool fading_ = false;
    uint32_t fadeDuration_ = 0; // ms
    uint32_t fadeStart_ = 0;    // ms, millisecond clock
    float fadeTarget_ = 0.0f;
    std::unique_ptr<platform::AudioClip> clip_;
    platform::AudioDevice* device_ = nullptr;
    bool holdAtSilence_ = false;
    uint32_t mode_;
    std::vector<std::unique_ptr<ChannelOpenAL>> channels_;
};
