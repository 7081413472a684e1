#pragma once
// "menuEffect": the backdrop laid over the frame while a menu is open (the
// 16:9 or 4:3 overlay picture, chosen at start-up), always at full strength.
// Endless; the menu stack switches it on with the first menu and off with
// the last. Owned by the renderer; main thread only.

#include "render/frame/Effect.h"

class InstanceShader;
class InterfaceTexture;

class MenuEffect : public Effect {
public:
    static constexpr const char* kTechnique = "warningTechnique";

    // Queues its variant's request on the renderer (when there is one).
    explicit MenuEffect(Render* render);

    // "mixTexture" and "delta" 1; nothing until the picture is uploaded.
    void render(ContextRender* context, float alpha, const Matrix& viewProjection, RenderToTexture* source, float width,
                float height) override;

    void setTexture(InterfaceTexture* picture) override { picture_ = picture; }
    InterfaceTexture* getTexture() const { return picture_; }
    InstanceShader* getVariant() const { return variant_; }

private:
    InstanceShader* variant_ = nullptr;   // served by the renderer's upload step
    InterfaceTexture* picture_ = nullptr; // the resource cache's
};
