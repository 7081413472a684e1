#pragma once
// CubeMap: a cube texture read from a six-face DDS file (the "cubeMap"
// material type, the fog's sky). Cached by `LoadManager` in the texture
// cache, under its path without extension. Same life as Texture. Main
// thread, except for the load task's hand-over of the bytes.

#include "render/device/FileTexture.h"

class CubeMap : public FileTexture {
protected:
    gpu::TextureHandle createFromBytes(ContextRender& context, std::span<const uint8_t> bytes,
                                       std::string_view path) override;
};
