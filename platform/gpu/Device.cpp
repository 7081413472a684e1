// The device factory.

#include "platform/gpu/Device.h"

#include "platform/gpu/GLDevice.h"
#include "platform/gpu/NullDevice.h"

namespace gpu {

// A null device asks consumeCreationFailure first, so a test can make this call fail with nullptr.
// Any backend other than Null goes to the GL factory.
std::unique_ptr<Device> createDevice(Backend backend, const DeviceWindow& window, std::string* error)
{
    if (backend == Backend::Null) {
        if (NullDevice::consumeCreationFailure()) {
            if (error)
                *error = "null device: injected failure";
            return nullptr;
        }
        return std::make_unique<NullDevice>(window.width, window.height);
    }
    return createGLDevice(window, error);
}

} // namespace gpu
