// The OpenGL 4.5 core device (first landing: not built yet).

#include "platform/gpu/GLDevice.h"

namespace gpu {

std::unique_ptr<Device> createGLDevice(const DeviceWindow&, std::string* error) {
    if (error) *error = "GL device not available";
    return nullptr;
}

} // namespace gpu
