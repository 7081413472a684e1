/*
 * Hands the picture's bytes and path to the render context, which makes the texture handle.
 */
#include "render/device/Texture.h"

#include "render/device/ContextRender.h"

gpu::TextureHandle Texture::createFromBytes(ContextRender& context, std::span<const uint8_t> bytes,
                                            std::string_view path)
{
    return context.createTexture(bytes, path);
}
