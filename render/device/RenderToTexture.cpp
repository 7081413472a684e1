/*
 * Makes a colour texture, its level 0 surface and a render-to-surface object, and brackets drawing
 * into them. create first drops whatever was held, then begin and end enclose the drawing, while
 * fill and setAsRenderTarget use the surface directly. The device is held through a weak link, so
 * a release after the device has gone only clears the handles.
 */
#include "render/device/RenderToTexture.h"

#include "render/device/ContextRender.h"

namespace {
constexpr uint32_t kTransparentBlack = 0;
}

RenderToTexture::RenderToTexture()
{
    // The content comes from drawing, so the target counts as loaded and uploaded from
    // construction.
    loaded = true;
    uploaded = true;
}

RenderToTexture::~RenderToTexture() { releaseObjects(); }

void RenderToTexture::releaseObjects()
{
    if (auto device = device_.lock()) {
        savedDepthStencil_ = {};
        device->releaseRenderToSurface(renderToSurface_);
        device->releaseTexture(texture_); // the surface goes with it
    }
    renderToSurface_ = {};
    texture_ = {};
    surface_ = {};
}

bool RenderToTexture::create(ContextRender* context, uint32_t width, uint32_t height, gpu::Format format,
                             gpu::Format depthFormat, bool keepMainDepth)
{
    releaseObjects();
    // Stored before the context check, so the getters report the requested values even when create
    // returns false.
    width_ = width;
    height_ = height;
    format_ = format;
    depthFormat_ = depthFormat;
    keepMainDepth_ = keepMainDepth;
    if (!context || !context->isOpen())
        return false;
    device_ = context->deviceLink();
    texture_ = context->createRenderTargetTexture(width, height, format);
    renderToSurface_ =
        context->createRenderToSurface(width, height, format, depthFormat != gpu::Format::Unknown, depthFormat);
    surface_ = context->getDevice()->textureSurface(texture_, 0);
    context->colorFill(surface_, kTransparentBlack);
    return texture_ && renderToSurface_ && surface_;
}

bool RenderToTexture::begin(ContextRender* context)
{
    if (!context || !context->isOpen())
        return false;
    gpu::Device& device = *context->getDevice();
    // Read before beginRenderToSurface changes the binding, then set again after it.
    if (keepMainDepth_)
        savedDepthStencil_ = device.depthStencil();
    const bool begun = device.beginRenderToSurface(renderToSurface_, surface_);
    if (begun && keepMainDepth_)
        device.setDepthStencil(savedDepthStencil_);
    // After a failed begin no handle to the device's depth-stencil stays held.
    if (!begun)
        savedDepthStencil_ = {};
    return begun;
}

void RenderToTexture::end(ContextRender* context)
{
    if (context && context->isOpen())
        context->getDevice()->endRenderToSurface(renderToSurface_);
    savedDepthStencil_ = {};
}

void RenderToTexture::setAsRenderTarget(ContextRender* context, uint32_t index)
{
    if (surface_ && context)
        context->setRenderTarget(index, surface_);
}

void RenderToTexture::fill(ContextRender* context, uint32_t color)
{
    if (surface_ && context)
        context->colorFill(surface_, color);
}
