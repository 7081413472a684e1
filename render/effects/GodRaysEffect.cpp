/*
 * Projects the sun through the renderer's camera and passes the result to a screen pass as the
 * point the blur runs towards. The same projection answers the on-screen query, so the query and
 * the drawing agree for a given camera and sun.
 */
#include "render/effects/GodRaysEffect.h"

#include "gameplay/objects/InterfaceWorldObject.h"
#include "render/effects/ScreenPass.h"
#include "render/effects/SunProjection.h"

#include <cmath>

GodRaysEffect::GodRaysEffect(Render* render, InterfaceWorldObject* sun) : Effect(render), sun_(sun)
{
    screenpass::request(render, screenpass::kPostEffects, kTechnique, &variant_);
}

bool GodRaysEffect::projectedSun(Vector3& out) const
{
    const Render* owner = getRender();
    const CameraView* camera = owner ? owner->getCamera() : nullptr;
    if (!sun_ || !camera)
        return false;
    out = projectSun(*camera, sun_->getPosition());
    return true;
}

bool GodRaysEffect::isOnScreen(const Vector3& p)
{
    // The margin lets a sun just past the screen's edge count: x = 1.2 passes, x = 1.4 does not.
    return std::fabs(p.x) <= kScreenMargin && std::fabs(p.y) <= kScreenMargin && p.z <= 1.0f;
}

bool GodRaysEffect::isSunOnScreen() const
{
    Vector3 p;
    // The order matters: p is filled in only when projectedSun returns true.
    return projectedSun(p) && isOnScreen(p);
}

void GodRaysEffect::render(ContextRender*, float, const Matrix& viewProjection, RenderToTexture* source, float width,
                           float height)
{
    Vector3 p;
    if (!variant_ || !projectedSun(p))
        return;
    screenpass::draw(variant_, viewProjection, source, width, height, [&](InstanceShader& v) {
        v.setVector3("ScreenLightPos", p);
        v.setFloat("Density", density);
        v.setFloat("Weight", weight);
        v.setFloat("Decay", decay);
        v.setFloat("Exposure", exposure);
    });
}
