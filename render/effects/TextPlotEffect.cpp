#include "render/effects/TextPlotEffect.h"

void TextPlotEffect::setText(float duration, float fadeIn, float fadeOut, uint32_t colour, const std::string& face,
                             int height, int weight, int format, bool italic, const TextRect& rect)
{
    font_ = nullptr;
    for (const auto& font : fonts_) {
        if (font->getFace() == face && font->getHeight() == height && font->getWeight() == weight &&
            font->isItalic() == italic) {
            font_ = font.get();
            break;
        }
    }
    if (!font_) {
        fonts_.push_back(std::make_unique<Font>(colour, height, face, weight, format, italic));
        font_ = fonts_.back().get();
    }
    font_->setColour(colour);
    font_->setFormat(format);
    text_.clear();
    setTimes(duration, fadeIn, fadeOut);
    rect_ = rect;
}

void TextPlotEffect::setColour(uint32_t colour)
{
    if (font_)
        font_->setColour(colour);
}
