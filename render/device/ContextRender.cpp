/*
 * Wraps one device behind calls that do nothing, or give a null handle, while no device is open,
 * so callers need not test for one. createDevice fills the device pointer and release empties it;
 * weak links taken from the context follow that lifetime. The static quad helpers reach their
 * context through a global pointer that createDevice sets, and both end in drawStrip. Callers
 * choose shaders, textures and render states themselves before drawing, as nothing here sets them.
 */
#include "render/device/ContextRender.h"

namespace {

// Not owned; the destructor clears it when it still points at the dying context.
ContextRender* g_currentContext = nullptr;

// Four strip vertices make two triangles, the second reusing the last two corners of the first.
constexpr uint32_t kStripTriangles = 2;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

} // namespace

void buildScreenQuad(float x0, float y0, float x1, float y1, uint32_t width, uint32_t height, float halfTexel,
                     QuadVertex out[4])
{
    // The shift is in texture units: a halfTexel of 0.5 on a width of 1280 gives about 0.00039, so
    // u runs from 0.00039 to 1.00039. A zero size gives no shift instead of a division by zero.
    const float du = width ? halfTexel / float(width) : 0.0f;
    const float dv = height ? halfTexel / float(height) : 0.0f;
    out[0] = {x0, y0, 0.0f, 0.0f + du, 0.0f + dv};
    out[1] = {x0, y1, 0.0f, 0.0f + du, 1.0f + dv};
    out[2] = {x1, y0, 0.0f, 1.0f + du, 0.0f + dv};
    out[3] = {x1, y1, 0.0f, 1.0f + du, 1.0f + dv};
}

// The global is compared before it is cleared, so another context that has become current since
// then stays current.
ContextRender::~ContextRender()
{
    release();
    // A context that is gone must not stay reachable through the global.
    if (g_currentContext == this)
        g_currentContext = nullptr;
}

bool ContextRender::createDevice(const gpu::DeviceWindow& window, gpu::Backend backend, std::string* error)
{
    // This happens before the device is opened, so the context stays current even when opening
    // fails.
    setCurrentContext(this);
    // The old device is let go before the new one is requested; after a failure the context is
    // therefore closed, not back on its former device.
    release();
    std::unique_ptr<gpu::Device> device = gpu::createDevice(backend, window, error);
    if (!device)
        return false;
    // The unique pointer becomes a shared one here, which is what lets deviceLink hand out weak
    // links.
    device_ = std::move(device);
    return true;
}

// Drops the context's own reference. Once no locked link holds the device either, the links
// expire, and textures and fonts then skip their device calls on destruction.
void ContextRender::release() { device_.reset(); }

void ContextRender::setCurrentContext(ContextRender* context) { g_currentContext = context; }

ContextRender* ContextRender::getCurrentContext() { return g_currentContext; }

void ContextRender::drawScreenQuad(float x0, float y0, float x1, float y1, uint32_t width, uint32_t height)
{
    ContextRender* context = g_currentContext;
    // The device is tested here as well as in drawStrip, because its caps are read first to build
    // the corners.
    if (!context || !context->device_)
        return;
    QuadVertex quad[4];
    buildScreenQuad(x0, y0, x1, y1, width, height, context->device_->caps().halfTexel, quad);
    context->drawStrip(quad);
}

void ContextRender::drawQuad(const QuadVertex vertices[4])
{
    ContextRender* context = g_currentContext;
    // Only the pointer needs a test, since drawStrip checks the device itself.
    if (context)
        context->drawStrip(vertices);
}

void ContextRender::setBackBufferAsTarget()
{
    if (device_)
        device_->setRenderTarget(0, device_->backBuffer());
}

void ContextRender::setRenderTarget(uint32_t index, gpu::SurfaceHandle surface)
{
    if (device_)
        device_->setRenderTarget(index, surface);
}

gpu::SurfaceHandle ContextRender::getDepthStencilSurface() const
{
    return device_ ? device_->depthStencil() : gpu::SurfaceHandle{};
}

void ContextRender::setDepthStencilSurface(gpu::SurfaceHandle surface)
{
    if (device_)
        device_->setDepthStencil(surface);
}

void ContextRender::colorFill(gpu::SurfaceHandle surface, uint32_t color)
{
    if (device_)
        device_->colorFill(surface, color);
}

void ContextRender::beginScene()
{
    if (device_)
        device_->beginScene();
}

void ContextRender::endScene()
{
    if (device_)
        device_->endScene();
}

void ContextRender::present()
{
    if (!device_)
        return;
    device_->present();
    // Reached only with a device, so calls on a closed context are not counted.
    ++presents_;
}

void ContextRender::beginSceneAndClear()
{
    if (!device_)
        return;
    // The scene is left open; the caller ends it with endScene.
    device_->beginScene();
    // Only the colour flag is passed, so the depth of 1.0 and the stencil of 0 merely fill the
    // arguments.
    device_->clear(gpu::kClearTarget, kOpaqueBlack, 1.0f, 0);
}

void ContextRender::clear(uint32_t color, float depth, uint32_t stencil, bool clearColor, bool clearDepth,
                          bool clearStencil)
{
    if (!device_)
        return;
    // Each flag adds its own bit: colour and depth without stencil give kClearTarget |
    // kClearZBuffer. With all three false the device is still called, with flags of 0.
    const uint32_t flags = (clearColor ? gpu::kClearTarget : 0) | (clearDepth ? gpu::kClearZBuffer : 0) |
                           (clearStencil ? gpu::kClearStencil : 0);
    device_->clear(flags, color, depth, stencil);
}

void ContextRender::setVertexDeclaration(gpu::DeclarationHandle declaration)
{
    if (device_)
        device_->setVertexDeclaration(declaration);
}

void ContextRender::setStreamSource(uint32_t stream, gpu::BufferHandle buffer, uint32_t stride, uint32_t frequency)
{
    if (!device_)
        return;
    device_->setStreamSource(stream, buffer, stride);
    // A frequency of 0 makes no call, so the stream keeps the one set earlier;
    // resetStreamFrequencies brings it back to 1 after instanced draws.
    if (frequency != 0)
        device_->setStreamFrequency(stream, frequency);
}

void ContextRender::resetStreamFrequencies(uint32_t count)
{
    if (!device_)
        return;
    // The count is exclusive: 3 resets streams 0, 1 and 2.
    for (uint32_t stream = 0; stream < count; ++stream)
        device_->setStreamFrequency(stream, 1);
}

void ContextRender::setIndices(gpu::BufferHandle buffer)
{
    if (device_)
        device_->setIndices(buffer);
}

void ContextRender::drawTriangles(uint32_t count)
{
    // The count is in triangles, not vertices: 2 triangles read 6 vertices, from the start of the
    // stream.
    if (device_)
        device_->drawPrimitive(gpu::Primitive::TriangleList, 0, count);
}

void ContextRender::drawIndexedTriangles(uint32_t vertexCount, uint32_t firstIndex, uint32_t triangleCount)
{
    // The triangle count again, so the draw reads three times that many indices, starting at
    // firstIndex.
    if (device_)
        device_->drawIndexedPrimitive(gpu::Primitive::TriangleList, 0, 0, vertexCount, firstIndex, triangleCount);
}

void ContextRender::drawStrip(const QuadVertex vertices[4])
{
    if (!device_)
        return;
    // The declaration is replaced and not restored, so a caller that draws meshes afterwards must
    // set its own again.
    device_->setVertexDeclaration(device_->xyzTex1Declaration());
    device_->drawPrimitiveUP(gpu::Primitive::TriangleStrip, kStripTriangles, vertices, sizeof(QuadVertex));
}

bool ContextRender::createVertexBuffer(uint32_t length, gpu::BufferHandle& out)
{
    // The output is overwritten even on failure, so a handle still held in it must be released
    // beforehand.
    out = device_ ? device_->createVertexBuffer(length) : gpu::BufferHandle{};
    return bool(out);
}

bool ContextRender::createIndexBuffer(uint32_t length, gpu::Format format, gpu::BufferHandle& out)
{
    out = device_ ? device_->createIndexBuffer(length, format) : gpu::BufferHandle{};
    return bool(out);
}

gpu::DeclarationHandle ContextRender::createVertexDeclaration(std::span<const gpu::VertexElement> elements)
{
    // An empty element list gives a null handle without asking the device.
    return device_ && !elements.empty() ? device_->createVertexDeclaration(elements) : gpu::DeclarationHandle{};
}

gpu::TextureHandle ContextRender::createRenderTargetTexture(uint32_t width, uint32_t height, gpu::Format format)
{
    return device_ ? device_->createRenderTargetTexture(width, height, format) : gpu::TextureHandle{};
}

gpu::RenderToSurfaceHandle ContextRender::createRenderToSurface(uint32_t width, uint32_t height, gpu::Format format,
                                                                bool withDepth, gpu::Format depthFormat)
{
    return device_ ? device_->createRenderToSurface(width, height, format, withDepth, depthFormat)
                   : gpu::RenderToSurfaceHandle{};
}

gpu::TextureHandle ContextRender::createTexture(std::span<const uint8_t> fileBytes, std::string_view nameForLog)
{
    return device_ ? device_->createTextureFromFile(fileBytes, nameForLog) : gpu::TextureHandle{};
}

gpu::TextureHandle ContextRender::createCubeTexture(std::span<const uint8_t> fileBytes, std::string_view nameForLog)
{
    return device_ ? device_->createCubeTextureFromFile(fileBytes, nameForLog) : gpu::TextureHandle{};
}

gpu::FontHandle ContextRender::createFont(int height, int weight, bool italic, std::string_view faceName)
{
    // The font comes from the process-wide face registry, not from the device; the device is
    // tested only so that a closed context yields no font.
    return device_ ? gpu::FontFaces::instance().createFont(height, weight, italic, faceName) : gpu::FontHandle{};
}
