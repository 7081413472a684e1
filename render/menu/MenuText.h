#pragma once
// How the menu elements draw their texts: every text with a dark copy 2
// pixels down and to the right, drawn with the element's normal font in the
// shadow colour; captions with a value keep the value in the right half.
// Main thread only.

#include "render/device/Font.h"

#include <cstdint>
#include <string_view>

namespace menutext {

constexpr uint32_t kShadowColour = 0xFF292C28; // ARGB
constexpr int kShadowOffset = 2;               // pixels

// `text` in the rectangle with the font's colour swapped for the shadow's.
void drawShadow(Font& font, std::string_view text, const TextRect& rect);

// A caption on the left and its value in the right half of the element's
// rectangle, each with its shadow; `shown` is the selected or the normal font.
void drawCaptionAndValue(Font& font, Font& shown, int x, int y, int width, int height, std::string_view caption,
                         std::string_view value);

} // namespace menutext
