#pragma once
// "colorEffect": the full-screen fade to a colour that scripts start with
// "activeFadeToColor" and end with "removeFade". When a timed fade ends by
// itself it runs its end action (the game lets the pause menu open again).
// Owned by the renderer; main thread only.

#include "render/frame/Effect.h"

#include <functional>

class InstanceShader;

class ShowColorEffect : public Effect {
public:
    using EndAction = std::function<void()>;

    static constexpr const char* kTechnique = "colorTechnique";

    // Queues its variant's request on the renderer (when there is one).
    explicit ShowColorEffect(Render* render);

    // The image so far towards the colour by the alpha ("color", "delta").
    void render(ContextRender* context, float alpha, const Matrix& viewProjection, RenderToTexture* source, float width,
                float height) override;

    void onEnd() override
    {
        if (endAction_)
            endAction_();
    }
    void setEndAction(EndAction action) { endAction_ = std::move(action); }

    // Red, green, blue as given (0 to 1 for the usual range; not clamped).
    void setColor(float red, float green, float blue)
    {
        color_[0] = red;
        color_[1] = green;
        color_[2] = blue;
    }
    const float* getColor() const { return color_; }
    InstanceShader* getVariant() const { return variant_; }

private:
    InstanceShader* variant_ = nullptr; // served by the renderer's upload step
    float color_[3] = {0.0f, 0.0f, 0.0f};
    EndAction endAction_;
};
