// The OpenGL 4.5 core device. Direct state access throughout; one draw
// framebuffer whose attachments follow setRenderTarget/setDepthStencil
// lazily; one VAO per (declaration, program) pair holding the attribute
// formats, with buffers and divisors bound per draw; one streaming buffer for
// vertices drawn from memory. Main thread only, with the context current.

#include "platform/gpu/GLDevice.h"

#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/PresentPacer.h"
#include "platform/window/Video.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unordered_map>

namespace gpu {
namespace {

constexpr int kRequiredGLVersion = 45; // epoxy's encoding of 4.5
constexpr uint32_t kMaxVertexInputs = 16;
constexpr GLsizeiptr kStreamBufferBytes = 256 * 1024; // vertices drawn from memory, per orphaning cycle
constexpr const char* kOwnWindowTitle = "NIMBRELS device";

// Under glClipControl(GL_UPPER_LEFT) with GL_CCW front faces, a triangle
// that runs clockwise on screen (row 0 at the top) is one of GL's back
// faces. The culling pixel test pins this down.
constexpr GLenum kScreenClockwiseFace = GL_BACK;
constexpr GLenum kScreenCounterClockwiseFace = GL_FRONT;

struct FormatInfo {
    Format format;
    GLenum internalFormat;
    GLenum uploadFormat;
    GLenum uploadType;
    uint32_t bytesPerPixel;
    bool alphaOne;    // X8R8G8B8: alpha reads as 1
    uint8_t channels; // missing channels read as 1, as on the original platform
};

constexpr FormatInfo kFormats[] = {
    {Format::A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, false, 4},
    {Format::X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, true, 4},
    {Format::R32F, GL_R32F, GL_RED, GL_FLOAT, 4, false, 1},
    {Format::G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, false, 2},
    {Format::G32R32F, GL_RG32F, GL_RG, GL_FLOAT, 8, false, 2},
    {Format::A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, false, 4},
    {Format::A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, false, 4},
};

const FormatInfo* formatInfo(Format format)
{
    for (const FormatInfo& f : kFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

struct AttribFormat {
    uint8_t type;
    GLint size;
    GLenum glType;
    GLboolean normalized;
};

// glVertexArrayAttribFormat makes each of these types arrive in the shader as floats. Normalised
// rows scale to the unit range, so an unsigned byte 255 arrives as 1.0; the others keep the
// number, so it arrives as 255.0. GL accepts GL_BGRA in place of a component count only with
// normalised data, and it makes the bytes B, G, R, A of an ARGB word arrive as red, green, blue,
// alpha.
constexpr AttribFormat kAttribFormats[] = {
    {decltype_::kFloat1, 1, GL_FLOAT, GL_FALSE},
    {decltype_::kFloat2, 2, GL_FLOAT, GL_FALSE},
    {decltype_::kFloat3, 3, GL_FLOAT, GL_FALSE},
    {decltype_::kFloat4, 4, GL_FLOAT, GL_FALSE},
    {decltype_::kColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE},
    {decltype_::kUByte4, 4, GL_UNSIGNED_BYTE, GL_FALSE},
    {decltype_::kShort2, 2, GL_SHORT, GL_FALSE},
    {decltype_::kShort4, 4, GL_SHORT, GL_FALSE},
    {decltype_::kUByte4N, 4, GL_UNSIGNED_BYTE, GL_TRUE},
    {decltype_::kShort2N, 2, GL_SHORT, GL_TRUE},
    {decltype_::kShort4N, 4, GL_SHORT, GL_TRUE},
    {decltype_::kUShort2N, 2, GL_UNSIGNED_SHORT, GL_TRUE},
    {decltype_::kUShort4N, 4, GL_UNSIGNED_SHORT, GL_TRUE},
    {decltype_::kFloat16x2, 2, GL_HALF_FLOAT, GL_FALSE},
    {decltype_::kFloat16x4, 4, GL_HALF_FLOAT, GL_FALSE},
};

const AttribFormat* attribFormat(uint8_t type)
{
    for (const AttribFormat& f : kAttribFormats)
        if (f.type == type)
            return &f;
    return nullptr;
}

// These tables are indexed by the numeric value of the matching render-state or sampler enum, so
// their order must follow those enums exactly. Entry 0 is also what lookup gives for a value past
// the end: with kCompare, 2 gives GL_LESS and 200 gives GL_NEVER.
constexpr GLenum kCompare[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                               GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
constexpr GLenum kBlend[] = {GL_ONE,
                             GL_ZERO,
                             GL_ONE,
                             GL_SRC_COLOR,
                             GL_ONE_MINUS_SRC_COLOR,
                             GL_SRC_ALPHA,
                             GL_ONE_MINUS_SRC_ALPHA,
                             GL_DST_ALPHA,
                             GL_ONE_MINUS_DST_ALPHA,
                             GL_DST_COLOR,
                             GL_ONE_MINUS_DST_COLOR,
                             GL_SRC_ALPHA_SATURATE};
constexpr GLenum kBlendOps[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
constexpr GLenum kStencilOps[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                  GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
constexpr GLenum kAddress[] = {GL_REPEAT,        GL_REPEAT,          GL_MIRRORED_REPEAT,
                               GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_MIRROR_CLAMP_TO_EDGE};

template <size_t N> GLenum lookup(const GLenum (&table)[N], uint8_t value)
{
    return value < N ? table[value] : table[0];
}

// The output order is red, green, blue, alpha, as GL wants clear and border colours. 0xFF804000
// gives 128/255 = 0.502, 64/255 = 0.251, 0 and alpha 1.
void argbToFloats(uint32_t argb, float out[4])
{
    out[0] = float((argb >> 16) & 0xFF) / 255.0f;
    out[1] = float((argb >> 8) & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}

GLenum glPrimitive(Primitive p) { return p == Primitive::TriangleList ? GL_TRIANGLES : GL_TRIANGLE_STRIP; }

void GLAPIENTRY debugCallback(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message, const void*)
{
    if (type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH)
        debugLog("GL: %s\n", message);
}

// Callers hold ids, not GL names: each kind of object sits in a map from id to its record, and a
// failed lookup turns the call into a no-op or a null result. Some setters reach GL at once
// (viewport, program, textures, render state); others only store their value (targets,
// declaration, streams, indices) until a draw or clear needs it. open must succeed before the
// device is used, because the GL calls need the context it creates.
class GLDevice final : public Device {
public:
    ~GLDevice() override;
    // Meant to run once on a new object. A failure returns false and leaves the cleaning up to the
    // destructor. The order matters: video subsystem, window, context, then GL objects, each
    // needing the one before.
    bool open(const DeviceWindow& window, std::string* error);

    Backend backend() const override { return Backend::GL; }
    const DeviceCaps& caps() const override { return caps_; }
    void beginScene() override { inScene_ = true; }
    void endScene() override { inScene_ = false; }
    void present() override;
    void finish() override { glFinish(); }
    SurfaceHandle backBuffer() const override { return backBuffer_; }
    SurfaceHandle mainDepthStencil() const override { return mainDepth_; }
    void setRenderTarget(uint32_t index, SurfaceHandle surface) override;
    SurfaceHandle renderTarget(uint32_t index) const override
    {
        return index < kMaxRenderTargets ? targets_[index] : SurfaceHandle{};
    }
    void setDepthStencil(SurfaceHandle surface) override;
    SurfaceHandle depthStencil() const override { return depth_; }
    void setViewport(const Viewport& viewport) override;
    Viewport viewport() const override { return viewport_; }
    void clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    void colorFill(SurfaceHandle surface, uint32_t color) override;
    bool readSurface(SurfaceHandle surface, std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height) override;
    TextureHandle createTextureFromFile(std::span<const uint8_t> bytes, std::string_view nameForLog) override
    {
        return textureFromFile(bytes, nameForLog, false);
    }
    TextureHandle createCubeTextureFromFile(std::span<const uint8_t> bytes, std::string_view nameForLog) override
    {
        return textureFromFile(bytes, nameForLog, true);
    }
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
    BufferHandle createVertexBuffer(uint32_t bytes) override { return createBuffer(bytes, false, 0); }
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
    void setStreamFrequency(uint32_t stream, uint32_t frequency) override
    {
        if (stream < kMaxStreams)
            frequencies_[stream] = frequency;
    }
    uint32_t streamFrequency(uint32_t stream) const override { return stream < kMaxStreams ? frequencies_[stream] : 0; }
    void setIndices(BufferHandle buffer) override;
    ProgramHandle createProgram(const ProgramDesc& desc, std::string* log) override;
    void releaseProgram(ProgramHandle program) override;
    // A program enters the map only after a successful link, so being present is the whole test.
    bool validateProgram(ProgramHandle program) override { return programs_.count(program.id) != 0; }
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

private:
    // One attachable image: a mip level of a texture, the back buffer, or a depth-stencil
    // renderbuffer. depth tells which of texture and renderbuffer is in use and which setter
    // accepts it. owned marks those that releaseSurface may delete; texture levels and the
    // device's own two surfaces do not carry it.
    struct Surface {
        bool depth = false;
        bool owned = false;      // a depth-stencil of createDepthStencil
        GLuint texture = 0;      // colour: texture name; 0 for a renderbuffer
        GLuint renderbuffer = 0; // depth-stencil
        uint32_t level = 0;
        uint32_t width = 0, height = 0;
        uint32_t owner = 0; // texture id
    };
    struct Texture {
        GLuint name = 0;
        TextureInfo info;
        std::vector<uint32_t> surfaces;
        const FormatInfo* format = nullptr;
    };
    struct RenderToSurface {
        uint32_t width = 0, height = 0;
        uint32_t depth = 0;
        bool active = false;
        SurfaceHandle savedTarget, savedDepth;
        Viewport savedViewport;
    };
    // staging is the CPU memory that lock hands out and unlock uploads. It holds the locked range
    // from its first byte on, not the whole buffer, and is kept between locks.
    struct Buffer {
        GLuint name = 0;
        uint32_t size = 0;
        bool index = false;
        GLenum indexType = GL_UNSIGNED_SHORT;
        uint32_t indexSize = 2;
        std::vector<uint8_t> staging;
        uint32_t lockOffset = 0, lockSize = 0;
        bool locked = false;
    };
    struct Declaration {
        std::vector<VertexElement> elements;
        uint32_t streamMask = 0; // streams the elements read
    };
    struct Program {
        GLuint name = 0;
        std::vector<ProgramDesc::Input> inputs; // location = index
    };
    // The arrays mirror what this GL vertex array was last given, so that calls which would change
    // nothing can be skipped. Code that alters the GL object directly must update the mirror too,
    // or later draws keep a stale binding. streamMask covers the streams the program's inputs
    // read, not all those of the declaration.
    struct Vao {
        GLuint name = 0;
        uint32_t streamMask = 0;
        GLuint buffers[kMaxStreams] = {};
        GLintptr offsets[kMaxStreams] = {};
        uint32_t strides[kMaxStreams] = {};
        uint32_t divisors[kMaxStreams] = {};
        GLuint indices = 0;
    };

    TextureHandle textureFromFile(std::span<const uint8_t> bytes, std::string_view name, bool cube);
    TextureHandle addTexture(GLuint name, const TextureInfo& info, const FormatInfo* format);
    uint32_t addSurface(const Surface& surface);
    BufferHandle createBuffer(uint32_t bytes, bool index, uint32_t indexSize);
    void destroyObjects();
    void applyRenderState(const RenderState& state, bool force);
    void syncFramebuffer();
    Vao* vaoFor(uint32_t declaration, uint32_t program);
    bool prepareDraw(bool indexed, uint32_t& instances);
    void bindVaoStream(Vao& vao, uint32_t stream, GLuint buffer, GLintptr offset, uint32_t stride, uint32_t divisor);
    void dropVaos(bool (*match)(uint64_t key, uint32_t id), uint32_t id);
    GLuint samplerFor(const SamplerState& state);
    void attachToUtility(const Surface& surface);
    void forgetSurface(uint32_t id);

    DeviceCaps caps_;
    platform::Window ownWindow_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    PresentPacer pacer_{0};
    uint32_t width_ = 0, height_ = 0;
    // One counter serves all kinds of object, so until it wraps an id found in one map is not
    // found in another. It starts at 1 because 0 is the null handle.
    uint32_t nextId_ = 1;

    std::unordered_map<uint32_t, Surface> surfaces_;
    std::unordered_map<uint32_t, Texture> textures_;
    std::unordered_map<uint32_t, RenderToSurface> renderToSurfaces_;
    std::unordered_map<uint32_t, Buffer> buffers_;
    std::unordered_map<uint32_t, Declaration> declarations_;
    std::unordered_map<uint32_t, Program> programs_;
    std::unordered_map<uint64_t, Vao> vaos_; // key: declaration << 32 | program
    std::unordered_map<uint64_t, GLuint> samplers_;

    GLuint backBufferTexture_ = 0;
    GLuint mainDepthRenderbuffer_ = 0;
    // drawFbo_ stays bound for drawing and carries the current targets. utilityFbo_ is attached
    // afresh by present, colorFill and readSurface, which thereby leave the draw attachments
    // alone.
    GLuint drawFbo_ = 0;
    GLuint utilityFbo_ = 0;
    GLuint streamBuffer_ = 0;
    GLintptr streamOffset_ = 0;
    GLintptr lastUserOffset_ = 0;  // where the last drawPrimitiveUP vertices sit
    GLsizeiptr lastUserBytes_ = 0; // 0: not kept
    uint8_t lastUserVertices_[256] = {};
    SurfaceHandle backBuffer_, mainDepth_;
    SurfaceHandle targets_[kMaxRenderTargets];
    SurfaceHandle depth_;
    // Ids of the surfaces really attached to drawFbo_, as opposed to those asked for in targets_
    // and depth_. syncFramebuffer compares the two and touches only what differs; uint32_t(-1)
    // stands for an attachment that has to be made again.
    uint32_t attached_[kMaxRenderTargets] = {};
    uint32_t attachedDepth_ = 0;
    bool fboDirty_ = true;
    Viewport viewport_;

    DeclarationHandle xyzTex1_;
    uint32_t declaration_ = 0;
    BufferHandle streams_[kMaxStreams];
    uint32_t strides_[kMaxStreams] = {};
    uint32_t frequencies_[kMaxStreams] = {};
    BufferHandle indices_;
    uint32_t program_ = 0;
    GLuint boundVao_ = 0;
    RenderState state_;
    RenderState applied_;
    bool inScene_ = false;
};

// --- opening and closing ---

bool GLDevice::open(const DeviceWindow& window, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!platform::initVideo(error))
        return false;
    width_ = window.width;
    height_ = window.height;
    window_ = static_cast<SDL_Window*>(window.nativeWindow);
    if (!window_) {
        if (!ownWindow_.create(kOwnWindowTitle, int(std::max(1u, width_)), int(std::max(1u, height_)), false, error))
            return false;
        window_ = static_cast<SDL_Window*>(ownWindow_.nativeHandle());
    }
    // If either side was left 0, both are taken from the window: 0 x 600 on a 1280 x 720 window
    // gives a 1280 x 720 back buffer. Texture storage of size zero would be a GL error.
    if (width_ == 0 || height_ == 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        width_ = uint32_t(std::max(1, w));
        height_ = uint32_t(std::max(1, h));
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_)
        return fail(std::string("no OpenGL 4.5 core context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(window_, context_);
    if (epoxy_gl_version() < kRequiredGLVersion)
        return fail("OpenGL 4.5 is required");
    // A desktop's swap waits for vertical sync; headless, or where the
    // driver refuses the interval, the pacer waits as a 60 Hz display would.
    const int wantedInterval = platform::isHeadless() ? 0 : 1;
    const int interval = SDL_GL_SetSwapInterval(wantedInterval) == 0 ? SDL_GL_GetSwapInterval() : 0;
    pacer_ = PresentPacer(wantedInterval == 0 ? 0 : interval);

    if (epoxy_has_gl_extension("GL_KHR_debug")) {
        glDebugMessageCallback(debugCallback, nullptr);
        glEnable(GL_DEBUG_OUTPUT);
    }
    caps_.halfTexel = 0.0f;
    caps_.nativeS3TC = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    caps_.name = "OpenGL 4.5";

    // The rest of the class relies on both settings: the upper-left origin makes row 0 the top row
    // of a target, and zero-to-one depth fits the clip z of the shaders. Changing the origin also
    // swaps which winding counts as front, and would turn the culling and stencil faces around.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glFrontFace(GL_CCW);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);

    // Our own back buffer and the device depth-stencil.
    glCreateTextures(GL_TEXTURE_2D, 1, &backBufferTexture_);
    glTextureStorage2D(backBufferTexture_, 1, GL_RGBA8, GLsizei(width_), GLsizei(height_));
    glCreateRenderbuffers(1, &mainDepthRenderbuffer_);
    glNamedRenderbufferStorage(mainDepthRenderbuffer_, GL_DEPTH24_STENCIL8, GLsizei(width_), GLsizei(height_));
    Surface color;
    color.texture = backBufferTexture_;
    color.width = width_;
    color.height = height_;
    backBuffer_ = SurfaceHandle{addSurface(color)};
    Surface depth;
    depth.depth = true;
    depth.renderbuffer = mainDepthRenderbuffer_;
    depth.width = width_;
    depth.height = height_;
    mainDepth_ = SurfaceHandle{addSurface(depth)};

    glCreateFramebuffers(1, &drawFbo_);
    glCreateFramebuffers(1, &utilityFbo_);
    // From here on draws go to drawFbo_. The other methods address framebuffers by name or bind
    // only the read side, so this binding holds for the device's life.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo_);
    glCreateBuffers(1, &streamBuffer_);
    glNamedBufferData(streamBuffer_, kStreamBufferBytes, nullptr, GL_STREAM_DRAW);

    // Three floats take 12 bytes, so the texture coordinate starts at offset 12 and a vertex is 20
    // bytes long.
    const VertexElement xyzTex1[] = {
        {0, 0, decltype_::kFloat3, 0, usage::kPosition, 0},
        {0, 12, decltype_::kFloat2, 0, usage::kTexCoord, 0},
    };
    xyzTex1_ = createVertexDeclaration(xyzTex1);

    targets_[0] = backBuffer_;
    depth_ = mainDepth_;
    viewport_ = {0, 0, width_, height_, 0.0f, 1.0f};
    setViewport(viewport_);
    // Forced, because GL's own start values differ from RenderState{} (its depth test is off, for
    // one) while applied_ already equals it; an unforced call would find no difference and send
    // nothing.
    applyRenderState(RenderState{}, true);
    return true;
}

// GL names can only be deleted with their context current, and the context has to go before the
// window it was made on; ownWindow_, being a member, is destroyed after this body. Without a
// context no GL object was made and there is nothing to delete.
GLDevice::~GLDevice()
{
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        destroyObjects();
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
}

void GLDevice::destroyObjects()
{
    for (auto& [id, t] : textures_)
        glDeleteTextures(1, &t.name);
    for (auto& [id, s] : surfaces_)
        if (s.owned)
            glDeleteRenderbuffers(1, &s.renderbuffer);
    // The depth-stencils of render-to-surface objects are not marked owned, so the loop above
    // skipped them and each renderbuffer is deleted once. An r.depth of 0 finds no surface.
    for (auto& [id, r] : renderToSurfaces_) {
        auto it = surfaces_.find(r.depth);
        if (it != surfaces_.end())
            glDeleteRenderbuffers(1, &it->second.renderbuffer);
    }
    for (auto& [id, b] : buffers_)
        glDeleteBuffers(1, &b.name);
    for (auto& [id, p] : programs_)
        glDeleteProgram(p.name);
    for (auto& [key, v] : vaos_)
        glDeleteVertexArrays(1, &v.name);
    for (auto& [key, s] : samplers_)
        glDeleteSamplers(1, &s);
    glDeleteTextures(1, &backBufferTexture_);
    glDeleteRenderbuffers(1, &mainDepthRenderbuffer_);
    glDeleteFramebuffers(1, &drawFbo_);
    glDeleteFramebuffers(1, &utilityFbo_);
    glDeleteBuffers(1, &streamBuffer_);
}

void GLDevice::present()
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    attachToUtility(surfaces_.at(backBuffer_.id));
    // Row 0 of the back buffer is the top row; the window's row 0 is its bottom.
    const GLenum filter = (uint32_t(w) == width_ && uint32_t(h) == height_) ? GL_NEAREST : GL_LINEAR;
    // The destination rectangle runs from y = h to 0, which turns the image over so that source
    // row 0 lands on the window's top line. Nearest filtering keeps an equal-sized copy exact;
    // linear smooths it when the window has another size.
    glBlitNamedFramebuffer(utilityFbo_, 0, 0, 0, GLint(width_), GLint(height_), 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                           filter);
    SDL_GL_SwapWindow(window_);
    pacer_.afterSwap();
}

// --- targets ---

uint32_t GLDevice::addSurface(const Surface& surface)
{
    const uint32_t id = nextId_++;
    surfaces_[id] = surface;
    return id;
}

// Records the choice and leaves attaching to syncFramebuffer, so several changes before a draw
// cost one update. Unknown ids and depth surfaces are ignored, and slot 0 cannot be emptied, which
// lets the other methods count on a colour surface in targets_[0].
void GLDevice::setRenderTarget(uint32_t index, SurfaceHandle surface)
{
    if (index >= kMaxRenderTargets)
        return;
    auto it = surfaces_.find(surface.id);
    if (surface && (it == surfaces_.end() || it->second.depth))
        return;
    if (index == 0 && !surface)
        return;
    if (targets_[index] != surface) {
        targets_[index] = surface;
        fboDirty_ = true;
    }
    // This runs even if the target did not change, so binding the current target again still
    // undoes a custom viewport; callers set their viewport after the target. The iterator is valid
    // here because an empty or unknown surface has returned above.
    if (index == 0)
        setViewport({0, 0, it->second.width, it->second.height, 0.0f, 1.0f});
}

void GLDevice::setDepthStencil(SurfaceHandle surface)
{
    auto it = surfaces_.find(surface.id);
    if (surface && (it == surfaces_.end() || !it->second.depth))
        return;
    if (depth_ != surface) {
        depth_ = surface;
        fboDirty_ = true;
    }
}

void GLDevice::setViewport(const Viewport& viewport)
{
    viewport_ = viewport;
    glViewport(GLint(viewport.x), GLint(viewport.y), GLsizei(viewport.width), GLsizei(viewport.height));
    glDepthRangef(viewport.minZ, viewport.maxZ);
}

// Brings drawFbo_ in line with targets_ and depth_. It has to run before anything draws to or
// clears drawFbo_; the dirty flag makes the call nearly free when nothing changed.
void GLDevice::syncFramebuffer()
{
    if (!fboDirty_)
        return;
    fboDirty_ = false;
    GLenum drawBuffers[kMaxRenderTargets];
    for (uint32_t i = 0; i < kMaxRenderTargets; ++i) {
        const uint32_t id = targets_[i].id;
        // With surface 5 attached and 9 wanted, only this slot is attached again and attached_
        // becomes 9. An id missing from surfaces_, 0 included, detaches the slot.
        if (attached_[i] != id) {
            auto it = surfaces_.find(id);
            if (it == surfaces_.end())
                glNamedFramebufferTexture(drawFbo_, GL_COLOR_ATTACHMENT0 + i, 0, 0);
            else
                glNamedFramebufferTexture(drawFbo_, GL_COLOR_ATTACHMENT0 + i, it->second.texture,
                                          GLint(it->second.level));
            attached_[i] = id;
        }
        // An empty slot gets GL_NONE but keeps its position, so fragment output i still goes to
        // target i: with slot 1 empty, output 1 is discarded and the others do not move up.
        drawBuffers[i] = id ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glNamedFramebufferDrawBuffers(drawFbo_, GLsizei(kMaxRenderTargets), drawBuffers);
    if (attachedDepth_ != depth_.id) {
        auto it = surfaces_.find(depth_.id);
        glNamedFramebufferRenderbuffer(drawFbo_, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                       it == surfaces_.end() ? 0 : it->second.renderbuffer);
        attachedDepth_ = depth_.id;
    }
}

// The clears work on drawFbo_ by name, so its attachments must be up to date first. The viewport
// does not limit them. Depth and stencil bits are ignored while no depth-stencil is bound.
void GLDevice::clear(uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    syncFramebuffer();
    // Clears ignore the write masks of the current state.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    if (flags & kClearTarget) {
        float rgba[4];
        argbToFloats(color, rgba);
        for (uint32_t i = 0; i < kMaxRenderTargets; ++i)
            if (targets_[i])
                glClearNamedFramebufferfv(drawFbo_, GL_COLOR, GLint(i), rgba);
    }
    if (depth_) {
        const bool d = flags & kClearZBuffer, s = flags & kClearStencil;
        if (d && s)
            glClearNamedFramebufferfi(drawFbo_, GL_DEPTH_STENCIL, 0, z, GLint(stencil));
        else if (d)
            glClearNamedFramebufferfv(drawFbo_, GL_DEPTH, 0, &z);
        else if (s) {
            const GLint value = GLint(stencil);
            glClearNamedFramebufferiv(drawFbo_, GL_STENCIL, 0, &value);
        }
    }
    // The masks were opened above without applied_ knowing, so a plain comparison could miss it;
    // the forced call sends the full state again.
    applyRenderState(state_, true);
}

// Points utilityFbo_ at a single surface and removes the other kind of attachment, so that nothing
// left from an earlier use takes part. Draw and read buffer are both set, because the framebuffer
// serves as clear target and as read source.
void GLDevice::attachToUtility(const Surface& surface)
{
    if (surface.depth) {
        glNamedFramebufferTexture(utilityFbo_, GL_COLOR_ATTACHMENT0, 0, 0);
        glNamedFramebufferRenderbuffer(utilityFbo_, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface.renderbuffer);
        return;
    }
    glNamedFramebufferRenderbuffer(utilityFbo_, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glNamedFramebufferTexture(utilityFbo_, GL_COLOR_ATTACHMENT0, surface.texture, GLint(surface.level));
    glNamedFramebufferDrawBuffer(utilityFbo_, GL_COLOR_ATTACHMENT0);
    glNamedFramebufferReadBuffer(utilityFbo_, GL_COLOR_ATTACHMENT0);
}

// Clears through utilityFbo_, so the bound targets stay as they are and the surface need not be
// one of them. The colour mask applies to such clears too, hence opening it first and restoring
// the state afterwards.
void GLDevice::colorFill(SurfaceHandle surface, uint32_t color)
{
    auto it = surfaces_.find(surface.id);
    if (it == surfaces_.end() || it->second.depth)
        return;
    attachToUtility(it->second);
    float rgba[4];
    argbToFloats(color, rgba);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearNamedFramebufferfv(utilityFbo_, GL_COLOR, 0, rgba);
    applyRenderState(state_, true);
}

// The output arguments are untouched when it returns false. The read waits until the GPU has
// rendered to the surface, so it stalls the frame. Float formats also come back as 8 bits per
// channel, with values outside 0..1 clamped.
bool GLDevice::readSurface(SurfaceHandle surface, std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height)
{
    auto it = surfaces_.find(surface.id);
    if (it == surfaces_.end() || it->second.depth)
        return false;
    attachToUtility(it->second);
    width = it->second.width;
    height = it->second.height;
    argb.assign(size_t(width) * height, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, utilityFbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // BGRA bytes read as little-endian words are ARGB.
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return true;
}

// --- textures ---

TextureHandle GLDevice::addTexture(GLuint name, const TextureInfo& info, const FormatInfo* format)
{
    const uint32_t id = nextId_++;
    Texture texture{name, info, {}, format};
    // Each level of a 2D texture gets its own surface, so a single level can be rendered to. Sizes
    // halve per level and stop at 1: level 7 of a 256 x 64 texture is 256 >> 7 = 2 wide and max(1,
    // 0) = 1 high. Cube maps get no surfaces, so textureSurface returns null for them.
    if (info.kind == TextureKind::Texture2D) {
        for (uint32_t level = 0; level < info.levels; ++level) {
            Surface s;
            s.texture = name;
            s.level = level;
            s.width = std::max(1u, info.width >> level);
            s.height = std::max(1u, info.height >> level);
            s.owner = id;
            texture.surfaces.push_back(addSurface(s));
        }
    }
    textures_[id] = std::move(texture);
    return TextureHandle{id};
}

// Decodes, uploads and registers in one go. No GL object exists until the bytes have passed the
// checks, so the early returns have nothing to free.
TextureHandle GLDevice::textureFromFile(std::span<const uint8_t> bytes, std::string_view name, bool cube)
{
    Image image;
    std::string error;
    const std::string nameText(name);
    if (!decodeImage(bytes, image, &error)) {
        debugLog("ERROR texture %s does not decode: %s\n", nameText.c_str(), error.c_str());
        return {};
    }
    if (cube && image.kind != TextureKind::Cube) {
        debugLog("ERROR texture %s is not a cube map\n", nameText.c_str());
        return {};
    }
    const bool compressed = image.pixelFormat != PixelFormat::RGBA8;
    // Compressed files without stored mips are expanded so that a chain can be generated.
    if (compressed && (!caps_.nativeS3TC || image.levels == 1) && !decompressImage(image)) {
        debugLog("ERROR texture %s: bad compressed data\n", nameText.c_str());
        return {};
    }
    // The length of the chain has to be known now, because immutable storage cannot grow later.
    // With generate set, only level 0 comes from the file and the rest is filled at the end.
    const bool generate = image.levels == 1;
    const uint32_t levels = generate ? fullMipCount(image.width, image.height) : image.levels;
    GLenum internalFormat = GL_RGBA8;
    switch (image.pixelFormat) {
    case PixelFormat::RGBA8: internalFormat = GL_RGBA8; break;
    case PixelFormat::DXT1: internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT; break;
    case PixelFormat::DXT3: internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT; break;
    case PixelFormat::DXT5: internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT; break;
    }
    const uint32_t faces = cube ? 6 : 1;
    GLuint tex = 0;
    glCreateTextures(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, 1, &tex);
    glTextureStorage2D(tex, GLsizei(levels), internalFormat, GLsizei(image.width), GLsizei(image.height));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (uint32_t face = 0; face < faces; ++face) {
        // Counts the levels of the file, not those of the storage; further levels stay undefined
        // until the mipmaps are generated. A cube face is addressed as a layer, through the 3D
        // call with z = face and a depth of 1.
        for (uint32_t mip = 0; mip < image.levels; ++mip) {
            const ImageLevel& l = image.level(face, mip);
            const uint8_t* data = image.data.data() + l.offset;
            const GLsizei w = GLsizei(l.width), h = GLsizei(l.height);
            if (image.pixelFormat == PixelFormat::RGBA8) {
                if (cube)
                    glTextureSubImage3D(tex, GLint(mip), 0, 0, GLint(face), w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE, data);
                else
                    glTextureSubImage2D(tex, GLint(mip), 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, data);
            } else {
                if (cube)
                    glCompressedTextureSubImage3D(tex, GLint(mip), 0, 0, GLint(face), w, h, 1, internalFormat,
                                                  GLsizei(l.size), data);
                else
                    glCompressedTextureSubImage2D(tex, GLint(mip), 0, 0, w, h, internalFormat, GLsizei(l.size), data);
            }
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Runs after the last face is uploaded, as one call builds the chains of all faces from their
    // level 0. A 1 x 1 image has no further level to build.
    if (generate && levels > 1)
        glGenerateTextureMipmap(tex);
    TextureInfo info;
    info.kind = cube ? TextureKind::Cube : TextureKind::Texture2D;
    info.format = image.fileFormat;
    info.width = image.width;
    info.height = image.height;
    info.levels = levels;
    return addTexture(tex, info, formatInfo(Format::A8R8G8B8));
}

TextureHandle GLDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, Format format)
{
    const FormatInfo* f = formatInfo(format);
    if (!f || width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        return {};
    const uint32_t full = fullMipCount(width, height);
    // More levels than the size allows would be a GL error: a 256-pixel side permits 9, so a
    // request for 12 becomes 9.
    levels = levels == 0 ? full : std::min(levels, full);
    GLuint tex = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &tex);
    glTextureStorage2D(tex, GLsizei(levels), f->internalFormat, GLsizei(width), GLsizei(height));
    // GL reads a missing green or blue as 0, so the swizzles put 1 in their place; a missing alpha
    // reads as 1 already. R32F holding 0.5 is read as (0.5, 1, 1, 1), a two-channel format as (r,
    // g, 1, 1). X8R8G8B8 does have an alpha byte in storage, which the alpha swizzle hides.
    if (f->alphaOne)
        glTextureParameteri(tex, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (f->channels < 2)
        glTextureParameteri(tex, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    if (f->channels < 3)
        glTextureParameteri(tex, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    return addTexture(tex, TextureInfo{TextureKind::Texture2D, format, width, height, levels, false}, f);
}

TextureHandle GLDevice::createRenderTargetTexture(uint32_t width, uint32_t height, Format format)
{
    TextureHandle h = createTexture(width, height, 1, format);
    if (h)
        textures_[h.id].info.renderTarget = true;
    return h;
}

void GLDevice::updateTexture(TextureHandle texture, uint32_t level, uint32_t x, uint32_t y, uint32_t width,
                             uint32_t height, const void* pixels, uint32_t rowPitch)
{
    auto it = textures_.find(texture.id);
    if (it == textures_.end() || !pixels || it->second.info.kind != TextureKind::Texture2D)
        return;
    const Texture& t = it->second;
    if (level >= t.info.levels || !t.format)
        return;
    const uint32_t lw = std::max(1u, t.info.width >> level), lh = std::max(1u, t.info.height >> level);
    // The 64-bit sums keep a huge x from wrapping: x = 0xFFFFFFFF with width 2 would be 1 in 32
    // bits and pass.
    if (uint64_t(x) + width > lw || uint64_t(y) + height > lh || width == 0 || height == 0)
        return;
    const uint32_t bpp = t.format->bytesPerPixel;
    if (rowPitch == 0)
        rowPitch = width * bpp;
    if (rowPitch % bpp != 0)
        return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL_UNPACK_ROW_LENGTH counts pixels, not bytes, hence the divisibility check above: a pitch
    // of 1024 bytes at 4 bytes per pixel is 256. Both settings belong to the context and are put
    // back for later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowPitch / bpp));
    glTextureSubImage2D(t.name, GLint(level), GLint(x), GLint(y), GLsizei(width), GLsizei(height),
                        t.format->uploadFormat, t.format->uploadType, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TextureInfo GLDevice::textureInfo(TextureHandle texture) const
{
    auto it = textures_.find(texture.id);
    return it == textures_.end() ? TextureInfo{} : it->second.info;
}

// Removes the references to a surface id before the id dies. Requested targets are cleared,
// matching attachments are marked so that syncFramebuffer replaces them, and only then is the
// record erased. The GL object must outlive this call; the caller runs syncFramebuffer before
// deleting it.
void GLDevice::forgetSurface(uint32_t id)
{
    for (SurfaceHandle& t : targets_)
        if (t.id == id) {
            t = SurfaceHandle{};
            fboDirty_ = true;
        }
    if (depth_.id == id) {
        depth_ = SurfaceHandle{};
        fboDirty_ = true;
    }
    for (uint32_t& a : attached_)
        if (a == id) {
            a = uint32_t(-1); // forces a re-attach
            fboDirty_ = true;
        }
    if (attachedDepth_ == id) {
        attachedDepth_ = uint32_t(-1);
        fboDirty_ = true;
    }
    if (!targets_[0])
        setRenderTarget(0, backBuffer_);
    surfaces_.erase(id);
}

void GLDevice::releaseTexture(TextureHandle texture)
{
    auto it = textures_.find(texture.id);
    if (it == textures_.end())
        return;
    for (uint32_t s : it->second.surfaces)
        forgetSurface(s);
    // Detach from the framebuffers before deleting, so no stale name lingers.
    syncFramebuffer();
    glNamedFramebufferTexture(utilityFbo_, GL_COLOR_ATTACHMENT0, 0, 0);
    glDeleteTextures(1, &it->second.name);
    textures_.erase(it);
}

SurfaceHandle GLDevice::textureSurface(TextureHandle texture, uint32_t level)
{
    auto it = textures_.find(texture.id);
    if (it == textures_.end() || level >= it->second.surfaces.size())
        return {};
    return SurfaceHandle{it->second.surfaces[level]};
}

SurfaceHandle GLDevice::createDepthStencil(uint32_t width, uint32_t height, Format format)
{
    if (format != Format::D24S8 || width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        return {};
    Surface s;
    s.depth = true;
    s.owned = true;
    s.width = width;
    s.height = height;
    glCreateRenderbuffers(1, &s.renderbuffer);
    glNamedRenderbufferStorage(s.renderbuffer, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    return SurfaceHandle{addSurface(s)};
}

// The renderbuffer name is copied first because forgetSurface erases the record that holds it. The
// owned test keeps this from deleting texture levels, the main depth-stencil, or one that belongs
// to a render-to-surface object.
void GLDevice::releaseSurface(SurfaceHandle surface)
{
    auto it = surfaces_.find(surface.id);
    if (it == surfaces_.end() || !it->second.owned)
        return;
    GLuint rb = it->second.renderbuffer;
    forgetSurface(surface.id);
    syncFramebuffer();
    glNamedFramebufferRenderbuffer(utilityFbo_, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &rb);
}

void GLDevice::surfaceSize(SurfaceHandle surface, uint32_t& width, uint32_t& height) const
{
    auto it = surfaces_.find(surface.id);
    width = it == surfaces_.end() ? 0 : it->second.width;
    height = it == surfaces_.end() ? 0 : it->second.height;
}

// --- render to surface ---

RenderToSurfaceHandle GLDevice::createRenderToSurface(uint32_t width, uint32_t height, Format, bool withDepthStencil,
                                                      Format depthFormat)
{
    if (width == 0 || height == 0)
        return {};
    RenderToSurface rts;
    rts.width = width;
    rts.height = height;
    if (withDepthStencil) {
        const SurfaceHandle depth =
            createDepthStencil(width, height, depthFormat == Format::Unknown ? Format::D24S8 : depthFormat);
        if (!depth)
            return {};
        // With the flag off, releaseSurface refuses this depth-stencil even if a caller picks up
        // its handle from depthStencil() during a pass; releaseRenderToSurface turns the flag on
        // again to delete it.
        surfaces_[depth.id].owned = false; // belongs to the render-to-surface object
        rts.depth = depth.id;
    }
    const uint32_t id = nextId_++;
    renderToSurfaces_[id] = rts;
    return RenderToSurfaceHandle{id};
}

// Returns false and changes nothing for an unknown object, for a target that is missing or a depth
// surface, and for an object already begun, as a second begin would overwrite the saved state.
bool GLDevice::beginRenderToSurface(RenderToSurfaceHandle handle, SurfaceHandle target)
{
    auto it = renderToSurfaces_.find(handle.id);
    auto surface = surfaces_.find(target.id);
    if (it == renderToSurfaces_.end() || surface == surfaces_.end() || surface->second.depth || it->second.active)
        return false;
    RenderToSurface& rts = it->second;
    rts.active = true;
    rts.savedTarget = targets_[0];
    rts.savedDepth = depth_;
    rts.savedViewport = viewport_;
    setRenderTarget(0, target);
    // A depth id of 0 makes this the null surface, so the pass runs without a depth-stencil
    // instead of keeping the previous one.
    setDepthStencil(SurfaceHandle{rts.depth});
    beginScene();
    return true;
}

void GLDevice::endRenderToSurface(RenderToSurfaceHandle handle)
{
    auto it = renderToSurfaces_.find(handle.id);
    if (it == renderToSurfaces_.end() || !it->second.active)
        return;
    RenderToSurface& rts = it->second;
    rts.active = false;
    endScene();
    // A saved surface can have been released during the pass; the back buffer, or no
    // depth-stencil, then takes its place. The viewport is restored last, because setRenderTarget
    // resets it.
    setRenderTarget(0, surfaces_.count(rts.savedTarget.id) ? rts.savedTarget : backBuffer_);
    setDepthStencil(surfaces_.count(rts.savedDepth.id) ? rts.savedDepth : SurfaceHandle{});
    setViewport(rts.savedViewport);
}

void GLDevice::releaseRenderToSurface(RenderToSurfaceHandle handle)
{
    auto it = renderToSurfaces_.find(handle.id);
    if (it == renderToSurfaces_.end())
        return;
    if (it->second.depth) {
        // Switched on so that releaseSurface accepts the depth-stencil and also unbinds it if it
        // is still in use.
        surfaces_[it->second.depth].owned = true;
        releaseSurface(SurfaceHandle{it->second.depth});
    }
    renderToSurfaces_.erase(it);
}

// --- buffers ---

BufferHandle GLDevice::createBuffer(uint32_t bytes, bool index, uint32_t indexSize)
{
    if (bytes == 0)
        return {};
    Buffer b;
    b.size = bytes;
    b.index = index;
    b.indexSize = indexSize;
    b.indexType = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    glCreateBuffers(1, &b.name);
    glNamedBufferData(b.name, GLsizeiptr(bytes), nullptr, GL_DYNAMIC_DRAW);
    if (glGetError() == GL_OUT_OF_MEMORY) {
        glDeleteBuffers(1, &b.name);
        return {};
    }
    const uint32_t id = nextId_++;
    buffers_[id] = std::move(b);
    return BufferHandle{id};
}

BufferHandle GLDevice::createIndexBuffer(uint32_t bytes, Format indexFormat)
{
    if (indexFormat != Format::Index16 && indexFormat != Format::Index32)
        return {};
    return createBuffer(bytes, true, indexFormat == Format::Index16 ? 2 : 4);
}

// Hands out CPU memory, not mapped GPU memory. Its first byte stands for byte `offset` of the
// buffer, and it does not show the buffer's current data; unlock uploads the whole range, so the
// caller has to write all of it. Null while the buffer is already locked. In a buffer of 100
// bytes, offset 40 with size 0 gives 60 bytes, and offset 90 with size 20 is refused.
void* GLDevice::lock(BufferHandle handle, uint32_t offset, uint32_t size)
{
    auto it = buffers_.find(handle.id);
    if (it == buffers_.end())
        return nullptr;
    Buffer& b = it->second;
    if (b.locked)
        return nullptr;
    if (size == 0)
        size = offset < b.size ? b.size - offset : 0;
    if (size == 0 || uint64_t(offset) + size > b.size)
        return nullptr;
    if (b.staging.size() < size)
        b.staging.resize(size);
    b.lockOffset = offset;
    b.lockSize = size;
    b.locked = true;
    return b.staging.data();
}

void GLDevice::unlock(BufferHandle handle)
{
    auto it = buffers_.find(handle.id);
    if (it == buffers_.end() || !it->second.locked)
        return;
    Buffer& b = it->second;
    b.locked = false;
    // A full rewrite makes the old contents worthless; saying so lets the driver give out new
    // storage instead of waiting for draws that still read the old.
    if (b.lockOffset == 0 && b.lockSize == b.size)
        glInvalidateBufferData(b.name);
    glNamedBufferSubData(b.name, GLintptr(b.lockOffset), GLsizeiptr(b.lockSize), b.staging.data());
}

// Clears the uses of the buffer before its name is deleted: the current streams and indices, then
// the bindings and mirrors of the VAOs. Later draws that need it are skipped by prepareDraw until
// another buffer is set.
void GLDevice::releaseBuffer(BufferHandle handle)
{
    auto it = buffers_.find(handle.id);
    if (it == buffers_.end())
        return;
    const GLuint name = it->second.name;
    for (BufferHandle& s : streams_)
        if (s == handle)
            s = BufferHandle{};
    if (indices_ == handle)
        indices_ = BufferHandle{};
    // VAOs that still name the buffer forget it, so a recycled name is never drawn by accident.
    for (auto& [key, vao] : vaos_) {
        for (uint32_t s = 0; s < kMaxStreams; ++s)
            if (vao.buffers[s] == name) {
                glVertexArrayVertexBuffer(vao.name, s, 0, 0, 16);
                vao.buffers[s] = 0;
            }
        if (vao.indices == name) {
            glVertexArrayElementBuffer(vao.name, 0);
            vao.indices = 0;
        }
    }
    glDeleteBuffers(1, &it->second.name);
    buffers_.erase(it);
}

uint32_t GLDevice::bufferSize(BufferHandle handle) const
{
    auto it = buffers_.find(handle.id);
    return it == buffers_.end() ? 0 : it->second.size;
}

// --- vertex input ---

DeclarationHandle GLDevice::createVertexDeclaration(std::span<const VertexElement> elements)
{
    Declaration d;
    // Entries behind the first kUnused are not read. A single bad element voids the whole
    // declaration, because leaving it out would silently starve a shader input.
    for (const VertexElement& e : elements) {
        if (e.type == decltype_::kUnused)
            break;
        if (!attribFormat(e.type) || e.stream >= kMaxStreams)
            return {};
        d.elements.push_back(e);
        d.streamMask |= 1u << e.stream;
    }
    if (d.elements.empty())
        return {};
    const uint32_t id = nextId_++;
    declarations_[id] = std::move(d);
    return DeclarationHandle{id};
}

// Needed when a declaration or program goes away, because its id is half of the key. The match
// function picks the half to compare; a lambda without captures converts to the plain function
// pointer.
void GLDevice::dropVaos(bool (*match)(uint64_t key, uint32_t id), uint32_t id)
{
    for (auto it = vaos_.begin(); it != vaos_.end();) {
        if (match(it->first, id)) {
            // boundVao_ has to be reset because GL may give the same name to the next VAO;
            // prepareDraw would then take that one for bound and skip the bind.
            if (boundVao_ == it->second.name) {
                glBindVertexArray(0);
                boundVao_ = 0;
            }
            glDeleteVertexArrays(1, &it->second.name);
            it = vaos_.erase(it);
        } else {
            ++it;
        }
    }
}

void GLDevice::releaseVertexDeclaration(DeclarationHandle declaration)
{
    if (declaration == xyzTex1_ || !declarations_.erase(declaration.id))
        return;
    if (declaration_ == declaration.id)
        declaration_ = 0;
    dropVaos([](uint64_t key, uint32_t id) { return uint32_t(key >> 32) == id; }, declaration.id);
}

void GLDevice::setVertexDeclaration(DeclarationHandle declaration)
{
    if (declaration && !declarations_.count(declaration.id))
        return;
    declaration_ = declaration.id;
}

// Stored only: the binding is made per draw in prepareDraw, since it belongs to a VAO, and which
// VAO depends on the declaration and program in force at that time. An unknown buffer counts as
// none.
void GLDevice::setStreamSource(uint32_t stream, BufferHandle buffer, uint32_t stride)
{
    if (stream >= kMaxStreams)
        return;
    streams_[stream] = buffers_.count(buffer.id) ? buffer : BufferHandle{};
    strides_[stream] = stride;
}

void GLDevice::setIndices(BufferHandle buffer)
{
    auto it = buffers_.find(buffer.id);
    indices_ = (it != buffers_.end() && it->second.index) ? buffer : BufferHandle{};
}

// Finds or builds the vertex array for the pair. Declaration 3 with program 7 has the key
// 0x300000007. The attribute formats do not change for a pair, so they are set once, here. The
// returned pointer stays valid while other VAOs are added, since unordered_map does not move its
// elements, but not once dropVaos erases this one.
GLDevice::Vao* GLDevice::vaoFor(uint32_t declaration, uint32_t program)
{
    const uint64_t key = uint64_t(declaration) << 32 | program;
    auto found = vaos_.find(key);
    if (found != vaos_.end())
        return &found->second;
    auto d = declarations_.find(declaration);
    auto p = programs_.find(program);
    if (d == declarations_.end() || p == programs_.end())
        return nullptr;
    Vao vao;
    glCreateVertexArrays(1, &vao.name);
    // The index of an input is its shader location, fixed by glBindAttribLocation in
    // createProgram. The first element with the same usage and usage index feeds it. An input
    // without a match stays disabled and reads GL's constant attribute value, so the draw still
    // goes ahead.
    for (GLuint location = 0; location < p->second.inputs.size(); ++location) {
        const ProgramDesc::Input& input = p->second.inputs[location];
        for (const VertexElement& e : d->second.elements) {
            if (e.usage != input.usage || e.usageIndex != input.usageIndex)
                continue;
            const AttribFormat* f = attribFormat(e.type);
            glEnableVertexArrayAttrib(vao.name, location);
            glVertexArrayAttribFormat(vao.name, location, f->size, f->glType, f->normalized, e.offset);
            glVertexArrayAttribBinding(vao.name, location, e.stream);
            vao.streamMask |= 1u << e.stream;
            break;
        }
    }
    return &vaos_.emplace(key, vao).first->second;
}

void GLDevice::bindVaoStream(Vao& vao, uint32_t stream, GLuint buffer, GLintptr offset, uint32_t stride,
                             uint32_t divisor)
{
    if (vao.buffers[stream] != buffer || vao.offsets[stream] != offset || vao.strides[stream] != stride) {
        glVertexArrayVertexBuffer(vao.name, stream, buffer, offset, GLsizei(stride));
        vao.buffers[stream] = buffer;
        vao.offsets[stream] = offset;
        vao.strides[stream] = stride;
    }
    if (vao.divisors[stream] != divisor) {
        glVertexArrayBindingDivisor(vao.name, stream, divisor);
        vao.divisors[stream] = divisor;
    }
}

// Binds framebuffer, VAO and streams for a draw; false when nothing can be drawn.
bool GLDevice::prepareDraw(bool indexed, uint32_t& instances)
{
    // A false return can come after some state was already bound. That does no harm, as the
    // mirrors still describe GL and the next draw binds what it needs.
    if (!program_ || !declaration_)
        return false;
    Vao* vao = vaoFor(declaration_, program_);
    if (!vao)
        return false;
    syncFramebuffer();
    if (boundVao_ != vao->name) {
        glBindVertexArray(vao->name);
        boundVao_ = vao->name;
    }
    instances = 1;
    // kStreamIndexedData | 5 on stream 0 gives 5 instances, a count of 0 gives 1. Non-indexed
    // draws ignore the frequencies, so a setting left over from an instanced draw does not affect
    // them.
    if (indexed && (frequencies_[0] & kStreamIndexedData))
        instances = std::max(1u, frequencies_[0] & kStreamCountMask);
    for (uint32_t s = 0; s < kMaxStreams; ++s) {
        if (!(vao->streamMask & (1u << s)))
            continue;
        auto b = buffers_.find(streams_[s].id);
        if (b == buffers_.end())
            return false; // an input reads a stream with no buffer
        const uint32_t divisor = (indexed && (frequencies_[s] & kStreamInstanceData)) ? 1 : 0;
        bindVaoStream(*vao, s, b->second.name, 0, strides_[s], divisor);
    }
    if (indexed) {
        auto ib = buffers_.find(indices_.id);
        if (ib == buffers_.end())
            return false;
        if (vao->indices != ib->second.name) {
            // The element buffer is part of the VAO, so it is remembered per VAO and not once for
            // the device.
            glVertexArrayElementBuffer(vao->name, ib->second.name);
            vao->indices = ib->second.name;
        }
    }
    return true;
}

// --- programs ---

static GLuint compileShader(GLenum kind, const std::string& source, std::string* log, const char* what)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    const GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    if (log) {
        GLint size = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
        std::string text(size_t(std::max(size, 1)), '\0');
        glGetShaderInfoLog(shader, size, nullptr, text.data());
        *log += what;
        *log += ": ";
        *log += text.c_str();
    }
    glDeleteShader(shader);
    return 0;
}

ProgramHandle GLDevice::createProgram(const ProgramDesc& desc, std::string* log)
{
    if (log)
        log->clear();
    if (desc.inputs.size() > kMaxVertexInputs) {
        if (log)
            *log = "more than 16 vertex inputs";
        return {};
    }
    const GLuint vs = compileShader(GL_VERTEX_SHADER, desc.vertexSource, log, "vertex shader");
    // The fragment shader is compiled only once the vertex shader has passed, so the log names the
    // first stage that failed.
    const GLuint fs = vs ? compileShader(GL_FRAGMENT_SHADER, desc.fragmentSource, log, "fragment shader") : 0;
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        return {};
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Locations take effect at the next link, so they must be set before it. Input i gets location
    // i, the number vaoFor relies on.
    for (GLuint i = 0; i < desc.inputs.size(); ++i)
        glBindAttribLocation(program, i, desc.inputs[i].name.c_str());
    glLinkProgram(program);
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (log) {
            GLint size = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &size);
            std::string text(size_t(std::max(size, 1)), '\0');
            glGetProgramInfoLog(program, size, nullptr, text.data());
            *log = "link: " + std::string(text.c_str());
        }
        glDeleteProgram(program);
        return {};
    }
    const uint32_t id = nextId_++;
    programs_[id] = Program{program, desc.inputs};
    return ProgramHandle{id};
}

// The VAOs built for this program hold its input locations, so they go with it. glUseProgram(0)
// comes before the delete, because GL would otherwise keep a current program alive until it is
// replaced.
void GLDevice::releaseProgram(ProgramHandle program)
{
    auto it = programs_.find(program.id);
    if (it == programs_.end())
        return;
    if (program_ == program.id) {
        program_ = 0;
        glUseProgram(0);
    }
    glDeleteProgram(it->second.name);
    programs_.erase(it);
    dropVaos([](uint64_t key, uint32_t id) { return uint32_t(key) == id; }, program.id);
}

void GLDevice::setProgram(ProgramHandle program)
{
    auto it = programs_.find(program.id);
    if (program && it == programs_.end())
        return;
    if (program_ == program.id)
        return;
    program_ = program.id;
    glUseProgram(program ? it->second.name : 0);
}

int GLDevice::uniformLocation(ProgramHandle program, std::string_view name)
{
    auto it = programs_.find(program.id);
    if (it == programs_.end() || name.empty())
        return -1;
    // GL wants a terminated string and a string_view need not be one, hence the copy. The driver
    // is asked on each call, so callers do better to keep the location than to ask for every draw.
    return glGetUniformLocation(it->second.name, std::string(name).c_str());
}

// Writes straight into the named program, which need not be the current one, and GL keeps the
// value with that program until it is set again. count is in values, not floats: 2 of type Vec4
// read 8 floats. A location of -1 is ignored, so an unused uniform needs no special case.
void GLDevice::setUniform(ProgramHandle program, int location, UniformType type, uint32_t count, const void* data)
{
    auto it = programs_.find(program.id);
    if (it == programs_.end() || location < 0 || count == 0 || !data)
        return;
    const GLuint p = it->second.name;
    const GLsizei n = GLsizei(count);
    const float* f = static_cast<const float*>(data);
    switch (type) {
    case UniformType::Float: glProgramUniform1fv(p, location, n, f); break;
    case UniformType::Vec2: glProgramUniform2fv(p, location, n, f); break;
    case UniformType::Vec3: glProgramUniform3fv(p, location, n, f); break;
    case UniformType::Vec4: glProgramUniform4fv(p, location, n, f); break;
    case UniformType::Int: glProgramUniform1iv(p, location, n, static_cast<const GLint*>(data)); break;
    // GL_FALSE keeps the float order, so the caller's m[row][col] is m[row][col] in GLSL too,
    // where the first index is a column. The shader therefore sees the transpose, and a row vector
    // times the caller's matrix is written there as matrix times vector.
    case UniformType::Mat4: glProgramUniformMatrix4fv(p, location, n, GL_FALSE, f); break;
    }
}

// --- fixed state ---

GLuint GLDevice::samplerFor(const SamplerState& s)
{
    // Packs the sampler fields into 64 bits: 4 bits for each filter and address mode, 8 for the
    // anisotropy, 32 for the border colour. A value that outgrew its field would run into the next
    // one and two states could share a sampler, so wider values need new shifts.
    const uint64_t key = uint64_t(s.minFilter) | uint64_t(s.magFilter) << 4 | uint64_t(s.mipFilter) << 8 |
                         uint64_t(s.addressU) << 12 | uint64_t(s.addressV) << 16 | uint64_t(s.addressW) << 20 |
                         uint64_t(s.maxAnisotropy) << 24 | uint64_t(s.borderColor) << 32;
    auto found = samplers_.find(key);
    if (found != samplers_.end())
        return found->second;
    GLuint sampler = 0;
    glCreateSamplers(1, &sampler);
    // GL folds the mip filter into the minification filter, so the pair is combined here: linear
    // min with point mip is GL_LINEAR_MIPMAP_NEAREST, and without a mip filter only the base level
    // is sampled.
    const bool linearMin = s.minFilter != Filter::Point && s.minFilter != Filter::None;
    GLenum minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    if (s.mipFilter == Filter::Point)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (s.mipFilter == Filter::Linear || s.mipFilter == Filter::Anisotropic)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                        s.magFilter == Filter::Point || s.magFilter == Filter::None ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(lookup(kAddress, uint8_t(s.addressU))));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(lookup(kAddress, uint8_t(s.addressV))));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(lookup(kAddress, uint8_t(s.addressW))));
    float border[4];
    argbToFloats(s.borderColor, border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    if ((s.minFilter == Filter::Anisotropic || s.magFilter == Filter::Anisotropic) && s.maxAnisotropy > 1 &&
        epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(s.maxAnisotropy));
    samplers_[key] = sampler;
    return sampler;
}

// An unknown or null texture leaves the unit empty, but the sampler is still set. A sampler object
// overrides the filter and wrap settings stored in the texture, so one texture can be sampled in
// different ways on two units.
void GLDevice::setTexture(uint32_t unit, TextureHandle texture, const SamplerState& sampler)
{
    if (unit >= kMaxTextureUnits)
        return;
    auto it = textures_.find(texture.id);
    glBindTextureUnit(unit, it == textures_.end() ? 0 : it->second.name);
    glBindSampler(unit, samplerFor(sampler));
}

void GLDevice::setRenderState(const RenderState& state)
{
    state_ = state;
    applyRenderState(state, false);
}

// Sends groups of related state only where s differs from applied_, then records s. force sends
// all of it and is for the moments when applied_ does not describe GL: at opening, and after clear
// or colorFill changed the masks. A new RenderState field needs a comparison here, or a change to
// it alone is lost.
void GLDevice::applyRenderState(const RenderState& s, bool force)
{
    RenderState& a = applied_;
    if (force || s.cull != a.cull) {
        if (s.cull == CullMode::None)
            glDisable(GL_CULL_FACE);
        else {
            glEnable(GL_CULL_FACE);
            glCullFace(s.cull == CullMode::CW ? kScreenClockwiseFace : kScreenCounterClockwiseFace);
        }
    }
    if (force || s.depthTest != a.depthTest || s.depthFunc != a.depthFunc) {
        if (s.depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDepthFunc(lookup(kCompare, uint8_t(s.depthFunc)));
    }
    if (force || s.depthWrite != a.depthWrite)
        glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    if (force || s.blend != a.blend || s.srcBlend != a.srcBlend || s.destBlend != a.destBlend ||
        s.blendOp != a.blendOp) {
        if (s.blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        glBlendFunc(lookup(kBlend, uint8_t(s.srcBlend)), lookup(kBlend, uint8_t(s.destBlend)));
        glBlendEquation(lookup(kBlendOps, uint8_t(s.blendOp)));
    }
    if (force || s.colorWriteMask != a.colorWriteMask)
        glColorMask((s.colorWriteMask & kWriteRed) != 0, (s.colorWriteMask & kWriteGreen) != 0,
                    (s.colorWriteMask & kWriteBlue) != 0, (s.colorWriteMask & kWriteAlpha) != 0);
    const bool stencilChanged = force || s.stencil != a.stencil || s.twoSidedStencil != a.twoSidedStencil ||
                                s.stencilRef != a.stencilRef || s.stencilReadMask != a.stencilReadMask ||
                                s.stencilWriteMask != a.stencilWriteMask || !(s.stencilFront == a.stencilFront) ||
                                !(s.stencilBack == a.stencilBack);
    if (stencilChanged) {
        if (s.stencil)
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        // Without two-sided stencil both windings use the front settings; with it,
        // counter-clockwise triangles take stencilBack. The reference and the masks are shared by
        // both faces.
        const StencilFace& cw = s.stencilFront;
        const StencilFace& ccw = s.twoSidedStencil ? s.stencilBack : s.stencilFront;
        const struct {
            GLenum face;
            const StencilFace& ops;
        } faces[] = {{kScreenClockwiseFace, cw}, {kScreenCounterClockwiseFace, ccw}};
        for (const auto& f : faces) {
            glStencilFuncSeparate(f.face, lookup(kCompare, uint8_t(f.ops.func)), GLint(s.stencilRef),
                                  s.stencilReadMask);
            glStencilOpSeparate(f.face, lookup(kStencilOps, uint8_t(f.ops.fail)),
                                lookup(kStencilOps, uint8_t(f.ops.depthFail)),
                                lookup(kStencilOps, uint8_t(f.ops.pass)));
        }
        glStencilMask(s.stencilWriteMask);
    }
    a = s;
}

// --- draws ---

void GLDevice::drawPrimitive(Primitive primitive, uint32_t startVertex, uint32_t primitiveCount)
{
    uint32_t instances = 1;
    if (primitiveCount == 0 || !prepareDraw(false, instances))
        return;
    glDrawArrays(glPrimitive(primitive), GLint(startVertex), GLsizei(primitiveVertexCount(primitive, primitiveCount)));
}

void GLDevice::drawIndexedPrimitive(Primitive primitive, int32_t baseVertex, uint32_t, uint32_t, uint32_t startIndex,
                                    uint32_t primitiveCount)
{
    uint32_t instances = 1;
    if (primitiveCount == 0 || !prepareDraw(true, instances))
        return;
    const Buffer& ib = buffers_.at(indices_.id);
    const uint32_t count = primitiveVertexCount(primitive, primitiveCount);
    // Two triangles of a list from index 6 end at index 12, which is 24 bytes with 16-bit indices;
    // a smaller buffer drops the draw. The sum is done in 64 bits so that it does not wrap.
    if ((uint64_t(startIndex) + count) * ib.indexSize > ib.size)
        return; // would read past the index buffer
    const void* offset = reinterpret_cast<const void*>(uintptr_t(startIndex) * ib.indexSize);
    glDrawElementsInstancedBaseVertex(glPrimitive(primitive), GLsizei(count), ib.indexType, offset, GLsizei(instances),
                                      baseVertex);
}

// Copies the vertices into the shared stream buffer, so the caller's memory is free again on
// return. Data larger than that buffer is dropped. What setStreamSource put on stream 0 is kept in
// streams_: the next ordinary draw with this VAO sees another buffer in the mirror and binds its
// own again. Stream frequencies play no part here.
void GLDevice::drawPrimitiveUP(Primitive primitive, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    if (primitiveCount == 0 || !vertices || stride == 0 || !program_ || !declaration_)
        return;
    const GLsizeiptr bytes = GLsizeiptr(primitiveVertexCount(primitive, primitiveCount)) * stride;
    if (bytes > kStreamBufferBytes)
        return;
    // Full-screen passes draw the same few vertices again and again: reuse
    // the copy already in the stream buffer.
    const bool repeat = lastUserBytes_ == bytes && bytes <= GLsizeiptr(sizeof lastUserVertices_) &&
                        std::memcmp(lastUserVertices_, vertices, size_t(bytes)) == 0;
    if (!repeat) {
        // New storage is requested in place of the full one. Draws still pending keep the old
        // memory, so there is no wait and nothing they read is overwritten. The remembered
        // vertices are lost with it, but this path has new ones to record below.
        if (streamOffset_ + bytes > kStreamBufferBytes) {
            glNamedBufferData(streamBuffer_, kStreamBufferBytes, nullptr, GL_STREAM_DRAW); // orphan
            streamOffset_ = 0;
        }
        glNamedBufferSubData(streamBuffer_, streamOffset_, bytes, vertices);
        lastUserOffset_ = streamOffset_;
        // The next start is rounded up to a multiple of 16: after 60 bytes it moves on by 64,
        // after 80 by 80.
        streamOffset_ += (bytes + 15) & ~GLsizeiptr(15);
        // Cleared first, so that vertices too large for the 256-byte copy are not compared with an
        // older one next time. A quad of four 20-byte vertices is 80 bytes and fits.
        lastUserBytes_ = 0;
        if (bytes <= GLsizeiptr(sizeof lastUserVertices_)) {
            std::memcpy(lastUserVertices_, vertices, size_t(bytes));
            lastUserBytes_ = bytes;
        }
    }
    Vao* vao = vaoFor(declaration_, program_);
    if (!vao)
        return;
    syncFramebuffer();
    if (boundVao_ != vao->name) {
        glBindVertexArray(vao->name);
        boundVao_ = vao->name;
    }
    // The data's offset becomes the start of the binding, so the draw begins at vertex 0 whatever
    // the stride.
    bindVaoStream(*vao, 0, streamBuffer_, lastUserOffset_, stride, 0);
    glDrawArrays(glPrimitive(primitive), 0, GLsizei(primitiveVertexCount(primitive, primitiveCount)));
}

} // namespace

std::unique_ptr<Device> createGLDevice(const DeviceWindow& window, std::string* error)
{
    // On failure the destructor runs here and frees whatever open had got as far as creating.
    auto device = std::make_unique<GLDevice>();
    if (!device->open(window, error))
        return nullptr;
    return device;
}

} // namespace gpu

// --- benchmark baseline ---

#include <chrono>

namespace gpu {

// Times a number of full-screen textured quads in plain GL calls, as a yardstick for the same work
// done through Device. Needs a current 4.5 context. Returns the total seconds of the timed passes,
// not the time per pass.
double rawFullScreenQuadSeconds(uint32_t width, uint32_t height, uint32_t passes, uint32_t warmupPasses)
{
    static const char* vs = "#version 450 core\nin vec3 position; in vec2 texcoord; out vec2 uv;\n"
                            "void main() { gl_Position = vec4(position, 1.0); uv = texcoord; }\n";
    static const char* fs = "#version 450 core\nuniform sampler2D source; in vec2 uv; out vec4 color;\n"
                            "void main() { color = texture(source, uv); }\n";
    const GLuint v = compileShader(GL_VERTEX_SHADER, vs, nullptr, "");
    const GLuint f = compileShader(GL_FRAGMENT_SHADER, fs, nullptr, "");
    const GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "texcoord");
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLuint textures[2], fbo = 0, vbo = 0, vao = 0;
    glCreateTextures(GL_TEXTURE_2D, 2, textures);
    for (GLuint t : textures)
        glTextureStorage2D(t, 1, GL_RGBA8, GLsizei(width), GLsizei(height));
    glTextureParameteri(textures[0], GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glCreateFramebuffers(1, &fbo);
    glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, textures[1], 0);
    // Four strip vertices of x, y, z, u, v: 5 floats or 20 bytes each, with u at byte 12. The two
    // triangles cover the whole target.
    const float quad[] = {-1, -1, 0, 0, 0, -1, 1, 0, 0, 1, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1};
    glCreateBuffers(1, &vbo);
    glNamedBufferData(vbo, sizeof quad, quad, GL_STATIC_DRAW);
    glCreateVertexArrays(1, &vao);
    glVertexArrayVertexBuffer(vao, 0, vbo, 0, 20);
    glEnableVertexArrayAttrib(vao, 0);
    glEnableVertexArrayAttrib(vao, 1);
    glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribFormat(vao, 1, 2, GL_FLOAT, GL_FALSE, 12);
    glVertexArrayAttribBinding(vao, 0, 0);
    glVertexArrayAttribBinding(vao, 1, 0);

    // The device remembers its program, VAO, viewport and render state and skips calls it takes
    // for redundant. The bindings changed below are therefore read back from GL first and restored
    // at the end; otherwise the next device draw could run with the wrong ones.
    GLint savedFbo = 0, savedVao = 0, savedProgram = 0, savedViewport[4] = {};
    const GLboolean savedDepthTest = glIsEnabled(GL_DEPTH_TEST), savedCull = glIsEnabled(GL_CULL_FACE);
    GLint savedTexture = 0, savedSampler = 0;
    // GL_TEXTURE_BINDING_2D and GL_SAMPLER_BINDING report on the active unit, so unit 0 is
    // selected before asking.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &savedTexture);
    glGetIntegerv(GL_SAMPLER_BINDING, &savedSampler);
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &savedFbo);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &savedVao);
    glGetIntegerv(GL_CURRENT_PROGRAM, &savedProgram);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(program);
    glBindVertexArray(vao);
    glBindTextureUnit(0, textures[0]);
    glBindSampler(0, 0);
    // Warmed on these very objects (the driver builds its draw state and
    // touches the textures at the first draws), as the layer's side is.
    for (uint32_t i = 0; i < warmupPasses; ++i)
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Drains the queue so that the warm-up is not counted. The second glFinish makes the time
    // include the GPU's work and not just the issuing of the calls.
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < passes; ++i)
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(savedFbo));
    glBindVertexArray(GLuint(savedVao));
    glUseProgram(GLuint(savedProgram));
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    if (savedDepthTest)
        glEnable(GL_DEPTH_TEST);
    if (savedCull)
        glEnable(GL_CULL_FACE);
    glBindTextureUnit(0, GLuint(savedTexture));
    glBindSampler(0, GLuint(savedSampler));
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(2, textures);
    glDeleteProgram(program);
    return seconds;
}

} // namespace gpu
