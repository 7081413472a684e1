/*
 * Runs its technique over the picture so far, giving the shader the window size in pixels; the
 * alpha is ignored, so the pass does not fade.
 */
#include "render/effects/XFAAEffect.h"

#include "render/effects/ScreenPass.h"

XFAAEffect::XFAAEffect(Render* render) : Effect(render)
{
    screenpass::request(render, screenpass::kPostEffects, kTechnique, &variant_);
}

void XFAAEffect::render(ContextRender*, float, const Matrix& viewProjection, RenderToTexture* source, float width,
                        float height)
{
    screenpass::draw(variant_, viewProjection, source, width, height, [width, height](InstanceShader& v) {
        v.setFloat("widthWindow", width);
        v.setFloat("heightWindow", height);
    });
}
