#pragma once
// The drawable object behind a Font: one face at one height, weight and
// italic flag, that draws a whole text into a rectangle of the current
// target with alignment flags and a colour. GlyphAtlasFont is the game's;
// tests put recorders in its place. Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>

class ContextRender;

// A rectangle in target pixels; right and bottom are exclusive.
struct TextRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const TextRect&) const = default;
};

// Alignment flags of text: left and top are 0.
constexpr int kTextCenter = 1;
constexpr int kTextRight = 2;
constexpr int kTextVCenter = 4;
constexpr int kTextBottom = 8;

class DeviceFont {
public:
    virtual ~DeviceFont() = default;
    // Each byte of `text` is one Latin-1 character; "\n" starts a line. The
    // block is aligned in the rectangle by `format` and clipped to it.
    virtual void drawText(std::string_view text, const TextRect& rect, int format, uint32_t argb) = 0;

    // The game's font of the installed faces (gpu::FontFaces) on the
    // context's device; null when no installed face fits or there is no
    // device.
    static std::unique_ptr<DeviceFont> create(ContextRender& context, int height, int weight, bool italic,
                                              std::string_view face);
};
