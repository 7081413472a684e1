/*
 * Supplies the cube-texture step that FileTexture::upload calls while the file bytes are still
 * held.
 */
#include "render/device/CubeMap.h"

#include "render/device/ContextRender.h"

gpu::TextureHandle CubeMap::createFromBytes(ContextRender& context, std::span<const uint8_t> bytes,
                                            std::string_view path)
{
    return context.createCubeTexture(bytes, path);
}
