#pragma once
// gpu::Device: the one rendering device of the game, owned by ContextRender.
// Everything that reaches the GPU goes through it: render targets and the
// back buffer, vertex/index buffers and declarations, textures from file
// bytes, programs and their uniforms, fixed render state, draws.
// Two backends: OpenGL 4.5 core (GLDevice.cpp) and a recording null device
// for tests (NullDevice.h). Main thread only.
//
// Conventions the backends share:
// - Row 0 of every render target and texture is its top row; clip-space z is
//   0..1; NDC +y is the top of the target. Only present() flips.
// - Handles with id 0 are null: creation failures return them and every
//   operation taking one does nothing.
// - Render target 0 changing resets the viewport to that target's size.
// - A declaration element of type kColor arrives in the shader as normalised
//   (red, green, blue, alpha) of the packed ARGB word.
// - Program vertex inputs are bound to declaration elements by semantic.
// - Only indexed draws are instanced: a geometry stream whose frequency is
//   kStreamIndexedData | n draws n instances; streams with
//   kStreamInstanceData advance once per instance.

#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gpu {

enum class Backend : uint8_t { GL, Null };

// What the device is opened on.
struct DeviceWindow {
    void* nativeWindow = nullptr; // the platform window's SDL_Window, or null: a hidden window of the device's own
    uint32_t width = 0;           // back buffer size, pixels
    uint32_t height = 0;
    bool fullScreen = false;
};

struct DeviceCaps {
    float halfTexel = 0.0f;  // texel fraction drawScreenQuad shifts u and v by: 0.5 for the D3D convention, 0 on GL
    bool nativeS3TC = false; // DXT textures are uploaded compressed
    uint32_t maxRenderTargets = kMaxRenderTargets;
    const char* name = "";
};

struct ProgramDesc {
    struct Input {
        std::string name;  // GLSL attribute name
        uint8_t usage = 0; // usage::k...
        uint8_t usageIndex = 0;
    };
    std::string vertexSource; // complete GLSL, #version line included
    std::string fragmentSource;
    std::vector<Input> inputs; // at most 16
};

class Device {
public:
    virtual ~Device() = default;

    virtual Backend backend() const = 0;
    virtual const DeviceCaps& caps() const = 0;

    // --- frame ---------------------------------------------------------------
    // Scenes must not nest; present() shows the back buffer.
    virtual void beginScene() = 0;
    virtual void endScene() = 0;
    virtual void present() = 0;
    // Waits until the GPU has done everything asked so far (timing, tests).
    virtual void finish() = 0;

    // --- targets ---------------------------------------------------------------
    virtual SurfaceHandle backBuffer() const = 0;                            // colour, window size
    virtual SurfaceHandle mainDepthStencil() const = 0;                      // D24S8, window size
    virtual void setRenderTarget(uint32_t index, SurfaceHandle surface) = 0; // null unbinds (index > 0)
    virtual SurfaceHandle renderTarget(uint32_t index) const = 0;
    virtual void setDepthStencil(SurfaceHandle surface) = 0; // null: no depth-stencil
    virtual SurfaceHandle depthStencil() const = 0;
    virtual void setViewport(const Viewport& viewport) = 0;
    virtual Viewport viewport() const = 0;
    // Clears the bound targets, the whole of them. `flags` is kClear... bits;
    // `color` is ARGB.
    virtual void clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;
    // Fills a colour surface, whatever is bound.
    virtual void colorFill(SurfaceHandle surface, uint32_t color) = 0;
    // Reads a colour surface back as ARGB words, top row first (tests,
    // screenshots). False on null handles, depth surfaces and the null device.
    virtual bool readSurface(SurfaceHandle surface, std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height) = 0;

    // --- textures and surfaces ------------------------------------------------------
    // From the bytes of a DDS, TGA, PNG, JPG or BMP file (format from the file,
    // full mip chain, generated when the file has none). Bytes that do not
    // decode give a null handle and a trace line naming `nameForLog`.
    virtual TextureHandle createTextureFromFile(std::span<const uint8_t> bytes, std::string_view nameForLog) = 0;
    virtual TextureHandle createCubeTextureFromFile(std::span<const uint8_t> bytes, std::string_view nameForLog) = 0;
    // An empty texture; `levels` 0 means a full chain. Render targets get one level.
    virtual TextureHandle createTexture(uint32_t width, uint32_t height, uint32_t levels, Format format) = 0;
    virtual TextureHandle createRenderTargetTexture(uint32_t width, uint32_t height, Format format) = 0;
    // Replaces a rectangle of one level; `pixels` in the format's memory
    // layout (A8R8G8B8: bytes B, G, R, A), rows `rowPitch` bytes apart.
    virtual void updateTexture(TextureHandle texture, uint32_t level, uint32_t x, uint32_t y, uint32_t width,
                               uint32_t height, const void* pixels, uint32_t rowPitch) = 0;
    virtual TextureInfo textureInfo(TextureHandle texture) const = 0;
    virtual void releaseTexture(TextureHandle texture) = 0;
    // Level `level` of a texture as a surface. It belongs to the texture and
    // dies with it; releasing it does nothing.
    virtual SurfaceHandle textureSurface(TextureHandle texture, uint32_t level = 0) = 0;
    virtual SurfaceHandle createDepthStencil(uint32_t width, uint32_t height, Format format) = 0;
    // Releases a depth-stencil made by createDepthStencil; other surfaces: nothing.
    virtual void releaseSurface(SurfaceHandle surface) = 0;
    // Width and height of any surface; 0, 0 for null.
    virtual void surfaceSize(SurfaceHandle surface, uint32_t& width, uint32_t& height) const = 0;

    // --- render to surface ------------------------------------------------------------
    // begin saves render target 0, the depth-stencil and the viewport, binds
    // `target` as target 0 with this object's own depth-stencil (none when made
    // without one), sets the full viewport and begins a scene; end ends the
    // scene and restores what begin saved.
    virtual RenderToSurfaceHandle createRenderToSurface(uint32_t width, uint32_t height, Format format,
                                                        bool withDepthStencil, Format depthFormat) = 0;
    virtual bool beginRenderToSurface(RenderToSurfaceHandle rts, SurfaceHandle target) = 0;
    virtual void endRenderToSurface(RenderToSurfaceHandle rts) = 0;
    virtual void releaseRenderToSurface(RenderToSurfaceHandle rts) = 0;

    // --- buffers -----------------------------------------------------------------------
    virtual BufferHandle createVertexBuffer(uint32_t bytes) = 0;
    virtual BufferHandle createIndexBuffer(uint32_t bytes, Format indexFormat) = 0; // Index16 or Index32
    // A writable pointer to `size` bytes from `offset` (size 0: to the end);
    // unlock sends them. Null on a null handle or a range outside the buffer.
    virtual void* lock(BufferHandle buffer, uint32_t offset, uint32_t size) = 0;
    virtual void unlock(BufferHandle buffer) = 0;
    virtual void releaseBuffer(BufferHandle buffer) = 0;
    virtual uint32_t bufferSize(BufferHandle buffer) const = 0;

    // --- vertex input ---------------------------------------------------------------------
    // From an element list, with or without the end element. Null when the
    // list is empty or holds an unknown type.
    virtual DeclarationHandle createVertexDeclaration(std::span<const VertexElement> elements) = 0;
    virtual void releaseVertexDeclaration(DeclarationHandle declaration) = 0;
    // The built-in declaration of position float3 + texcoord0 float2, 20 bytes.
    virtual DeclarationHandle xyzTex1Declaration() const = 0;
    virtual void setVertexDeclaration(DeclarationHandle declaration) = 0;
    virtual void setStreamSource(uint32_t stream, BufferHandle buffer, uint32_t stride) = 0; // offset 0
    virtual void setStreamFrequency(uint32_t stream, uint32_t frequency) = 0;
    virtual uint32_t streamFrequency(uint32_t stream) const = 0;
    virtual void setIndices(BufferHandle buffer) = 0;

    // --- programs -------------------------------------------------------------------------
    // Compiles and links; null with the compiler's log in `log` on failure.
    virtual ProgramHandle createProgram(const ProgramDesc& desc, std::string* log) = 0;
    virtual void releaseProgram(ProgramHandle program) = 0;
    // True when the program can draw on this device.
    virtual bool validateProgram(ProgramHandle program) = 0;
    virtual void setProgram(ProgramHandle program) = 0;
    // -1 when the program has no active uniform of that name. Array uniforms
    // answer to their plain name ("bones" for "bones[0]").
    virtual int uniformLocation(ProgramHandle program, std::string_view name) = 0;
    // `count` values of `type` from `data`; matrices are 16 floats m[row][col],
    // uploaded unchanged.
    virtual void setUniform(ProgramHandle program, int location, UniformType type, uint32_t count,
                            const void* data) = 0;

    // --- fixed state ---------------------------------------------------------------------
    virtual void setTexture(uint32_t unit, TextureHandle texture, const SamplerState& sampler) = 0;
    virtual void setRenderState(const RenderState& state) = 0;
    virtual const RenderState& renderState() const = 0;
    // The state right after creation: culling CW, depth test LESSEQUAL and
    // write on, blend and stencil off.
    void applyDefaultState() { setRenderState(RenderState{}); }

    // --- draws ----------------------------------------------------------------------------
    virtual void drawPrimitive(Primitive primitive, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual void drawIndexedPrimitive(Primitive primitive, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                      uint32_t startIndex, uint32_t primitiveCount) = 0;
    // Draws vertices from memory with the current declaration (stream 0).
    virtual void drawPrimitiveUP(Primitive primitive, uint32_t primitiveCount, const void* vertices,
                                 uint32_t stride) = 0;
};

// Opens a device. GL: a 4.5 core context on the window (or on a hidden
// window of its own); null on failure with the reason in `error`. Null:
// always succeeds.
std::unique_ptr<Device> createDevice(Backend backend, const DeviceWindow& window, std::string* error = nullptr);

// Vertex count of `primitiveCount` primitives.
inline uint32_t primitiveVertexCount(Primitive primitive, uint32_t primitiveCount)
{
    if (primitiveCount == 0)
        return 0;
    return primitive == Primitive::TriangleList ? primitiveCount * 3 : primitiveCount + 2;
}

} // namespace gpu
