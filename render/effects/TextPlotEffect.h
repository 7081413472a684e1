#pragma once
// The screen effect that draws the subtitles of plot lines: "plot",
// "plotShadow", "tutorialPlot" and "tutorialPlotShadow". It keeps a cache of
// fonts keyed by face, height, weight and italic (colour and alignment are
// set on the font found), the current font, the text and its rectangle.
// Owned by the renderer; main thread only.

#include "render/device/Font.h"
#include "render/frame/Effect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class InstanceShader;

class TextPlotEffect : public Effect {
public:
    static constexpr const char* kTechnique = "PlainTechnique";

    // Queues its variant's request on the renderer (when there is one).
    explicit TextPlotEffect(Render* render);

    // Copies the image so far, then draws the text (when there is one) with
    // the current font in the rectangle.
    void render(ContextRender* context, float alpha, const Matrix& viewProjection, RenderToTexture* source, float width,
                float height) override;

    // Takes the cached font of that face, height, weight and italic (made,
    // with its device object on the renderer's context, when there is none)
    // with the colour and format given; the text becomes
    // empty; the times and the rectangle are stored.
    void setText(float duration, float fadeIn, float fadeOut, uint32_t colour, const std::string& face, int height,
                 int weight, int format, bool italic, const TextRect& rect);
    void setString(const std::string& text) { text_ = text; }
    void setColour(uint32_t colour); // the current font's colour (nothing without one)

    const std::string& getText() const { return text_; }
    const Font* getFont() const { return font_; }
    const TextRect& getRect() const { return rect_; }
    size_t getFontCount() const { return fonts_.size(); }
    InstanceShader* getVariant() const { return variant_; }

private:
    InstanceShader* variant_ = nullptr; // served by the renderer's upload step
    std::vector<std::unique_ptr<Font>> fonts_;
    Font* font_ = nullptr; // into fonts_
    TextRect rect_;
    std::string text_;
};
