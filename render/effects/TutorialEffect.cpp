#include "render/effects/TutorialEffect.h"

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
    stepAcross_ = sheetWidth != 0.0f ? frameWidth / sheetWidth : 0.0f;
    stepDown_ = sheetHeight != 0.0f ? frameHeight / sheetHeight : 0.0f;
}
