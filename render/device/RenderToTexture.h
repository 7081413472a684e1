#pragma once
// RenderToTexture: a colour texture the renderer draws into and samples
// later (G-buffer targets, glow, shadow maps, the two screen targets). Made
// ready on the main thread by its owner, which also releases it. With
// keepMainDepth set, drawing into it keeps the device's current
// depth-stencil bound instead of the target's own. Main thread only.

#include "render/device/InterfaceTexture.h"

#include <cstdint>

class RenderToTexture : public InterfaceTexture {
public:
    RenderToTexture();
    ~RenderToTexture() override;

    // Stores the values, makes the one-level colour texture and the
    // render-to-surface object (with its own depth-stencil exactly when
    // depthFormat is not Unknown) and fills the colour with 0. Failures leave
    // null objects on which every operation does nothing; false then.
    bool create(ContextRender* context, uint32_t width, uint32_t height, gpu::Format format, gpu::Format depthFormat,
                bool keepMainDepth);
    // Start and finish drawing into the target; end restores the bindings
    // begin found.
    bool begin(ContextRender* context);
    void end(ContextRender* context);
    // Binds the colour surface as render target `index` (multiple targets).
    void setAsRenderTarget(ContextRender* context, uint32_t index);
    // Fills the whole colour surface.
    void fill(ContextRender* context, uint32_t color);

    bool upload(ContextRender*) override { return true; }
    gpu::TextureHandle getTexture() const override { return texture_; }
    gpu::SurfaceHandle getSurface() const { return surface_; }

    uint32_t getWidth() const { return width_; }
    uint32_t getHeight() const { return height_; }
    gpu::Format getFormat() const { return format_; }
    gpu::Format getDepthFormat() const { return depthFormat_; }
    bool getKeepMainDepth() const { return keepMainDepth_; }
    void setKeepMainDepth(bool keep) { keepMainDepth_ = keep; }

private:
    void releaseObjects();

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    gpu::Format format_ = gpu::Format::Unknown;
    gpu::Format depthFormat_ = gpu::Format::Unknown;
    bool keepMainDepth_ = false;
    gpu::SurfaceHandle surface_; // level 0 of texture_
    gpu::TextureHandle texture_;
    gpu::RenderToSurfaceHandle renderToSurface_;
    gpu::SurfaceHandle savedDepthStencil_; // held between begin and end with keepMainDepth
    std::weak_ptr<gpu::Device> device_;
};
