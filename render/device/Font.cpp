/*
 * Holds a text style and passes it with each text to a device font that create makes.
 */
#include "render/device/Font.h"

// The parts are widened before shifting, so alpha cannot reach a sign bit: 255, 16, 32, 48 packs
// to 0xFF102030.
Font::Font(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue, int height, std::string face, int weight,
           int format, bool italic)
    : Font((uint32_t{alpha} << 24) | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue, height, std::move(face),
           weight, format, italic)
{
}

Font::Font(uint32_t colour, int height, std::string face, int weight, int format, bool italic)
    : colour(colour), height(height), face(std::move(face)), weight(weight), format(format), italic(italic)
{
}

Font::~Font() = default;

bool Font::create(ContextRender& context)
{
    // A failed attempt also discards any device font held before.
    device = DeviceFont::create(context, height, weight, italic, face);
    return device != nullptr;
}

void Font::drawText(std::string_view text, const TextRect& rect)
{
    if (device && !text.empty())
        device->drawText(text, rect, format, colour);
}
