#pragma once
// "warningEffect": the vignette that grows as the girl strays from the play
// area. Set up with its picture, the object watched (the girl), the zone (a
// trigger; its range is half its box's diagonal) and the distance from the
// zone at the start; each frame its strength is how far the watched object
// has gone from there towards the range, 0 to 1. The renderer's fade alpha
// is not used. Owned by the renderer; main thread only.

#include "render/frame/Effect.h"

class InstanceShader;
class InterfaceTexture;
class InterfaceWorldObject;
class Trigger;

class WarningEffect : public Effect {
public:
    static constexpr const char* kTechnique = "warningTechnique";

    // Queues its variant's request on the renderer (when there is one).
    explicit WarningEffect(Render* render);

    // "mixTexture" and "delta" = the strength; nothing until the picture is
    // uploaded.
    void render(ContextRender* context, float alpha, const Matrix& viewProjection, RenderToTexture* source, float width,
                float height) override;

    void setTexture(InterfaceTexture* picture) override { picture_ = picture; }
    void setObject(const InterfaceWorldObject* watched) { watched_ = watched; }
    // The zone and its range (half its box's diagonal).
    void setZone(const Trigger* zone);
    // The start distance := the watched object's distance from the zone now.
    void updateDistance();
    // (distance - start) / (range - start) clamped to 0..1; 0 without an
    // object or a zone, and when the range does not lie beyond the start.
    float getStrength() const;

    InterfaceTexture* getTexture() const { return picture_; }
    float getRange() const { return range_; }
    float getStartDistance() const { return startDistance_; }
    InstanceShader* getVariant() const { return variant_; }

private:
    float distance() const;

    InstanceShader* variant_ = nullptr;
    InterfaceTexture* picture_ = nullptr;
    const Trigger* zone_ = nullptr;
    float range_ = 0.0f;
    float startDistance_ = 0.0f;
    const InterfaceWorldObject* watched_ = nullptr;
};
