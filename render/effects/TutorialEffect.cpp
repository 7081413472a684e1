/*
 * Draws one frame of a sprite sheet as a screen pass over the picture so far. The constructor
 * queues the request that fills variant_, setSpriteAnimation stores the layout and shares the
 * frame counter, and render reads that counter on each draw, so the picture advances without
 * another call here. The sheet itself arrives separately through setTexture.
 */
#include "render/effects/TutorialEffect.h"

#include "render/effects/ScreenPass.h"

TutorialEffect::TutorialEffect(Render* render) : Effect(render)
{
    screenpass::request(render, screenpass::kPostEffects, kTechnique, &variant_);
}

void TutorialEffect::render(ContextRender*, float alpha, const Matrix& viewProjection, RenderToTexture* source,
                            float width, float height)
{
    if (!sheet_ || !sheet_->isUploaded())
        return;
    const float halfW = frameWidth_ * scale_ * 0.5f, halfH = frameHeight_ * scale_ * 0.5f;
    // The position is a fraction of the screen, the half sizes are pixels: x 0.5 on a 1280 wide
    // screen with a 200 pixel frame at scale 1 spans 540 to 740.
    const float centreX = position_.x * width, centreY = position_.y * height;
    const float topLeft[2] = {centreX - halfW, centreY - halfH};
    const float bottomRight[2] = {centreX + halfW, centreY + halfH};
    screenpass::draw(variant_, viewProjection, source, width, height, [&](InstanceShader& v) {
        v.setTexture("mixTexture", sheet_);
        v.setFloat("delta", alpha);
        v.setInt("currentFrame", getCurrentFrame());
        // These two shader values take the steps as fractions of the sheet, not the pixel sizes
        // held in frameWidth_ and frameHeight_.
        v.setFloat("frameWidth", stepAcross_);
        v.setFloat("frameHeight", stepDown_);
        v.setInt("rows", rows_);
        v.setInt("columns", columns_);
        v.setVector2("topLeftCorner", topLeft);
        v.setVector2("bottomRightCorner", bottomRight);
    });
}

void TutorialEffect::setSpriteAnimation(float duration, float fadeIn, float fadeOut, float frameWidth,
                                        float frameHeight, int rows, int columns, float scale, const Vector2& position,
                                        std::shared_ptr<const int> frame)
{
    setTimes(duration, fadeIn, fadeOut);
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    rows_ = rows;
    columns_ = columns;
    scale_ = scale;
    position_ = position;
    frame_ = std::move(frame);
    // One frame's share of the sheet; none for an empty layout.
    const float sheetWidth = static_cast<float>(columns) * frameWidth;
    const float sheetHeight = static_cast<float>(rows) * frameHeight;
    // Four columns of 128 pixels make a 512 wide sheet and a step of 0.25.
    stepAcross_ = sheetWidth != 0.0f ? frameWidth / sheetWidth : 0.0f;
    stepDown_ = sheetHeight != 0.0f ? frameHeight / sheetHeight : 0.0f;
}
