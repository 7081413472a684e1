#pragma once
// "xfaa": the anti-aliasing pass at the end of the chain of active effects,
// smoothing edges of the image so far. Made (and switched on for good) only
// when the configuration's render/fxaa is true. Endless. Owned by the
// renderer; main thread only.

#include "render/frame/Effect.h"

class InstanceShader;

class XFAAEffect : public Effect {
public:
    static constexpr const char* kTechnique = "XFAATechnique";

    // Queues its variant's request on the renderer (when there is one).
    explicit XFAAEffect(Render* render);

    // "widthWindow" and "heightWindow" in pixels; no "delta".
    void render(ContextRender* context, float alpha, const Matrix& viewProjection, RenderToTexture* source, float width,
                float height) override;

    InstanceShader* getVariant() const { return variant_; }

private:
    InstanceShader* variant_ = nullptr;
};
