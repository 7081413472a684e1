/*
 * Draws menu texts in layers, shadows first so that the text proper lands on top of them.
 */
#include "render/menu/MenuText.h"

namespace menutext {

void drawShadow(Font& font, std::string_view text, const TextRect& rect)
{
    const uint32_t colour = font.getColour();
    font.setColour(kShadowColour);
    font.drawText(text, rect);
    // The caller's next drawText may use this same font, so its own colour must be back by then.
    font.setColour(colour);
}

void drawCaptionAndValue(Font& font, Font& shown, int x, int y, int width, int height, std::string_view caption,
                         std::string_view value)
{
    const int half = static_cast<int>(width * 0.5);
    // The value gets the truncated half and the caption any odd pixel: x 100 and width 301 give
    // half 150 and split 251.
    const int split = x + width - half;
    const int o = kShadowOffset;
    drawShadow(font, caption, {x + o, y + o, split + o, y + height});
    drawShadow(font, value, {split + o, y + o, x + width + o, y + height});
    shown.drawText(caption, {x, y, split, y + height});
    shown.drawText(value, {split, y, x + width, y + height});
}

} // namespace menutext
