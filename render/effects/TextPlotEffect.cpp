#include "render/effects/TextPlotEffect.h"

void TextPlotEffect::setText(float duration, float fadeIn, float fadeOut, uint32_t colour, const std::string& face,
                             int height, int weight, int format, bool italic, const TextRect& rect)
{
    font_ = nullptr;
    for (const auto& font : fonts_) {
        if (font->face == face && font->height == height && font->weight == weight && font->italic == italic) {
            font_ = font.get();
            break;
        }
    }
    if (!font_) {
        auto font = std::make_unique<Font>();
        font->face = face;
        font->height = height;
        font->weight = weight;
        font->italic = italic;
        fonts_.push_back(std::move(font));
        font_ = fonts_.back().get();
    }
    font_->colour = colour;
    font_->format = format;
    text_.clear();
    setTimes(duration, fadeIn, fadeOut);
    rect_ = rect;
}

void TextPlotEffect::setColour(uint32_t colour)
{
    if (font_)
        font_->colour = colour;
}
