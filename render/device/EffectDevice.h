#pragma once
// The effect backend for the device a ContextRender holds: GL programs on
// the GL device, the recording null backend on the null device or when no
// device is open. Main thread only.

#include <memory>

class ContextRender;
namespace gpu {
class EffectBackend;
}

std::unique_ptr<gpu::EffectBackend> makeEffectBackend(ContextRender* context);
