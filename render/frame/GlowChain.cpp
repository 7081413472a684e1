/*
 * Runs two image filters over screen quads. GlowChain blurs its input through a chain of shrinking
 * targets, each step reading the one before, then combines the levels by weight into a screen
 * target; BlurFilter applies one shader twice by way of its own target. In both, init queues the
 * shader requests and creates the targets, and render skips the draws whose variant is still null.
 */
#include "render/frame/GlowChain.h"

#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/ScreenTargets.h"
#include "render/frame/Render.h"
#include "render/frame/ShaderRequest.h"

#include <memory>

namespace {

// Every pass of the variant's technique draws the quad; false (nothing
// drawn) without a variant or when its technique does not begin.
template <class Parameters>
bool drawPasses(InstanceShader* variant, float x0, float y0, float x1, float y1, uint32_t width, uint32_t height,
                Parameters&& parameters)
{
    unsigned passes = 0;
    if (!variant || !variant->begin(&passes))
        return false;
    for (unsigned pass = 0; pass < passes; ++pass) {
        // A pass that does not begin is skipped without an endPass, and the remaining passes still
        // draw. The true returned below means that the technique began, not that each pass drew.
        if (!variant->beginPass(pass))
            continue;
        // Set between beginPass and commitChanges, so that the commit carries the values to this
        // pass's draw.
        parameters(*variant);
        variant->commitChanges();
        ContextRender::drawScreenQuad(x0, y0, x1, y1, width, height);
        variant->endPass();
    }
    variant->end();
    return true;
}

void clearColour(ContextRender* context, uint32_t color)
{
    if (context)
        context->clear(color, 1.0f, 0, true, false, false);
}

} // namespace

// ---- GlowChain ----

Matrix GlowChain::projection() { return matrixOrthoOffCenterRH(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f); }

void GlowChain::init(Render* render, uint32_t widthScreen, uint32_t heightScreen, ContextRender* context)
{
    levelCount = kLevels;
    if (render) {
        // Each request is given the address of the member it fills, so the chain has to stay in
        // place while requests are waiting.
        render->addShaderRequest(std::make_unique<ShaderRequest>(kEffect, kCutoffTechnique, &cutoffShader));
        render->addShaderRequest(std::make_unique<ShaderRequest>(kEffect, kBlurTechnique, &blurShader));
        render->addShaderRequest(std::make_unique<ShaderRequest>(kEffect, kFinalTechnique, &finalShader));
    }
    width = float(widthScreen);
    height = float(heightScreen);
    uint32_t w = widthScreen;
    uint32_t h = heightScreen;
    // w and h carry over from step to step, the width halving first and then the height. A 1280 x
    // 720 screen gives 640 x 720, 640 x 360, 320 x 360, 320 x 180 and so on; halves round down, so
    // 45 becomes 22.
    for (int level = 0; level < kLevels; ++level) {
        for (int32_t vertical = 0; vertical < 2; ++vertical) {
            if (vertical)
                h /= 2;
            else
                w /= 2;
            GlowTarget& step = steps[size_t(2 * level + vertical)];
            step.vertical = vertical;
            step.width = float(w);
            step.height = float(h);
            step.target.create(context, w, h, gpu::Format::A8R8G8B8, gpu::Format::Unknown, false);
        }
    }
}

void GlowChain::setWeights(float w0, float w1, float w2, float w3, float w4) { levelWeights = {w0, w1, w2, w3, w4}; }

void GlowChain::render(InterfaceTexture* input, ContextRender* context, uint32_t outputWidth, uint32_t outputHeight)
{
    const Matrix viewProjection = projection();
    if (blurShader)
        blurShader->setMatrix("viewProjection", viewProjection);
    InterfaceTexture* source = input;
    float sourceWidth = width;
    float sourceHeight = height;
    // levelCount can shorten the chain, and kSteps bounds the index whatever levelCount holds.
    for (int i = 0; i < levelCount * 2 && i < kSteps; ++i) {
        GlowTarget& step = steps[size_t(i)];
        // One texel of the source along the step's axis. At 1280 x 720 the first step gets 1/1280
        // in x, and the second, reading the 640 x 720 target, gets 1/720 in y. The first step uses
        // the size given to init, not one asked of the input.
        const float direction[3] = {step.vertical ? 0.0f : 1.0f / sourceWidth,
                                    step.vertical ? 1.0f / sourceHeight : 0.0f, 0.0f};
        if (blurShader) {
            blurShader->setVector3("glow_dir", direction);
            step.target.begin(context);
            clearColour(context, kStepClearColor);
            drawPasses(blurShader, 0.0f, 0.0f, 1.0f, 1.0f, uint32_t(step.width), uint32_t(step.height),
                       [&](InstanceShader& v) { v.setTexture("glowInputTexture", source); });
            step.target.end(context);
        }
        // Moved on only after the step has ended, so that a target is not read while it is being
        // drawn to.
        source = &step.target;
        sourceWidth = step.width;
        sourceHeight = step.height;
    }

    RenderToTexture* output = screenTargetA();
    // Without the final shader or the output, the blur steps have run but nothing is combined.
    if (!finalShader || !output)
        return;
    static constexpr const char* kLevelTextures[kLevels] = {"glow0Texture", "glow1Texture", "glow2Texture",
                                                            "glow3Texture", "glow4Texture"};
    static constexpr const char* kLevelWeights[kLevels] = {"w0", "w1", "w2", "w3", "w4"};
    // The vertical step holds a level's finished blur, so level 2 reads steps[5]. The loop covers
    // kLevels levels, whatever levelCount is.
    for (int level = 0; level < kLevels; ++level) {
        finalShader->setTexture(kLevelTextures[level], &steps[size_t(2 * level + 1)].target);
        finalShader->setFloat(kLevelWeights[level], levelWeights[size_t(level)]);
    }
    finalShader->setMatrix("viewProjection", viewProjection);
    output->begin(context);
    drawPasses(finalShader, 0.0f, 0.0f, 1.0f, 1.0f, outputWidth, outputHeight, [](InstanceShader&) {});
    output->end(context);
}

// ---- BlurFilter ----

Matrix BlurFilter::projection() { return matrixOrthoOffCenterRH(-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f); }

void BlurFilter::init(Render* render, uint32_t width, uint32_t height, ContextRender* context)
{
    if (render)
        render->addShaderRequest(std::make_unique<ShaderRequest>(kEffect, kTechnique, &shader));
    target.create(context, width, height, gpu::Format::A8R8G8B8, gpu::Format::Unknown, false);
}

void BlurFilter::render(InterfaceTexture* source, RenderToTexture* output, ContextRender* context, uint32_t width,
                        uint32_t height)
{
    if (!shader || !output)
        return;
    // A zero size gives 0 instead of dividing by zero.
    const float invResolutions[3] = {width ? 1.0f / float(width) : 0.0f, height ? 1.0f / float(height) : 0.0f, 0.0f};
    shader->setMatrix("viewProjection", projection());
    shader->setVector3("invResolutions", invResolutions);

    target.begin(context);
    clearColour(context, kClearColor);
    // The quad's corners match the -1 to 1 range of this filter's projection, where GlowChain uses
    // 0 to 1; quad and projection have to change together.
    drawPasses(shader, -1.0f, -1.0f, 1.0f, 1.0f, width, height,
               [&](InstanceShader& v) { v.setTexture("inputTexture", source); });
    target.end(context);

    // The second run filters the first run's result; source is drawn from only before output is
    // bound.
    output->begin(context);
    clearColour(context, kClearColor);
    drawPasses(shader, -1.0f, -1.0f, 1.0f, 1.0f, width, height,
               [&](InstanceShader& v) { v.setTexture("inputTexture", &target); });
    output->end(context);
}
