#pragma once
// The game's device font: glyphs of one installed face (gpu::FontFaces)
// rasterised on first use into an atlas texture that grows as it fills, and
// each text drawn as one batch of alpha-blended quads into the current
// target, clipped to its rectangle. Main thread only.

#include "platform/gpu/Device.h"
#include "platform/gpu/FontFaces.h"
#include "render/device/ContextRender.h"
#include "render/device/DeviceFont.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class GlyphAtlasFont : public DeviceFont {
public:
    static constexpr uint32_t kAtlasWidth = 512;      // pixels
    static constexpr uint32_t kMaxAtlasHeight = 4096; // pixels

    // Takes the font (released with this object); `device` is the context's.
    GlyphAtlasFont(std::weak_ptr<gpu::Device> device, gpu::FontHandle font);
    ~GlyphAtlasFont() override;
    GlyphAtlasFont(const GlyphAtlasFont&) = delete;
    GlyphAtlasFont& operator=(const GlyphAtlasFont&) = delete;

    void drawText(std::string_view text, const TextRect& rect, int format, uint32_t argb) override;

    // Pixels from one line's top to the next.
    int getLineHeight() const { return info_.lineHeight; }
    // The width of one line of text, pixels.
    int measure(std::string_view line);

private:
    struct Glyph {
        bool made = false;
        bool placed = false; // has pixels in the atlas
        uint32_t x = 0, y = 0, width = 0, height = 0;
        int left = 0, top = 0, advance = 0;
    };

    const Glyph& glyph(uint8_t character);
    bool place(Glyph& entry, const gpu::FontGlyph& bitmap);
    bool prepareDevice(gpu::Device& device);
    void addQuad(const Glyph& g, int x, int y, const TextRect& clip, float targetW, float targetH);

    std::weak_ptr<gpu::Device> device_;
    gpu::FontHandle font_;
    gpu::FontInfo info_;
    std::array<Glyph, 256> glyphs_{};
    std::vector<uint8_t> coverage_; // the atlas, one byte per pixel
    uint32_t atlasHeight_ = 64;
    uint32_t shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool dirty_ = false;
    bool full_ = false;
    gpu::TextureHandle texture_;
    uint32_t textureHeight_ = 0;
    gpu::ProgramHandle program_;
    bool programTried_ = false;
    int tintLocation_ = -1;
    int samplerLocation_ = -1;
    std::vector<QuadVertex> vertices_; // reused per draw
};
