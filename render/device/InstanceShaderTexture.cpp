/*
 * Binds a texture to an effect parameter by handle; a null texture binds an empty handle.
 */
#include "render/device/InstanceShader.h"

#include "platform/gpu/effect/Effect.h"
#include "render/device/InterfaceTexture.h"

void InstanceShader::setTexture(ShaderParameterHandle p, InterfaceTexture* texture)
{
    if (effect)
        effect->setTexture(p, texture ? texture->getTexture() : gpu::TextureHandle{});
}
