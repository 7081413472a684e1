#pragma once
// Texture: a 2D texture read from a picture file (DDS, TGA, PNG, JPG, BMP).
// Cached by `LoadManager` under its path without extension, uploaded by the
// renderer's upload step, bound by materials, effects and menus. Main
// thread, except for the load task's hand-over of the bytes.

#include "render/device/FileTexture.h"

class Texture : public FileTexture {
protected:
    gpu::TextureHandle createFromBytes(ContextRender& context, std::span<const uint8_t> bytes,
                                       std::string_view path) override;
};
