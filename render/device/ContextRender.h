#pragma once
// ContextRender: the one owner of the rendering device. App::init makes one
// for the main window and opens it; every GPU resource is created through
// it and every draw goes to it. Besides the device it offers the thin device
// operations the renderer uses (each one device call with fixed arguments)
// and a process-wide current context that the full-screen helpers draw with.
// Main thread only.

#include "platform/gpu/Device.h"
#include "platform/gpu/FontFaces.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// One vertex of the full-screen quad and of drawQuad: position, texture
// coordinate (the XYZ | TEX1 layout, 20 bytes).
struct QuadVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 20);

// The four corners drawScreenQuad draws, in strip order (x0,y0), (x0,y1),
// (x1,y0), (x1,y1); u and v run 0..1 shifted by `halfTexel` texels of a
// width x height target.
void buildScreenQuad(float x0, float y0, float x1, float y1, uint32_t width, uint32_t height, float halfTexel,
                     QuadVertex out[4]);

class ContextRender {
public:
    ContextRender() = default;
    virtual ~ContextRender();
    ContextRender(const ContextRender&) = delete;
    ContextRender& operator=(const ContextRender&) = delete;

    // Opens the device for the window (its size; its native window when it
    // has one, else a hidden one of the device's own). Makes this context
    // current first. False when no device opens.
    bool createDevice(const gpu::DeviceWindow& window, gpu::Backend backend, std::string* error = nullptr);
    // Releases the device; safe to call again, and on a context never opened.
    void release();

    gpu::Device* getDevice() const { return device_.get(); }
    // A link resources keep to release their device objects; it expires
    // when the device is released.
    std::weak_ptr<gpu::Device> deviceLink() const { return device_; }
    bool isOpen() const { return device_ != nullptr; }

    // Set when a device opens; cleared only when that context is destroyed.
    static void setCurrentContext(ContextRender* context);
    static ContextRender* getCurrentContext();

    // Full-screen helpers; they draw with the current context.
    static void drawScreenQuad(float x0, float y0, float x1, float y1, uint32_t width, uint32_t height);
    static void drawQuad(const QuadVertex vertices[4]);

    // --- thin device operations (no-ops without a device) ---
    void setBackBufferAsTarget();
    void setRenderTarget(uint32_t index, gpu::SurfaceHandle surface);
    gpu::SurfaceHandle getDepthStencilSurface() const;
    void setDepthStencilSurface(gpu::SurfaceHandle surface);
    void colorFill(gpu::SurfaceHandle surface, uint32_t color);
    void beginScene();
    void endScene();
    void present();
    // Frames presented since the device was made.
    uint64_t getPresentCount() const { return presents_; }
    // Begins the scene and clears the colour only, to opaque black.
    void beginSceneAndClear();
    void clear(uint32_t color, float depth, uint32_t stencil, bool clearColor, bool clearDepth, bool clearStencil);
    void setVertexDeclaration(gpu::DeclarationHandle declaration);
    // Sets the stream, and its frequency when `frequency` is not 0.
    void setStreamSource(uint32_t stream, gpu::BufferHandle buffer, uint32_t stride, uint32_t frequency);
    // Every stream below `count` back to frequency 1.
    void resetStreamFrequencies(uint32_t count);
    void setIndices(gpu::BufferHandle buffer);
    void drawTriangles(uint32_t count);
    void drawIndexedTriangles(uint32_t vertexCount, uint32_t firstIndex, uint32_t triangleCount);
    // Two triangles as a strip from four XYZ | TEX1 vertices.
    void drawStrip(const QuadVertex vertices[4]);
    bool createVertexBuffer(uint32_t length, gpu::BufferHandle& out);
    bool createIndexBuffer(uint32_t length, gpu::Format format, gpu::BufferHandle& out);
    gpu::DeclarationHandle createVertexDeclaration(std::span<const gpu::VertexElement> elements);
    gpu::TextureHandle createRenderTargetTexture(uint32_t width, uint32_t height, gpu::Format format);
    gpu::RenderToSurfaceHandle createRenderToSurface(uint32_t width, uint32_t height, gpu::Format format,
                                                     bool withDepth, gpu::Format depthFormat);
    gpu::TextureHandle createTexture(std::span<const uint8_t> fileBytes, std::string_view nameForLog);
    gpu::TextureHandle createCubeTexture(std::span<const uint8_t> fileBytes, std::string_view nameForLog);
    // A font of the faces the game installed (gpu::FontFaces): height in
    // pixels (positive: cell, negative: em), weight (400 regular, 700 bold),
    // italic flag, family name. Release it with gpu::FontFaces::releaseFont.
    gpu::FontHandle createFont(int height, int weight, bool italic, std::string_view faceName);

private:
    std::shared_ptr<gpu::Device> device_;
    uint64_t presents_ = 0;
};
