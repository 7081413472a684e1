#pragma once
// What every screen effect does to draw: ask the renderer for its variant
// once (the slot stays empty until the upload step serves it, and an effect
// with an empty slot draws nothing), then per pass of the technique set
// "viewProjection", "diffuseTexture" (the image so far) and its own
// parameters, and draw the screen rectangle. Main thread only.

#include "platform/math/Math3D.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/RenderToTexture.h"
#include "render/frame/Render.h"
#include "render/frame/ShaderRequest.h"

#include <cstdint>
#include <memory>

namespace screenpass {

// The effect file of every overlay.
inline constexpr const char* kPostEffects = "postEffects";

// Queues the request for (shader, technique) into `slot` on the renderer.
inline void request(Render* render, const char* shader, const char* technique, InstanceShader** slot)
{
    if (render)
        render->addShaderRequest(std::make_unique<ShaderRequest>(shader, technique, slot));
}

// Draws the rectangle from (-1, -1) to (1, 1) once per pass; `parameters`
// sets the effect's own values before each commit. False (nothing drawn)
// without a variant.
template <class Parameters>
bool draw(InstanceShader* variant, const Matrix& viewProjection, InterfaceTexture* source, float width, float height,
          Parameters&& parameters)
{
    unsigned passes = 0;
    if (!variant || !variant->begin(&passes))
        return false;
    for (unsigned pass = 0; pass < passes; ++pass) {
        if (!variant->beginPass(pass))
            continue;
        variant->setMatrix("viewProjection", viewProjection);
        variant->setTexture("diffuseTexture", source);
        parameters(*variant);
        variant->commitChanges();
        ContextRender::drawScreenQuad(-1.0f, -1.0f, 1.0f, 1.0f, uint32_t(width), uint32_t(height));
        variant->endPass();
    }
    variant->end();
    return true;
}

} // namespace screenpass
