#include "engine/sound/SystemOpenAL.h"

#include "platform/core/Log.h"

SystemOpenAL::SystemOpenAL(platform::AudioOutput output)
    : output_(output), device_(std::make_unique<platform::AudioDevice>())
{
}

SystemOpenAL::~SystemOpenAL()
{
    releaseEffects();
    device_->close();
}

bool SystemOpenAL::checkError(bool ok)
{
    if (!ok)
        debugLog("FMOD error!\n");
    return !ok;
}

bool SystemOpenAL::init()
{
    // Without a device the null output takes over, as the original's
    // no-sound output did: not an error, the game runs silently.
    if (!device_->open(output_)) {
        if (!device_->isOpen())
            checkError(false);
        debugLog("Sound output: %s\n", device_->lastError().c_str());
    }
    return device_->isOpen();
}

void SystemOpenAL::set3DListener(int listener, const Vector3& position, const Vector3& velocity, const Vector3& forward,
                                 const Vector3& up)
{
    if (listener != 0) {
        checkError(false);
        return;
    }
    checkError(device_->setListener(position, velocity, forward, up));
}

void SystemOpenAL::update() { device_->update(); }
