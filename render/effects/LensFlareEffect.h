#pragma once
// "lensFlareEffect": the sun's lens flare, always on. Each frame it copies
// the image so far; then, when the sun stands on screen (projected z at most
// 1, x and y within -1.1..1.1) and none of five rays from the camera to the
// sun and the corners of its box hits anything, it draws the eight flare
// sprites along the line from the sun through the screen's centre.
// The sun is the world object "meshes_sol" (which has no collision body); a
// world without one shows no flare. Owned by the renderer; main thread only.

#include "platform/math/Math3D.h"
#include "render/effects/ShowTextureEffect2D.h"

#include <functional>

class InterfaceWorldObject;

class LensFlareEffect : public ShowTextureEffect2D {
public:
    static constexpr const char* kTechnique = "lensFlareTechnique";
    static constexpr const char* kCopyTechnique = "PlainTechnique";
    static constexpr int kElements = 8;
    static constexpr float kScreenMargin = 1.1f; // projected |x|, |y| up to which the flare shows
    // Along the flare axis (sun towards the opposite point) and half sizes.
    static constexpr float kOffsets[kElements] = {-3.0f, -0.75f, 0.0f, 0.2125f, 0.25f, 0.5625f, 1.125f, 2.5f};
    static constexpr float kSizes[kElements] = {0.2f, 0.05f, 0.05f, 0.05f, 0.05f, 0.075f, 0.17f, 0.45f};

    // True when something lies on the segment (a physics ray against every
    // collision group by default).
    using RayTest = std::function<bool(const Vector3& from, const Vector3& to)>;

    // Queues both variants' requests; the picture is set with setTexture.
    LensFlareEffect(Render* render, InterfaceWorldObject* sun);

    void render(ContextRender* context, float alpha, const Matrix& viewProjection, RenderToTexture* source, float width,
                float height) override;

    // Whether the flare is drawn this frame, and where the sun is (projected,
    // y negated).
    bool isFlareVisible(Vector3* projected = nullptr) const;
    // The flare axis's angle for "spin" from the projected sun.
    static float spinOf(float x, float y);

    void setRayTest(RayTest test) { rayTest_ = std::move(test); }
    void setSun(InterfaceWorldObject* sun) { sun_ = sun; }
    InterfaceWorldObject* getSun() const { return sun_; }
    InstanceShader* getCopyVariant() const { return copyVariant_; }

private:
    InterfaceWorldObject* sun_;
    InstanceShader* copyVariant_ = nullptr;
    RayTest rayTest_;
};
