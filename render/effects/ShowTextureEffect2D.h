#pragma once
// "texEffect": a picture laid over the finished frame, set up by the script
// call "showTexture" and ended by "removeTexture". The picture is a cached
// texture (owned by the resource cache), or none.
// Owned by the renderer; main thread only.

#include "render/frame/Effect.h"

class InstanceShader;
class InterfaceTexture;

class ShowTextureEffect2D : public Effect {
public:
    static constexpr const char* kTechnique = "texTechnique";

    // Queues its variant's request (`technique` of "postEffects") on the
    // renderer (when there is one).
    explicit ShowTextureEffect2D(Render* render, const char* technique = kTechnique);

    // The picture over the image so far ("mixTexture", "delta"); nothing
    // until the picture is uploaded.
    void render(ContextRender* context, float alpha, const Matrix& viewProjection, RenderToTexture* source, float width,
                float height) override;

    void setTexture(InterfaceTexture* picture) override { picture_ = picture; }
    InterfaceTexture* getTexture() const { return picture_; }
    InstanceShader* getVariant() const { return variant_; }

protected:
    InstanceShader* variant_ = nullptr; // served by the renderer's upload step
    InterfaceTexture* picture_ = nullptr;
};
