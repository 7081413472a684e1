#pragma once
// NullDevice: the recording device for tests. Allocates handles, succeeds
// by default, keeps buffer bytes and uniform values for inspection, parses
// texture file headers (so bytes that do not decode still give a null
// texture), and logs every creation, bind, clear and draw as a NullCall.
// Tests inject failures with failNext. Uses the D3D half-texel convention.
// Main thread only.

#include "platform/gpu/Device.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace gpu {

enum class NullOp : uint8_t {
    CreateTexture,
    CreateCubeTexture,
    CreateRenderTarget,
    CreateDepthStencil,
    CreateRenderToSurface,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateDeclaration,
    CreateProgram,
    ReleaseTexture,
    ReleaseSurface,
    ReleaseRenderToSurface,
    ReleaseBuffer,
    ReleaseDeclaration,
    ReleaseProgram,
    BeginScene,
    EndScene,
    Present,
    SetRenderTarget,
    SetDepthStencil,
    SetViewport,
    Clear,
    ColorFill,
    BeginRenderToSurface,
    EndRenderToSurface,
    UpdateTexture,
    Lock,
    Unlock,
    SetDeclaration,
    SetStreamSource,
    SetStreamFrequency,
    SetIndices,
    SetProgram,
    SetUniform,
    SetTexture,
    SetRenderState,
    Draw,
    DrawIndexed,
    DrawUP,
};

// One recorded call. Field use by op:
//  Create*/Release*/Set* of a handle: `id` = the handle's id (0 when it failed).
//  SetRenderTarget: `index`, `id` = surface. SetStreamSource: `index` = stream,
//  `id` = buffer, `a` = stride. SetStreamFrequency: `index`, `a` = frequency.
//  SetTexture: `index` = unit, `id` = texture. Create textures: `a`, `b` = size.
//  Clear: `a` = flags, `b` = ARGB, `c` = stencil, `z`, `id` = render target 0.
//  ColorFill: `id` = surface, `a` = ARGB.
//  Draw/DrawIndexed/DrawUP: `a` = first vertex or index, `b` = primitives,
//  `c` = vertices (indexed: numVertices), `instances`, `id` = program,
//  `index` = render target 0.
//  SetUniform: `id` = program, `name`, `a` = type, `b` = count, `bytes` = the value.
struct NullCall {
    NullCall(NullOp op_, uint32_t id_ = 0, uint32_t index_ = 0, uint32_t a_ = 0, uint32_t b_ = 0, uint32_t c_ = 0)
        : op(op_), id(id_), index(index_), a(a_), b(b_), c(c_)
    {
    }
    NullOp op;
    uint32_t id = 0;
    uint32_t index = 0;
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    uint32_t instances = 1;
    float z = 0.0f;
    std::string name;
    std::vector<uint8_t> bytes;
};

enum class NullFailure : uint8_t {
    Device,        // the next createDevice(Backend::Null) fails
    TextureDecode, // texture or cube map from file bytes
    Texture,       // empty and render-target textures
    DepthStencil,
    RenderToSurface,
    Buffer, // vertex and index buffers
    Declaration,
    Program,  // compile/link
    Validate, // validateProgram answers false
    Count
};

class NullDevice final : public Device {
public:
    NullDevice(uint32_t width, uint32_t height);
    ~NullDevice() override;

    // --- test controls ---
    // The next `count` operations of that kind fail.
    void failNext(NullFailure kind, uint32_t count = 1) { failures_[size_t(kind)] += count; }
    // Makes the next createDevice(Backend::Null) return null.
    static void failNextCreation();
    static bool consumeCreationFailure();

    const std::vector<NullCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    size_t count(NullOp op) const;
    // The calls of one kind, in order.
    std::vector<NullCall> callsOf(NullOp op) const;
    // Bytes a buffer holds (empty span for a null or released handle).
    std::span<const uint8_t> bufferBytes(BufferHandle buffer) const;
    // The last value set for a uniform of a program, as raw bytes.
    std::vector<uint8_t> uniformValue(ProgramHandle program, std::string_view name) const;
    // Calls that broke the device's rules (nested scenes, end without begin).
    uint32_t ruleViolations() const { return violations_; }
    bool inScene() const { return inScene_; }
    // Live objects, for leak checks.
    size_t liveTextures() const { return textures_.size(); }
    size_t liveBuffers() const { return buffers_.size(); }
    size_t livePrograms() const { return programs_.size(); }
    const std::vector<VertexElement>* declarationElements(DeclarationHandle declaration) const;
    uint32_t colorOf(SurfaceHandle surface) const; // last ColorFill / clear colour of a colour surface

    // --- Device ---
    Backend backend() const override { return Backend::Null; }
    const DeviceCaps& caps() const override { return caps_; }
    void beginScene() override;
    void endScene() override;
    void present() override;
    void finish() override { }
    SurfaceHandle backBuffer() const override { return backBuffer_; }
    SurfaceHandle mainDepthStencil() const override { return mainDepth_; }
    void setRenderTarget(uint32_t index, SurfaceHandle surface) override;
    SurfaceHandle renderTarget(uint32_t index) const override;
    void setDepthStencil(SurfaceHandle surface) override;
    SurfaceHandle depthStencil() const override { return depth_; }
    void setViewport(const Viewport& viewport) override;
    Viewport viewport() const override { return viewport_; }
    void clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    void colorFill(SurfaceHandle surface, uint32_t color) override;
    bool readSurface(SurfaceHandle, std::vector<uint32_t>&, uint32_t&, uint32_t&) override { return false; }
    TextureHandle createTextureFromFile(std::span<const uint8_t> bytes, std::string_view nameForLog) override;
    TextureHandle createCubeTextureFromFile(std::span<const uint8_t> bytes, std::string_view nameForLog) override;
    TextureHandle createTexture(uint32_t width, uint32_t height, uint32_t levels, Format format) override;
    TextureHandle createRenderTargetTexture(uint32_t width, uint32_t height, Format format) override;
    void updateTexture(TextureHandle texture, uint32_t level, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                       const void* pixels, uint32_t rowPitch) override;
    TextureInfo textureInfo(TextureHandle texture) const override;
    void releaseTexture(TextureHandle texture) override;
    SurfaceHandle textureSurface(TextureHandle texture, uint32_t level) override;
    SurfaceHandle createDepthStencil(uint32_t width, uint32_t height, Format format) override;
    void releaseSurface(SurfaceHandle surface) override;
    void surfaceSize(SurfaceHandle surface, uint32_t& width, uint32_t& height) const override;
    RenderToSurfaceHandle createRenderToSurface(uint32_t width, uint32_t height, Format format, bool withDepthStencil,
                                                Format depthFormat) override;
    bool beginRenderToSurface(RenderToSurfaceHandle rts, SurfaceHandle target) override;
    void endRenderToSurface(RenderToSurfaceHandle rts) override;
    void releaseRenderToSurface(RenderToSurfaceHandle rts) override;
    BufferHandle createVertexBuffer(uint32_t bytes) override;
    BufferHandle createIndexBuffer(uint32_t bytes, Format indexFormat) override;
    void* lock(BufferHandle buffer, uint32_t offset, uint32_t size) override;
    void unlock(BufferHandle buffer) override;
    void releaseBuffer(BufferHandle buffer) override;
    uint32_t bufferSize(BufferHandle buffer) const override;
    DeclarationHandle createVertexDeclaration(std::span<const VertexElement> elements) override;
    void releaseVertexDeclaration(DeclarationHandle declaration) override;
    DeclarationHandle xyzTex1Declaration() const override { return xyzTex1_; }
    void setVertexDeclaration(DeclarationHandle declaration) override;
    void setStreamSource(uint32_t stream, BufferHandle buffer, uint32_t stride) override;
    void setStreamFrequency(uint32_t stream, uint32_t frequency) override;
    uint32_t streamFrequency(uint32_t stream) const override;
    void setIndices(BufferHandle buffer) override;
    ProgramHandle createProgram(const ProgramDesc& desc, std::string* log) override;
    void releaseProgram(ProgramHandle program) override;
    bool validateProgram(ProgramHandle program) override;
    void setProgram(ProgramHandle program) override;
    int uniformLocation(ProgramHandle program, std::string_view name) override;
    void setUniform(ProgramHandle program, int location, UniformType type, uint32_t count, const void* data) override;
    void setTexture(uint32_t unit, TextureHandle texture, const SamplerState& sampler) override;
    void setRenderState(const RenderState& state) override;
    const RenderState& renderState() const override { return state_; }
    void drawPrimitive(Primitive primitive, uint32_t startVertex, uint32_t primitiveCount) override;
    void drawIndexedPrimitive(Primitive primitive, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                              uint32_t startIndex, uint32_t primitiveCount) override;
    void drawPrimitiveUP(Primitive primitive, uint32_t primitiveCount, const void* vertices, uint32_t stride) override;

    // The vertices of the last drawPrimitiveUP, as bytes.
    const std::vector<uint8_t>& lastUserVertices() const { return lastUserVertices_; }

private:
    struct Texture {
        TextureInfo info;
        std::vector<uint32_t> surfaces; // per level
    };
    struct Surface {
        uint32_t width = 0, height = 0;
        bool depth = false;
        bool owned = false; // made by createDepthStencil
        uint32_t texture = 0;
        uint32_t color = 0;
    };
    struct RenderToSurface {
        uint32_t width = 0, height = 0;
        uint32_t depth = 0; // own depth-stencil surface, 0 for none
        bool active = false;
        SurfaceHandle savedTarget, savedDepth;
        Viewport savedViewport;
    };
    struct Buffer {
        std::vector<uint8_t> bytes;
        bool index = false;
        bool locked = false;
    };
    struct Program {
        std::map<std::string, int, std::less<>> locations;
        std::map<int, std::vector<uint8_t>> values;
    };

    bool consume(NullFailure kind);
    void record(NullCall call) { calls_.push_back(std::move(call)); }
    void violation(const char* what);
    uint32_t makeSurface(uint32_t width, uint32_t height, bool depth, bool owned, uint32_t texture);
    TextureHandle addTexture(NullOp op, const TextureInfo& info);
    TextureHandle textureFromFile(std::span<const uint8_t> bytes, std::string_view name, bool cube);
    uint32_t currentInstances() const;
    void recordDraw(NullOp op, uint32_t first, uint32_t primitives, uint32_t vertices, uint32_t instances);

    DeviceCaps caps_;
    uint32_t failures_[size_t(NullFailure::Count)] = {};
    uint32_t nextId_ = 1;
    std::vector<NullCall> calls_;
    std::unordered_map<uint32_t, Texture> textures_;
    std::unordered_map<uint32_t, Surface> surfaces_;
    std::unordered_map<uint32_t, RenderToSurface> renderToSurfaces_;
    std::unordered_map<uint32_t, Buffer> buffers_;
    std::unordered_map<uint32_t, std::vector<VertexElement>> declarations_;
    std::unordered_map<uint32_t, Program> programs_;
    SurfaceHandle backBuffer_, mainDepth_;
    SurfaceHandle targets_[kMaxRenderTargets];
    SurfaceHandle depth_;
    Viewport viewport_;
    DeclarationHandle xyzTex1_;
    DeclarationHandle declaration_;
    BufferHandle streams_[kMaxStreams];
    uint32_t strides_[kMaxStreams] = {};
    uint32_t frequencies_[kMaxStreams] = {};
    BufferHandle indices_;
    ProgramHandle program_;
    RenderState state_;
    bool inScene_ = false;
    uint32_t violations_ = 0;
    std::vector<uint8_t> lastUserVertices_;
};

} // namespace gpu
