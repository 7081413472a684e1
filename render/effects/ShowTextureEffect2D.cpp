/*
 * Blends the picture over the image by the frame's alpha, using the technique the constructor was
 * given.
 */
#include "render/effects/ShowTextureEffect2D.h"

#include "render/effects/ScreenPass.h"

ShowTextureEffect2D::ShowTextureEffect2D(Render* render, const char* technique) : Effect(render)
{
    // A derived class picks its own technique here and finds the result in the shared variant_.
    screenpass::request(render, screenpass::kPostEffects, technique, &variant_);
}

void ShowTextureEffect2D::render(ContextRender*, float alpha, const Matrix& viewProjection, RenderToTexture* source,
                                 float width, float height)
{
    if (!picture_ || !picture_->isUploaded())
        return;
    screenpass::draw(variant_, viewProjection, source, width, height, [this, alpha](InstanceShader& v) {
        v.setTexture("mixTexture", picture_);
        v.setFloat("delta", alpha);
    });
}
