#include "render/device/EffectDevice.h"

// Until the context lands, no context carries a device.
gpu::Device* effectDeviceOf(ContextRender*) { return nullptr; }
