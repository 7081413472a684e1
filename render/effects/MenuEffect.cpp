/*
 * Lays the menu picture over the image in a screen pass, ignoring the frame's alpha.
 */
#include "render/effects/MenuEffect.h"

#include "render/effects/ScreenPass.h"

MenuEffect::MenuEffect(Render* render) : Effect(render)
{
    screenpass::request(render, screenpass::kPostEffects, kTechnique, &variant_);
}

void MenuEffect::render(ContextRender*, float, const Matrix& viewProjection, RenderToTexture* source, float width,
                        float height)
{
    // Returning here skips the whole pass, so the source image is not drawn either.
    if (!picture_ || !picture_->isUploaded())
        return;
    screenpass::draw(variant_, viewProjection, source, width, height, [this](InstanceShader& v) {
        v.setTexture("mixTexture", picture_);
        v.setFloat("delta", 1.0f);
    });
}
