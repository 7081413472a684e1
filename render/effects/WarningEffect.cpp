#include "render/effects/WarningEffect.h"

#include "gameplay/objects/InterfaceWorldObject.h"
#include "gameplay/triggers/Trigger.h"
#include "render/effects/ScreenPass.h"

#include <algorithm>

WarningEffect::WarningEffect(Render* render) : Effect(render)
{
    screenpass::request(render, screenpass::kPostEffects, kTechnique, &variant_);
}

void WarningEffect::setZone(const Trigger* zone)
{
    zone_ = zone;
    range_ = zone ? vec3Length(zone->getMax() - zone->getMin()) * 0.5f : 0.0f;
}

float WarningEffect::distance() const
{
    return watched_ && zone_ ? vec3Length(watched_->getPosition() - zone_->getPosition()) : 0.0f;
}

void WarningEffect::updateDistance() { startDistance_ = distance(); }

float WarningEffect::getStrength() const
{
    // A zone whose range does not lie beyond the start (the girl started at
    // or past the half diagonal, or the box is off its trigger's centre)
    // would divide by zero or turn the vignette inside out: no warning then.
    const float span = range_ - startDistance_;
    if (!watched_ || !zone_ || !(span > 0.0f))
        return 0.0f;
    return std::clamp((distance() - startDistance_) / span, 0.0f, 1.0f);
}

void WarningEffect::render(ContextRender*, float, const Matrix& viewProjection, RenderToTexture* source, float width,
                           float height)
{
    if (!picture_ || !picture_->isUploaded())
        return;
    const float strength = getStrength();
    screenpass::draw(variant_, viewProjection, source, width, height, [this, strength](InstanceShader& v) {
        v.setTexture("mixTexture", picture_);
        v.setFloat("delta", strength);
    });
}
