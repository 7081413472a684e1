/*
 * Copies the image so far and writes a text over it with a font from the effect's own cache.
 * setText chooses or makes the font and stores the times and rectangle; setString then supplies
 * the text that render draws.
 */
#include "render/effects/TextPlotEffect.h"

#include "render/effects/ScreenPass.h"

TextPlotEffect::TextPlotEffect(Render* render) : Effect(render)
{
    screenpass::request(render, screenpass::kPostEffects, kTechnique, &variant_);
}

void TextPlotEffect::render(ContextRender* context, float alpha, const Matrix& viewProjection, RenderToTexture* source,
                            float width, float height)
{
    // The copy runs before the text test, so the image passes through even when there is nothing
    // to write.
    screenpass::draw(variant_, viewProjection, source, width, height,
                     [alpha](InstanceShader& v) { v.setFloat("delta", alpha); });
    if (!font_ || text_.empty())
        return;
    // A font made before the faces were installed gets its device object now.
    if (!font_->hasDeviceFont() && context && context->isOpen())
        font_->create(*context);
    font_->drawText(text_, rect_);
}

void TextPlotEffect::setText(float duration, float fadeIn, float fadeOut, uint32_t colour, const std::string& face,
                             int height, int weight, int format, bool italic, const TextRect& rect)
{
    font_ = nullptr;
    for (const auto& font : fonts_) {
        // Colour and format are not compared, so one font serves several of them; both are set
        // anew below.
        if (font->getFace() == face && font->getHeight() == height && font->getWeight() == weight &&
            font->isItalic() == italic) {
            font_ = font.get();
            break;
        }
    }
    if (!font_) {
        fonts_.push_back(std::make_unique<Font>(colour, height, face, weight, format, italic));
        // The vector may move its unique_ptrs as it grows, but the fonts stay put, so font_
        // remains valid.
        font_ = fonts_.back().get();
        // Without an open context the font is kept as it is, and render creates its device object
        // later.
        ContextRender* context = getRender() ? getRender()->getContext() : nullptr;
        if (context && context->isOpen())
            font_->create(*context);
    }
    font_->setColour(colour);
    font_->setFormat(format);
    // The old text is dropped, so setString must come after setText.
    text_.clear();
    setTimes(duration, fadeIn, fadeOut);
    rect_ = rect;
}

void TextPlotEffect::setColour(uint32_t colour)
{
    if (font_)
        font_->setColour(colour);
}
