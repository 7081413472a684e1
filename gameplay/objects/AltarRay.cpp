/*
 * Fades a ray's glow in after it is switched on; enabled stays true only while the fade runs.
 */
#include "gameplay/objects/AltarRay.h"

#include "render/frame/RenderObject.h"

void AltarRay::init()
{
    if (!renderObject)
        return;
    targetGlow_ = renderObject->getGlowAlpha();
    renderObject->setGlowAlpha(glow_);
}

void AltarRay::setEnable(bool on)
{
    if (!renderObject)
        return;
    glow_ = renderObject->getGlowAlpha();
    renderObject->setVisible(on);
    enabled = on;
    if (on) {
        targetGlow_ = 1.0f;
        glowStep_ = kGlowStep;
    }
}

void AltarRay::update(float /*dt*/)
{
    if (!renderObject || !enabled)
        return;
    // Saturating lands exactly on the target of 1 set by setEnable, so the equality below holds:
    // 0.98 + 0.05 gives 1.
    glow_ = saturate(glow_ + glowStep_);
    if (glow_ == targetGlow_)
        enabled = false;
    renderObject->setGlowAlpha(glow_);
}
