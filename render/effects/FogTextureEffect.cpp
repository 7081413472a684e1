/*
 * Draws the fog as one screen pass whose parameters come from the renderer's current camera, read
 * afresh on each draw, and from the depth target and cube map set beforehand.
 */
#include "render/effects/FogTextureEffect.h"

#include "render/effects/ScreenPass.h"
#include "render/frame/CameraView.h"

#include <cmath>

FogTextureEffect::FogTextureEffect(Render* render) : Effect(render)
{
    screenpass::request(render, kShader, kTechnique, &variant_);
}

float FogTextureEffect::viewDistance(float fov)
{
    // A fov of pi/2 gives tan(pi/4) = 1 and so 0.5; a fov of 0 gives tan 0, where the test below
    // returns 0 instead of dividing by zero.
    const float t = std::tan(0.5f * fov);
    return t > 0.0f ? 0.5f / t : 0.0f;
}

void FogTextureEffect::render(ContextRender*, float alpha, const Matrix& viewProjection, RenderToTexture* source,
                              float width, float height)
{
    const Render* owner = getRender();
    const CameraView* camera = owner ? owner->getCamera() : nullptr;
    // The lambda below uses the camera unchecked, so this return must come first.
    if (!camera)
        return;
    screenpass::draw(variant_, viewProjection, source, width, height, [&](InstanceShader& v) {
        v.setTexture("depthTexture", depth_);
        v.setTexture("cubeTexture", cube_);
        v.setFloat("view_d", viewDistance(camera->getFov()));
        v.setFloat("aspect_ratio", camera->getAspect());
        v.setFloat("zFar", camera->getFarPlane());
        v.setVector3("front", camera->getFront());
        v.setVector3("up", camera->getUp());
        // The camera's right (up x front) is the view's left.
        v.setVector3("left", camera->getRight());
        v.setFloat("delta", alpha);
    });
}
