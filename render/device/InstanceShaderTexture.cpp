#include "render/device/InstanceShader.h"

#include "platform/gpu/effect/Effect.h"

// Until the device's texture classes land, no texture has a device id.
void InstanceShader::setTexture(ShaderParameterHandle p, InterfaceTexture* texture)
{
    if (effect)
        effect->setTexture(p, texture ? gpu::TextureHandle{} : gpu::TextureHandle{});
}
