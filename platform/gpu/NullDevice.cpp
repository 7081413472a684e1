// The recording null device.

#include "platform/gpu/NullDevice.h"

#include "platform/core/Log.h"
#include "platform/gpu/Image.h"

#include <algorithm>
#include <cstring>

namespace gpu {
namespace {

// The D3D convention: pixel centres sit on integer coordinates, so a
// full-screen quad shifts its texture coordinates by half a texel.
constexpr float kD3DHalfTexel = 0.5f;

// Kept outside the class, so all NullDevice objects in the process share this one request.
bool g_failNextCreation = false;

// Size of one array element; setUniform multiplies it by the element count. A value outside the
// enum gives 0, and so an empty upload.
uint32_t uniformBytes(UniformType type)
{
    switch (type) {
    case UniformType::Float: return 4;
    case UniformType::Vec2: return 8;
    case UniformType::Vec3: return 12;
    case UniformType::Vec4: return 16;
    case UniformType::Int: return 4;
    case UniformType::Mat4: return 64;
    }
    return 0;
}

} // namespace

void NullDevice::failNextCreation() { g_failNextCreation = true; }

// Reading clears the request, so it is reported once. Arming it twice before it is read still
// gives a single failure. The constructor does not look at it; whoever calls this has to act on
// the result.
bool NullDevice::consumeCreationFailure()
{
    const bool fail = g_failNextCreation;
    g_failNextCreation = false;
    return fail;
}

// Sets up the state a fresh device starts in: back buffer and main depth surface bound, viewport
// over the whole back buffer. Members are written directly instead of through the setters, so none
// of this shows up among the recorded calls.
NullDevice::NullDevice(uint32_t width, uint32_t height)
{
    caps_.halfTexel = kD3DHalfTexel;
    caps_.nativeS3TC = true;
    caps_.name = "null";
    // Created with `owned` false, as is the main depth surface, so releaseSurface ignores both.
    backBuffer_ = SurfaceHandle{makeSurface(width, height, false, false, 0)};
    mainDepth_ = SurfaceHandle{makeSurface(width, height, true, false, 0)};
    targets_[0] = backBuffer_;
    depth_ = mainDepth_;
    viewport_ = {0, 0, width, height, 0.0f, 1.0f};
    const VertexElement xyzTex1[] = {
        {0, 0, decltype_::kFloat3, 0, usage::kPosition, 0},
        {0, 12, decltype_::kFloat2, 0, usage::kTexCoord, 0},
    };
    // The built-in layout: a float3 position, then a float2 texture coordinate at byte 12, right
    // after the three floats. releaseVertexDeclaration refuses this handle, so it lives as long as
    // the device.
    xyzTex1_ = DeclarationHandle{nextId_++};
    declarations_[xyzTex1_.id].assign(std::begin(xyzTex1), std::end(xyzTex1));
}

NullDevice::~NullDevice() = default;

// Each kind has its own counter of failures still to come: a counter of 2 makes the next two
// matching creations fail and then lets them through again. Most callers test it after their
// argument checks, so a call that is invalid anyway does not use one up.
bool NullDevice::consume(NullFailure kind)
{
    uint32_t& pending = failures_[size_t(kind)];
    if (pending == 0)
        return false;
    --pending;
    return true;
}

// Counts and logs a misuse but does not stop anything; the caller decides whether to go on. The
// scene calls and the indexed draw continue, while the render-to-surface calls return.
void NullDevice::violation(const char* what)
{
    ++violations_;
    debugLog("NullDevice: %s\n", what);
}

size_t NullDevice::count(NullOp op) const
{
    return size_t(std::count_if(calls_.begin(), calls_.end(), [op](const NullCall& c) { return c.op == op; }));
}

// Returns copies, in the order the calls were made, so later recording does not change a list
// already taken.
std::vector<NullCall> NullDevice::callsOf(NullOp op) const
{
    std::vector<NullCall> out;
    for (const NullCall& c : calls_)
        if (c.op == op)
            out.push_back(c);
    return out;
}

// A view into the device's own storage, not a copy: it shows later writes through lock() and must
// not be used once the buffer is released.
std::span<const uint8_t> NullDevice::bufferBytes(BufferHandle buffer) const
{
    auto it = buffers_.find(buffer.id);
    if (it == buffers_.end())
        return {};
    return it->second.bytes;
}

// Resolves program, then name, then location. The result is empty if the program is unknown, if
// the name was never passed to uniformLocation, or if nothing was set there. Asking does not hand
// out a location.
std::vector<uint8_t> NullDevice::uniformValue(ProgramHandle program, std::string_view name) const
{
    auto p = programs_.find(program.id);
    if (p == programs_.end())
        return {};
    auto loc = p->second.locations.find(name);
    if (loc == p->second.locations.end())
        return {};
    auto v = p->second.values.find(loc->second);
    return v == p->second.values.end() ? std::vector<uint8_t>{} : v->second;
}

// The pointer refers to the device's own table and ends with the declaration; null for an unknown
// handle.
const std::vector<VertexElement>* NullDevice::declarationElements(DeclarationHandle declaration) const
{
    auto it = declarations_.find(declaration.id);
    return it == declarations_.end() ? nullptr : &it->second;
}

// Surfaces hold one colour instead of pixels: that of the last clear or fill. 0 is also the value
// of a new surface, so it does not prove that the handle is unknown.
uint32_t NullDevice::colorOf(SurfaceHandle surface) const
{
    auto it = surfaces_.find(surface.id);
    return it == surfaces_.end() ? 0 : it->second.color;
}

// Records nothing; callers log their own operation. `owned` marks a surface that releaseSurface
// may free, and `texture` is the id of the texture it belongs to, or 0. Ids come from the counter
// shared by all resource kinds, so a texture and a buffer never have the same one.
uint32_t NullDevice::makeSurface(uint32_t width, uint32_t height, bool depth, bool owned, uint32_t texture)
{
    const uint32_t id = nextId_++;
    surfaces_[id] = Surface{width, height, depth, owned, texture, 0};
    return id;
}

// --- frame ---

void NullDevice::beginScene()
{
    // Reported but not refused: the scene counts as open afterwards and the call is still
    // recorded, so a test sees both the violation and the sequence.
    if (inScene_)
        violation("beginScene inside a scene");
    inScene_ = true;
    record({NullOp::BeginScene});
}

void NullDevice::endScene()
{
    if (!inScene_)
        violation("endScene without beginScene");
    inScene_ = false;
    record({NullOp::EndScene});
}

void NullDevice::present()
{
    if (inScene_)
        violation("present inside a scene");
    record({NullOp::Present});
}

// --- targets ---

void NullDevice::setRenderTarget(uint32_t index, SurfaceHandle surface)
{
    // Calls turned down here leave no record, so the log holds only bindings that took effect.
    if (index >= kMaxRenderTargets)
        return;
    auto it = surfaces_.find(surface.id);
    // An empty handle passes this test, because it is how targets above 0 are unbound.
    if (surface && (it == surfaces_.end() || it->second.depth))
        return;
    if (index == 0 && !surface)
        return; // target 0 cannot be unbound
    targets_[index] = surface;
    // Binding target 0 resets the viewport to the full surface, so a custom viewport has to be set
    // after the target. `it` is valid here: an empty or unknown surface has already returned.
    if (index == 0)
        viewport_ = {0, 0, it->second.width, it->second.height, 0.0f, 1.0f};
    NullCall call{NullOp::SetRenderTarget, surface.id, index};
    record(call);
}

SurfaceHandle NullDevice::renderTarget(uint32_t index) const
{
    return index < kMaxRenderTargets ? targets_[index] : SurfaceHandle{};
}

// Accepts depth surfaces only. Unlike target 0, depth may be unbound with an empty handle.
void NullDevice::setDepthStencil(SurfaceHandle surface)
{
    auto it = surfaces_.find(surface.id);
    if (surface && (it == surfaces_.end() || !it->second.depth))
        return;
    depth_ = surface;
    record({NullOp::SetDepthStencil, surface.id});
}

void NullDevice::setViewport(const Viewport& viewport)
{
    viewport_ = viewport;
    NullCall call{NullOp::SetViewport};
    call.a = viewport.width;
    call.b = viewport.height;
    record(call);
}

void NullDevice::clear(uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    // The colour goes to all bound targets and to the whole of each, whatever the viewport; empty
    // slots are not found and are skipped. The record names target 0 alone.
    if (flags & kClearTarget) {
        for (SurfaceHandle target : targets_) {
            auto it = surfaces_.find(target.id);
            if (it != surfaces_.end())
                it->second.color = color;
        }
    }
    NullCall call{NullOp::Clear, targets_[0].id};
    call.a = flags;
    call.b = color;
    call.c = stencil;
    call.z = z;
    record(call);
}

void NullDevice::colorFill(SurfaceHandle surface, uint32_t color)
{
    auto it = surfaces_.find(surface.id);
    if (it == surfaces_.end() || it->second.depth)
        return;
    it->second.color = color;
    NullCall call{NullOp::ColorFill, surface.id};
    call.a = color;
    record(call);
}

// --- textures ---

TextureHandle NullDevice::addTexture(NullOp op, const TextureInfo& info)
{
    const uint32_t id = nextId_++;
    Texture texture{info, {}};
    const uint32_t faces = 1;
    // Sides halve per level and stop at 1: for a 64x16 texture, level 5 is 2x1. The surfaces are
    // unowned and carry the texture's id, so they are freed by releaseTexture and not by
    // releaseSurface.
    for (uint32_t level = 0; level < info.levels * faces; ++level)
        texture.surfaces.push_back(
            makeSurface(std::max(1u, info.width >> level), std::max(1u, info.height >> level), false, false, id));
    textures_[id] = std::move(texture);
    NullCall call{op, id};
    call.a = info.width;
    call.b = info.height;
    record(call);
    return TextureHandle{id};
}

// Reads only the header of the file (the `true` passed to decodeImage), as no pixels are kept. Any
// failure is logged, recorded with id 0 and returned as an empty handle.
TextureHandle NullDevice::textureFromFile(std::span<const uint8_t> bytes, std::string_view name, bool cube)
{
    const NullOp op = cube ? NullOp::CreateCubeTexture : NullOp::CreateTexture;
    Image image;
    std::string error;
    bool ok = false;
    // Tested before the file is read, so an injected failure is used up even if the bytes are bad
    // as well. In the empty branch below, decodeImage has already written the reason.
    if (consume(NullFailure::TextureDecode))
        error = "injected failure";
    else if (!decodeImage(bytes, image, &error, true)) {
    } else if (cube && image.kind != TextureKind::Cube)
        error = "not a cube map";
    else
        ok = true;
    if (!ok) {
        const std::string nameText(name);
        debugLog("ERROR texture %s does not decode: %s\n", nameText.c_str(), error.c_str());
        record({op, 0});
        return {};
    }
    TextureInfo info;
    info.kind = cube ? TextureKind::Cube : TextureKind::Texture2D;
    info.format = image.fileFormat;
    info.width = image.width;
    info.height = image.height;
    // A file with a single level is reported with a full chain: 256x256 gives 9 levels. Stored
    // chains keep their own count.
    info.levels = image.levels > 1 ? image.levels : fullMipCount(image.width, image.height);
    return addTexture(op, info);
}

TextureHandle NullDevice::createTextureFromFile(std::span<const uint8_t> bytes, std::string_view nameForLog)
{
    return textureFromFile(bytes, nameForLog, false);
}

TextureHandle NullDevice::createCubeTextureFromFile(std::span<const uint8_t> bytes, std::string_view nameForLog)
{
    return textureFromFile(bytes, nameForLog, true);
}

TextureHandle NullDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels, Format format)
{
    // The injected failure is tested last, so a zero size does not use it up. The failed attempt
    // is still recorded, with id 0.
    if (width == 0 || height == 0 || consume(NullFailure::Texture)) {
        record({NullOp::CreateTexture, 0});
        return {};
    }
    // 0 asks for the full chain, and larger requests are cut to it: 16x16 with 10 levels gets 5.
    TextureInfo info{TextureKind::Texture2D,
                     format,
                     width,
                     height,
                     levels == 0 ? fullMipCount(width, height) : std::min(levels, fullMipCount(width, height)),
                     false};
    return addTexture(NullOp::CreateTexture, info);
}

// Exactly one level. Draws on the same NullFailure::Texture counter as createTexture, so an
// injected failure hits whichever is called first.
TextureHandle NullDevice::createRenderTargetTexture(uint32_t width, uint32_t height, Format format)
{
    if (width == 0 || height == 0 || consume(NullFailure::Texture)) {
        record({NullOp::CreateRenderTarget, 0});
        return {};
    }
    return addTexture(NullOp::CreateRenderTarget, TextureInfo{TextureKind::Texture2D, format, width, height, 1, true});
}

// The pixels are only tested for null and are not stored. The record carries level, x, y and width
// in order, with the height placed in `instances`.
void NullDevice::updateTexture(TextureHandle texture, uint32_t level, uint32_t x, uint32_t y, uint32_t width,
                               uint32_t height, const void* pixels, uint32_t)
{
    auto it = textures_.find(texture.id);
    if (it == textures_.end() || !pixels || level >= it->second.info.levels)
        return;
    NullCall call{NullOp::UpdateTexture, texture.id, level, x, y, width};
    call.instances = height;
    record(call);
}

TextureInfo NullDevice::textureInfo(TextureHandle texture) const
{
    auto it = textures_.find(texture.id);
    return it == textures_.end() ? TextureInfo{} : it->second.info;
}

// Bindings are cleared before the surfaces are erased, so no target keeps the id of a dead
// surface. Depth needs no such check, since texture surfaces are never depth surfaces.
void NullDevice::releaseTexture(TextureHandle texture)
{
    auto it = textures_.find(texture.id);
    if (it == textures_.end())
        return;
    for (uint32_t s : it->second.surfaces) {
        for (SurfaceHandle& target : targets_)
            if (target.id == s)
                target = SurfaceHandle{};
        surfaces_.erase(s);
    }
    // Target 0 may not be empty, so it returns to the back buffer.
    if (!targets_[0])
        targets_[0] = backBuffer_;
    textures_.erase(it);
    record({NullOp::ReleaseTexture, texture.id});
}

// The surface belongs to the texture and goes away with it; releaseSurface ignores the handle.
SurfaceHandle NullDevice::textureSurface(TextureHandle texture, uint32_t level)
{
    auto it = textures_.find(texture.id);
    if (it == textures_.end() || level >= it->second.surfaces.size())
        return {};
    return SurfaceHandle{it->second.surfaces[level]};
}

SurfaceHandle NullDevice::createDepthStencil(uint32_t width, uint32_t height, Format)
{
    if (width == 0 || height == 0 || consume(NullFailure::DepthStencil)) {
        record({NullOp::CreateDepthStencil, 0});
        return {};
    }
    // The one place that passes `owned` as true, so these are the only surfaces releaseSurface
    // frees.
    const uint32_t id = makeSurface(width, height, true, true, 0);
    record({NullOp::CreateDepthStencil, id, 0, width, height});
    return SurfaceHandle{id};
}

void NullDevice::releaseSurface(SurfaceHandle surface)
{
    auto it = surfaces_.find(surface.id);
    // Back buffer, main depth, texture levels and render-to-surface depths end here with no effect
    // and no record.
    if (it == surfaces_.end() || !it->second.owned)
        return;
    // Only the depth slot has to be checked: owned surfaces are depth surfaces, and
    // setRenderTarget refuses those.
    if (depth_ == surface)
        depth_ = SurfaceHandle{};
    surfaces_.erase(it);
    record({NullOp::ReleaseSurface, surface.id});
}

void NullDevice::surfaceSize(SurfaceHandle surface, uint32_t& width, uint32_t& height) const
{
    auto it = surfaces_.find(surface.id);
    width = it == surfaces_.end() ? 0 : it->second.width;
    height = it == surfaces_.end() ? 0 : it->second.height;
}

// --- render to surface ---

RenderToSurfaceHandle NullDevice::createRenderToSurface(uint32_t width, uint32_t height, Format, bool withDepthStencil,
                                                        Format)
{
    if (width == 0 || height == 0 || consume(NullFailure::RenderToSurface)) {
        record({NullOp::CreateRenderToSurface, 0});
        return {};
    }
    const uint32_t id = nextId_++;
    RenderToSurface rts;
    rts.width = width;
    rts.height = height;
    // Without a depth surface `rts.depth` keeps its initial value, and beginRenderToSurface binds
    // whatever handle that makes. The surface is unowned, so it is freed by
    // releaseRenderToSurface.
    if (withDepthStencil)
        rts.depth = makeSurface(width, height, true, false, 0);
    renderToSurfaces_[id] = rts;
    record({NullOp::CreateRenderToSurface, id, withDepthStencil ? 1u : 0u, width, height});
    return RenderToSurfaceHandle{id};
}

// Saves the current bindings, switches to `target` and opens a scene. A successful call must be
// matched by endRenderToSurface, which closes the scene and restores what was saved.
bool NullDevice::beginRenderToSurface(RenderToSurfaceHandle handle, SurfaceHandle target)
{
    auto it = renderToSurfaces_.find(handle.id);
    auto surface = surfaces_.find(target.id);
    if (it == renderToSurfaces_.end() || surface == surfaces_.end() || surface->second.depth)
        return false;
    RenderToSurface& rts = it->second;
    if (rts.active) {
        violation("render-to-surface begun twice");
        return false;
    }
    rts.active = true;
    // All three must be saved before setRenderTarget, which overwrites both target 0 and the
    // viewport.
    rts.savedTarget = targets_[0];
    rts.savedDepth = depth_;
    rts.savedViewport = viewport_;
    // Recorded ahead of the nested calls, so the log reads BeginRenderToSurface, SetRenderTarget,
    // SetDepthStencil, BeginScene. The end call is recorded after its own nested ones, and the
    // pair encloses everything in between.
    record({NullOp::BeginRenderToSurface, handle.id, target.id});
    setRenderTarget(0, target);
    setDepthStencil(SurfaceHandle{rts.depth});
    beginScene();
    return true;
}

void NullDevice::endRenderToSurface(RenderToSurfaceHandle handle)
{
    auto it = renderToSurfaces_.find(handle.id);
    if (it == renderToSurfaces_.end())
        return;
    RenderToSurface& rts = it->second;
    if (!rts.active) {
        violation("render-to-surface ended without begin");
        return;
    }
    rts.active = false;
    endScene();
    // The saved surfaces may have been released in the meantime. A lost target is replaced by the
    // back buffer, a lost depth surface by none.
    setRenderTarget(0, rts.savedTarget.id && surfaces_.count(rts.savedTarget.id) ? rts.savedTarget : backBuffer_);
    setDepthStencil(surfaces_.count(rts.savedDepth.id) ? rts.savedDepth : SurfaceHandle{});
    // Has to follow setRenderTarget, which has just reset the viewport. Written directly, so no
    // SetViewport call is recorded.
    viewport_ = rts.savedViewport;
    record({NullOp::EndRenderToSurface, handle.id});
}

void NullDevice::releaseRenderToSurface(RenderToSurfaceHandle handle)
{
    auto it = renderToSurfaces_.find(handle.id);
    if (it == renderToSurfaces_.end())
        return;
    if (it->second.depth) {
        if (depth_.id == it->second.depth)
            depth_ = SurfaceHandle{};
        // Erased by hand because releaseSurface would refuse an unowned surface.
        surfaces_.erase(it->second.depth);
    }
    renderToSurfaces_.erase(it);
    record({NullOp::ReleaseRenderToSurface, handle.id});
}

// --- buffers ---

BufferHandle NullDevice::createVertexBuffer(uint32_t bytes)
{
    // A size of 0 fails without using up an injected failure. Failed attempts are recorded with id
    // 0 and the requested size.
    if (bytes == 0 || consume(NullFailure::Buffer)) {
        record({NullOp::CreateVertexBuffer, 0, 0, bytes});
        return {};
    }
    const uint32_t id = nextId_++;
    buffers_[id].bytes.assign(bytes, 0);
    record({NullOp::CreateVertexBuffer, id, 0, bytes});
    return BufferHandle{id};
}

BufferHandle NullDevice::createIndexBuffer(uint32_t bytes, Format indexFormat)
{
    if (bytes == 0 || (indexFormat != Format::Index16 && indexFormat != Format::Index32) ||
        consume(NullFailure::Buffer)) {
        record({NullOp::CreateIndexBuffer, 0, 0, bytes});
        return {};
    }
    const uint32_t id = nextId_++;
    Buffer& buffer = buffers_[id];
    buffer.bytes.assign(bytes, 0);
    buffer.index = true;
    // Records the bytes per index, 2 or 4, next to the size of the buffer.
    record({NullOp::CreateIndexBuffer, id, indexFormat == Format::Index16 ? 2u : 4u, bytes});
    return BufferHandle{id};
}

// Returns a pointer straight into the stored bytes, so writes show in bufferBytes at once, even
// before unlock. A size of 0 means the rest of the buffer: offset 40 of 100 bytes locks 60, while
// offset 100 leaves nothing and returns null.
void* NullDevice::lock(BufferHandle handle, uint32_t offset, uint32_t size)
{
    auto it = buffers_.find(handle.id);
    if (it == buffers_.end())
        return nullptr;
    Buffer& buffer = it->second;
    const uint64_t total = buffer.bytes.size();
    if (size == 0)
        size = offset < total ? uint32_t(total - offset) : 0;
    // Added in 64 bits, since in 32 bits offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and
    // pass.
    if (uint64_t(offset) + size > total || size == 0)
        return nullptr;
    buffer.locked = true;
    record({NullOp::Lock, handle.id, 0, offset, size});
    return buffer.bytes.data() + offset;
}

void NullDevice::unlock(BufferHandle handle)
{
    auto it = buffers_.find(handle.id);
    // An unlock without a lock is ignored and not recorded, so each Unlock in the log follows a
    // Lock.
    if (it == buffers_.end() || !it->second.locked)
        return;
    it->second.locked = false;
    record({NullOp::Unlock, handle.id});
}

void NullDevice::releaseBuffer(BufferHandle handle)
{
    if (!buffers_.erase(handle.id))
        return;
    // One buffer can sit in several streams, so all slots are searched. Strides and frequencies
    // stay as they were.
    for (BufferHandle& s : streams_)
        if (s == handle)
            s = BufferHandle{};
    if (indices_ == handle)
        indices_ = BufferHandle{};
    record({NullOp::ReleaseBuffer, handle.id});
}

uint32_t NullDevice::bufferSize(BufferHandle handle) const
{
    auto it = buffers_.find(handle.id);
    return it == buffers_.end() ? 0 : uint32_t(it->second.bytes.size());
}

// --- vertex input ---

DeclarationHandle NullDevice::createVertexDeclaration(std::span<const VertexElement> elements)
{
    // Copies the elements up to the end marker, which is not stored; entries after it are not
    // looked at. One bad type or stream number rejects the whole declaration.
    std::vector<VertexElement> list;
    bool valid = true;
    for (const VertexElement& e : elements) {
        if (e.type == decltype_::kUnused)
            break; // end element
        if (vertexElementSize(e.type) == 0 || e.stream >= kMaxStreams)
            valid = false;
        list.push_back(e);
    }
    if (list.empty() || !valid || consume(NullFailure::Declaration)) {
        record({NullOp::CreateDeclaration, 0});
        return {};
    }
    const uint32_t id = nextId_++;
    declarations_[id] = std::move(list);
    record({NullOp::CreateDeclaration, id, 0, uint32_t(declarations_[id].size())});
    return DeclarationHandle{id};
}

void NullDevice::releaseVertexDeclaration(DeclarationHandle declaration)
{
    // The built-in declaration is tested first, so that it is never erased.
    if (declaration == xyzTex1_ || !declarations_.erase(declaration.id))
        return;
    if (declaration_ == declaration)
        declaration_ = DeclarationHandle{};
    record({NullOp::ReleaseDeclaration, declaration.id});
}

void NullDevice::setVertexDeclaration(DeclarationHandle declaration)
{
    if (declaration && !declarations_.count(declaration.id))
        return;
    declaration_ = declaration;
    record({NullOp::SetDeclaration, declaration.id});
}

void NullDevice::setStreamSource(uint32_t stream, BufferHandle buffer, uint32_t stride)
{
    if (stream >= kMaxStreams)
        return;
    // An unknown buffer unbinds the stream and is recorded with id 0, whereas setVertexDeclaration
    // ignores an unknown handle and keeps the old one.
    if (buffer && !buffers_.count(buffer.id))
        buffer = BufferHandle{};
    streams_[stream] = buffer;
    strides_[stream] = stride;
    record({NullOp::SetStreamSource, buffer.id, stream, stride});
}

void NullDevice::setStreamFrequency(uint32_t stream, uint32_t frequency)
{
    if (stream >= kMaxStreams)
        return;
    frequencies_[stream] = frequency;
    record({NullOp::SetStreamFrequency, 0, stream, frequency});
}

uint32_t NullDevice::streamFrequency(uint32_t stream) const { return stream < kMaxStreams ? frequencies_[stream] : 0; }

void NullDevice::setIndices(BufferHandle buffer)
{
    if (buffer && !buffers_.count(buffer.id))
        buffer = BufferHandle{};
    indices_ = buffer;
    record({NullOp::SetIndices, buffer.id});
}

// --- programs ---

ProgramHandle NullDevice::createProgram(const ProgramDesc& desc, std::string* log)
{
    // Here the injected failure is tested first, so it is used up even when the description would
    // be rejected anyway.
    if (consume(NullFailure::Program) || desc.vertexSource.empty() || desc.fragmentSource.empty() ||
        desc.inputs.size() > 16) {
        if (log)
            *log = "null device: program rejected";
        record({NullOp::CreateProgram, 0});
        return {};
    }
    const uint32_t id = nextId_++;
    // The lookup itself creates the empty entry. Sources are not compiled or kept; locations and
    // values fill in as they are used.
    programs_[id];
    record({NullOp::CreateProgram, id, 0, uint32_t(desc.inputs.size())});
    return ProgramHandle{id};
}

void NullDevice::releaseProgram(ProgramHandle program)
{
    if (!programs_.erase(program.id))
        return;
    if (program_ == program)
        program_ = ProgramHandle{};
    record({NullOp::ReleaseProgram, program.id});
}

bool NullDevice::validateProgram(ProgramHandle program)
{
    // The program is looked up first, so an unknown handle does not use up an injected validation
    // failure.
    return programs_.count(program.id) && !consume(NullFailure::Validate);
}

void NullDevice::setProgram(ProgramHandle program)
{
    if (program && !programs_.count(program.id))
        return;
    program_ = program;
    record({NullOp::SetProgram, program.id});
}

// Any non-empty name gets a location, as there is no compiled program to check it against. The
// first request assigns the next number, counting from 0 in each program, and later ones return
// the same number.
int NullDevice::uniformLocation(ProgramHandle program, std::string_view name)
{
    auto it = programs_.find(program.id);
    if (it == programs_.end() || name.empty())
        return -1;
    auto& locations = it->second.locations;
    auto found = locations.find(name);
    if (found != locations.end())
        return found->second;
    // Entries are not removed from a live program, so the current size is a number not yet handed
    // out.
    const int location = int(locations.size());
    locations.emplace(std::string(name), location);
    return location;
}

void NullDevice::setUniform(ProgramHandle program, int location, UniformType type, uint32_t count, const void* data)
{
    auto it = programs_.find(program.id);
    if (it == programs_.end() || location < 0 || !data || count == 0)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Replaces the whole value at this location, so a shorter array leaves no tail of the older
    // one. `data` must hold count elements: three Vec4 are 48 bytes.
    it->second.values[location].assign(bytes, bytes + size_t(uniformBytes(type)) * count);
    NullCall call{NullOp::SetUniform, program.id};
    call.a = uint32_t(type);
    call.b = count;
    call.bytes = it->second.values[location];
    // Finds the name from the location so that tests can match on it. For a number uniformLocation
    // never gave out, the value is stored all the same and the name stays unset.
    for (const auto& [name, loc] : it->second.locations)
        if (loc == location)
            call.name = name;
    record(std::move(call));
}

void NullDevice::setTexture(uint32_t unit, TextureHandle texture, const SamplerState&)
{
    if (unit >= kMaxTextureUnits)
        return;
    // An unknown texture is recorded as id 0. The binding is not kept anywhere else, and the
    // sampler state is dropped.
    if (texture && !textures_.count(texture.id))
        texture = TextureHandle{};
    record({NullOp::SetTexture, texture.id, unit});
}

void NullDevice::setRenderState(const RenderState& state)
{
    state_ = state;
    record({NullOp::SetRenderState});
}

// --- draws ---

uint32_t NullDevice::currentInstances() const
{
    // Stream 0 alone decides: with kStreamIndexedData set and 12 in the count bits, a draw has 12
    // instances. Without the flag, or with a count of 0, it has one.
    const uint32_t f = frequencies_[0];
    if ((f & kStreamIndexedData) && (f & kStreamCountMask) > 0)
        return f & kStreamCountMask;
    return 1;
}

// Stores the program and target 0 as they are at this moment, so a recorded draw can be checked
// without replaying the state calls before it.
void NullDevice::recordDraw(NullOp op, uint32_t first, uint32_t primitives, uint32_t vertices, uint32_t instances)
{
    NullCall call{op, program_.id, targets_[0].id, first, primitives, vertices};
    call.instances = instances;
    record(call);
}

void NullDevice::drawPrimitive(Primitive primitive, uint32_t startVertex, uint32_t primitiveCount)
{
    if (primitiveCount == 0)
        return;
    // Always one instance: stream frequencies count only for indexed draws.
    recordDraw(NullOp::Draw, startVertex, primitiveCount, primitiveVertexCount(primitive, primitiveCount), 1);
}

void NullDevice::drawIndexedPrimitive(Primitive, int32_t, uint32_t, uint32_t numVertices, uint32_t startIndex,
                                      uint32_t primitiveCount)
{
    if (primitiveCount == 0)
        return;
    // The draw is still recorded after the violation, with the vertex count as the caller gave it.
    if (!indices_)
        violation("indexed draw without an index buffer");
    recordDraw(NullOp::DrawIndexed, startIndex, primitiveCount, numVertices, currentInstances());
}

void NullDevice::drawPrimitiveUP(Primitive primitive, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    if (primitiveCount == 0 || !vertices || stride == 0)
        return;
    const uint32_t n = primitiveVertexCount(primitive, primitiveCount);
    const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
    // Copied, so the caller may reuse its memory after the call. `vertices` must hold n * stride
    // bytes: 6 vertices of 20 bytes are 120. Only the latest such draw is kept.
    lastUserVertices_.assign(bytes, bytes + size_t(n) * stride);
    recordDraw(NullOp::DrawUP, 0, primitiveCount, n, 1);
}

} // namespace gpu
