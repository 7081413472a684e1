#pragma once
// The gpu::Device effects are created on for a ContextRender: the context's
// device (with the link that expires when the device is released), or none
// when no device is open. Main thread only.

#include <memory>

class ContextRender;
namespace gpu {
class Device;
}

gpu::Device* effectDeviceOf(ContextRender* context);
std::weak_ptr<gpu::Device> effectDeviceLinkOf(ContextRender* context);
