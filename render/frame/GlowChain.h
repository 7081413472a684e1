#pragma once
// The glow chain (the bloom: the glow buffer blurred down through five
// levels, each a horizontal then a vertical step at half the size, and the
// five levels added back into screenTargetA with a weight each) and the blur
// filter that softens the shadow term of the geometry buffer in place. The
// renderer owns one of each, sets them up in its init step and draws them
// every frame. Both ask the renderer's upload step for their variants; a
// pass whose variant never came is skipped. Main thread only.

#include "platform/math/Math3D.h"
#include "render/device/RenderToTexture.h"

#include <array>
#include <cstdint>

class ContextRender;
class InstanceShader;
class InterfaceTexture;
class Render;

// One step of the glow chain: a colour target without depth, blurred in one
// direction from the step before.
struct GlowTarget {
    RenderToTexture target;
    int32_t vertical = 0; // 0: horizontal step, 1: vertical step
    float width = 0.0f;   // pixels
    float height = 0.0f;
};

class GlowChain {
public:
    static constexpr int kLevels = 5;
    static constexpr int kSteps = 2 * kLevels;
    static constexpr uint32_t kStepClearColor = 0xFF000000; // opaque black
    static constexpr const char* kEffect = "glow";
    static constexpr const char* kCutoffTechnique = "glowCutoffTech";
    static constexpr const char* kBlurTechnique = "glowTech";
    static constexpr const char* kFinalTechnique = "glowFinalPassTech";

    // No variants, size 0, no steps, weights 0, level count 0.
    GlowChain() = default;
    ~GlowChain() = default;
    GlowChain(const GlowChain&) = delete;
    GlowChain& operator=(const GlowChain&) = delete;

    // Requests the three variants of "glow" on the renderer's upload list
    // and makes the ten steps by integer halving of the screen size: the
    // horizontal step of a level halves the width, the vertical one then
    // halves the height (1280 x 720 gives 640 x 720, 640 x 360 ... 40 x 22).
    void init(Render* render, uint32_t width, uint32_t height, ContextRender* context);
    void setWeights(float w0, float w1, float w2, float w3, float w4);

    // Blurs `input` through the steps (each cleared to opaque black first)
    // and adds the vertical images of the five levels into screenTargetA,
    // which it does not clear; the blend of the final technique decides how
    // they combine with what the target holds. The output size is the
    // screen's.
    void render(InterfaceTexture* input, ContextRender* context, uint32_t outputWidth, uint32_t outputHeight);

    // The projection of every glow pass: the unit square, y growing down.
    static Matrix projection();

    float getWeight(int level) const { return levelWeights[size_t(level)]; }
    int getLevelCount() const { return levelCount; }
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    const GlowTarget& getStep(int i) const { return steps[size_t(i)]; }
    GlowTarget& getStep(int i) { return steps[size_t(i)]; }
    InstanceShader* getCutoffShader() const { return cutoffShader; }
    InstanceShader* getBlurShader() const { return blurShader; }
    InstanceShader* getFinalShader() const { return finalShader; }

private:
    InstanceShader* cutoffShader = nullptr; // requested with the others; the chain never draws with it
    InstanceShader* blurShader = nullptr;
    InstanceShader* finalShader = nullptr;
    float width = 0.0f; // the input image's size (the screen), pixels
    float height = 0.0f;
    std::array<GlowTarget, kSteps> steps; // level 0 horizontal, level 0 vertical, level 1 horizontal...
    std::array<float, kLevels> levelWeights{};
    int32_t levelCount = 0;
};

class BlurFilter {
public:
    static constexpr const char* kEffect = "blur";
    static constexpr const char* kTechnique = "blurTech";
    static constexpr uint32_t kClearColor = 0x00000000;

    BlurFilter() = default;
    ~BlurFilter() = default;
    BlurFilter(const BlurFilter&) = delete;
    BlurFilter& operator=(const BlurFilter&) = delete;

    // Requests "blurTech" of "blur" and makes the intermediate image at the
    // given size (the screen).
    void init(Render* render, uint32_t width, uint32_t height, ContextRender* context);
    // Two passes, source into the intermediate image, then that into
    // `output`, both cleared to 0 first. Source and output may be the same
    // target: pass one reads it, pass two writes it.
    void render(InterfaceTexture* source, RenderToTexture* output, ContextRender* context, uint32_t width,
                uint32_t height);

    // The projection of both passes.
    static Matrix projection();

    InstanceShader* getShader() const { return shader; }
    RenderToTexture& getTarget() { return target; }
    uint32_t getWidth() const { return target.getWidth(); }
    uint32_t getHeight() const { return target.getHeight(); }

private:
    InstanceShader* shader = nullptr;
    RenderToTexture target; // the intermediate image
};
