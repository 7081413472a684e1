#pragma once
// The gpu::Device effects are created on for a ContextRender: the context's
// device, or none when no device is open. Main thread only.

class ContextRender;
namespace gpu {
class Device;
}

gpu::Device* effectDeviceOf(ContextRender* context);
