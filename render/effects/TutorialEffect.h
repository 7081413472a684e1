#pragma once
// The two shared effects that draw tutorial sprite sheets:
// "tutorialAnimationsEffect" and "tutorialControlsEffect". The animation
// that started it last hands over its sheet, its layout and its frame
// number, which the effect reads every frame (shared, so it stays readable
// after the animation has gone).
// Owned by the renderer; main thread only.

#include "platform/math/Math3D.h"
#include "render/frame/Effect.h"

#include <memory>

class InstanceShader;
class InterfaceTexture;

class TutorialEffect : public Effect {
public:
    static constexpr const char* kTechnique = "tutorialTechnique";

    // Queues its variant's request on the renderer (when there is one).
    explicit TutorialEffect(Render* render);

    // The current frame of the sheet in a rectangle of the frame's size
    // times the scale around the position; nothing until the sheet is
    // uploaded.
    void render(ContextRender* context, float alpha, const Matrix& viewProjection, RenderToTexture* source, float width,
                float height) override;

    // Stores the times, the frame size (pixels), the sheet layout, the
    // scale, the centre (fractions of the screen) and the frame number; the
    // frame steps across and down are 1/columns and 1/rows of the sheet.
    void setSpriteAnimation(float duration, float fadeIn, float fadeOut, float frameWidth, float frameHeight, int rows,
                            int columns, float scale, const Vector2& position, std::shared_ptr<const int> frame);
    void setTexture(InterfaceTexture* sheet) override { sheet_ = sheet; }

    InterfaceTexture* getTexture() const { return sheet_; }
    int getCurrentFrame() const { return frame_ ? *frame_ : 0; }
    float getFrameWidth() const { return frameWidth_; }
    float getFrameHeight() const { return frameHeight_; }
    float getFrameStepAcross() const { return stepAcross_; } // fraction of the sheet
    float getFrameStepDown() const { return stepDown_; }     // fraction of the sheet
    int getRows() const { return rows_; }
    int getColumns() const { return columns_; }
    float getScale() const { return scale_; }
    const Vector2& getPosition() const { return position_; }
    InstanceShader* getVariant() const { return variant_; }

private:
    InstanceShader* variant_ = nullptr; // served by the renderer's upload step
    InterfaceTexture* sheet_ = nullptr; // the resource cache's
    std::shared_ptr<const int> frame_;
    float frameWidth_ = 0.0f;
    float frameHeight_ = 0.0f;
    float stepAcross_ = 0.0f;
    float stepDown_ = 0.0f;
    int rows_ = 0;
    int columns_ = 0;
    float scale_ = 1.0f;
    Vector2 position_;
};
