#pragma once
// The frame's light shafts: a radial blur of the buffer of the sun's
// occluders towards the sun's place on screen. Not registered by name: the
// renderer keeps it in its god-ray slot, asks isSunOnScreen and draws it at
// its point of the frame. The sun is the world object "meshes_sol"; a world
// without one has no god rays. Endless. Owned by the renderer; main thread.

#include "platform/math/Math3D.h"
#include "render/frame/Effect.h"

class InstanceShader;
class InterfaceWorldObject;

class GodRaysEffect : public Effect {
public:
    static constexpr const char* kTechnique = "godRaysTechnique";
    static constexpr float kScreenMargin = 1.3f; // projected |x|, |y| up to which the sun counts as on screen

    // Queues its variant's request on the renderer (when there is one).
    GodRaysEffect(Render* render, InterfaceWorldObject* sun);

    // "ScreenLightPos" (the projected sun, y negated), "Density", "Weight",
    // "Decay", "Exposure"; nothing without a variant, a camera or a sun.
    void render(ContextRender* context, float alpha, const Matrix& viewProjection, RenderToTexture* source, float width,
                float height) override;
    // |x|, |y| <= 1.3 and z <= 1 of the projected sun; false without one.
    bool isSunOnScreen() const override;
    // The test on a projected position.
    static bool isOnScreen(const Vector3& projected);

    float density = 0.99f;
    float weight = 0.99f;
    float decay = 0.99f;
    float exposure = 0.03f;

    void setSun(InterfaceWorldObject* sun) { sun_ = sun; }
    InterfaceWorldObject* getSun() const { return sun_; }
    InstanceShader* getVariant() const { return variant_; }

private:
    bool projectedSun(Vector3& out) const;

    InstanceShader* variant_ = nullptr;
    InterfaceWorldObject* sun_;
};
