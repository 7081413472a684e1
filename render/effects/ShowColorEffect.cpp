/*
 * Fades the image towards the stored colour in one screen pass, with the frame's alpha as the
 * strength.
 */
#include "render/effects/ShowColorEffect.h"

#include "render/effects/ScreenPass.h"

ShowColorEffect::ShowColorEffect(Render* render) : Effect(render)
{
    // The request holds the address of variant_, so the effect must stay in place until it is
    // served.
    screenpass::request(render, screenpass::kPostEffects, kTechnique, &variant_);
}

void ShowColorEffect::render(ContextRender*, float alpha, const Matrix& viewProjection, RenderToTexture* source,
                             float width, float height)
{
    screenpass::draw(variant_, viewProjection, source, width, height, [this, alpha](InstanceShader& v) {
        v.setVector3("color", color_);
        v.setFloat("delta", alpha);
    });
}
