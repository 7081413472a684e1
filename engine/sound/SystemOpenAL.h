#pragma once

#include "engine/sound/SoundSystemInterface.h"
#include "platform/sound/AudioDevice.h"

#include <memory>

// The sound system over the platform audio device (OpenAL Soft): the
// default output, or the loopback or null output for tests. With no device
// it runs on the null output, silently. Owned by the SoundManager; main
// thread only, except getHandle.
class SystemOpenAL : public SoundSystemInterface {
public:
    explicit SystemOpenAL(platform::AudioOutput output = platform::AudioOutput::Device);
    ~SystemOpenAL() override;

    bool init() override;
    platform::AudioDevice* getHandle() override { return device_.get(); }
    // The effect list is empty: nothing to switch.
    void setEffect(int, float, float) override { }
    void set3DListener(int listener, const Vector3& position, const Vector3& velocity, const Vector3& forward,
                       const Vector3& up) override;
    void releaseEffects() override { }
    void update() override;

    // Writes the system's error line when `ok` is false; answers !ok.
    static bool checkError(bool ok);

private:
    platform::AudioOutput output_;
    std::unique_ptr<platform::AudioDevice> device_;
};
