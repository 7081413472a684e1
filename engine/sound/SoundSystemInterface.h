#pragma once

#include "platform/math/Math3D.h"

namespace platform {
class AudioDevice;
}

// The sound output as the sound layer sees it: start-up, the device handle
// the sounds play through, DSP effects, the 3D listener and the per-step
// update. Owned by the SoundManager; main thread (getHandle also on the
// loader thread, to create sounds).
class SoundSystemInterface {
public:
    virtual ~SoundSystemInterface() = default;
    virtual bool init() = 0;
    virtual platform::AudioDevice* getHandle() = 0;
    virtual void setEffect(int index, float value1, float value2) = 0;
    virtual void set3DListener(int listener, const Vector3& position, const Vector3& velocity, const Vector3& forward,
                               const Vector3& up) = 0;
    virtual void releaseEffects() = 0;
    virtual void update() = 0;
};
