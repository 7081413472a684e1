#pragma once
// The frame's depth fog: the lit image fades towards the fog cube map seen
// along each pixel's view ray, by the depth the geometry pass wrote. Not
// registered by name: the renderer keeps it in its fog slot and draws it at
// its point of the frame with the depth target it handed over. Endless.
// Owned by the renderer; main thread only.

#include "render/frame/Effect.h"

class InstanceShader;
class InterfaceTexture;

class FogTextureEffect : public Effect {
public:
    static constexpr const char* kShader = "fog";
    static constexpr const char* kTechnique = "fogTechnique";

    // Queues its variant's request on the renderer (when there is one).
    explicit FogTextureEffect(Render* render);

    // "depthTexture", "cubeTexture", "view_d", "aspect_ratio", "zFar",
    // "front", "up", "left" of the renderer's camera, "delta"; nothing
    // without a camera.
    void render(ContextRender* context, float alpha, const Matrix& viewProjection, RenderToTexture* source, float width,
                float height) override;
    void setDepthInput(RenderToTexture* depth) override { depth_ = depth; }

    void setCubeTexture(InterfaceTexture* cube) { cube_ = cube; }
    InterfaceTexture* getCubeTexture() const { return cube_; }
    RenderToTexture* getDepthInput() const { return depth_; }
    InstanceShader* getVariant() const { return variant_; }

    // 0.5 / tan(fov / 2), fov in radians: the distance of the screen's
    // half-height plane; 0 for an orthographic camera (fov 0).
    static float viewDistance(float fov);

private:
    InstanceShader* variant_ = nullptr;
    InterfaceTexture* cube_ = nullptr; // the resource cache's
    RenderToTexture* depth_ = nullptr; // the renderer's
};
