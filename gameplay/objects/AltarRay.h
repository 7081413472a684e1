#pragma once
// The ray above an altar: switched on, its glow (the alpha of its render
// record's glow colour) rises by 0.05 per update to full and then holds;
// switched off it disappears at once, keeping its glow. Without a render
// record it does nothing. Owned by its section. Main thread only.

#include "gameplay/objects/WorldObject.h"

class AltarRay : public WorldObject {
public:
    static constexpr float kGlowStep = 0.05f;

    AltarRay() : WorldObject("altarRay") { }

    // The level's glow becomes the target; the ray starts without glow.
    void init() override;
    void setEnable(bool on) override;
    void update(float dt) override;

    float getGlow() const { return glow_; }
    float getTargetGlow() const { return targetGlow_; }

private:
    float targetGlow_ = 1.0f;
    float glow_ = 0.0f;
    float glowStep_ = kGlowStep;
};
