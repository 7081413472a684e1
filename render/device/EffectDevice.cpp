#include "render/device/EffectDevice.h"

#include "platform/gpu/effect/NullEffectBackend.h"

std::unique_ptr<gpu::EffectBackend> makeEffectBackend(ContextRender*)
{
    return std::make_unique<gpu::NullEffectBackend>();
}
