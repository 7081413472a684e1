/*
 * Turns an EffectDesc into one flat byte vector and back again. The writer emits fixed-width
 * little-endian fields with a count or length in front of every list and string, and the reader
 * takes the same fields in the same order, so a change to one side needs the matching change on
 * the other and a new format version. Reading runs from header to parameters, stages and
 * techniques, because later parts are checked against earlier ones. The first failed check ends
 * the read with its reason, and the caller's description is replaced after the last check has
 * passed.
 */
#include "platform/gpu/effect/EffectBlob.h"

#include <cstring>
#include <limits>

namespace gpu {
namespace {

// BlobReader::count applies this limit to each list on its own, not to the blob as a whole.
constexpr uint32_t kMaxBlobItems = 1u << 16;   // parameters, stages, techniques, passes, inputs
constexpr uint32_t kMaxStringBytes = 1u << 24; // one string (a GLSL stage)

class BlobWriter {
public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    // Low byte first by shifting, so the bytes do not depend on the host's byte order: the magic
    // 0x5846454E goes out as 4E 45 46 58.
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The bit pattern is stored, not a converted number, so f32 of the reader returns exactly the
    // same value.
    void f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    // Length first, then the raw bytes without a terminator; an empty string is just four zero
    // bytes.
    void str(const std::string& s)
    {
        u32(static_cast<uint32_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    // Moves the buffer out, so this has to be the last call on a writer.
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// A cursor over bytes it does not own; they must stay alive while it reads. Every read returns
// false on failure, which lets callers chain reads with && and stop at the first bad one. pos_
// never passes size_, and the subtractions in need() and count() rely on that.
class BlobReader {
public:
    BlobReader(const uint8_t* data, size_t size) : data_(data), size_(size) { }

    bool u8(uint8_t& v)
    {
        if (!need(1))
            return false;
        v = data_[pos_++];
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (!need(4))
            return false;
        v = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 | uint32_t(data_[pos_ + 2]) << 16 |
            uint32_t(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }
    bool i32(int32_t& v)
    {
        uint32_t u;
        if (!u32(u))
            return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool f32(float& v)
    {
        uint32_t bits;
        if (!u32(bits))
            return false;
        std::memcpy(&v, &bits, 4);
        return true;
    }
    // Accepts 0 and 1 and nothing else. When the byte is missing, u8 has already recorded
    // "truncated" and the later "bad flag" is dropped by fail().
    bool boolean(bool& v)
    {
        uint8_t b;
        if (!u8(b) || b > 1)
            return fail("bad flag");
        v = b != 0;
        return true;
    }
    bool str(std::string& s)
    {
        uint32_t n;
        if (!u32(n))
            return false;
        // The length is tested before assign, so a damaged length cannot cause a large allocation
        // or a read past the buffer.
        if (n > kMaxStringBytes || !need(n))
            return fail("string past the end");
        s.assign(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return true;
    }
    // Reads a list length that the caller then passes to resize(). With 4 bytes left, a count of 5
    // is refused before anything is allocated; a count of 0 is valid.
    bool count(uint32_t& n)
    {
        if (!u32(n))
            return false;
        // Each item takes at least one byte, so a count beyond the bytes left is damage.
        if (n > kMaxBlobItems || n > size_ - pos_)
            return fail("count past the end");
        return true;
    }
    // The raw byte is compared with the inclusive range before the cast, so no value outside it
    // reaches the output. It also bounds small numbers such as maxAnisotropy and the colour write
    // mask. A new enumerator beyond the old highest one needs the ranges at the call sites raised.
    template <typename E> bool enumeration(E& out, uint8_t low, uint8_t high)
    {
        uint8_t v;
        if (!u8(v))
            return false;
        if (v < low || v > high)
            return fail("bad enumeration value");
        out = static_cast<E>(v);
        return true;
    }
    // Keeps the first reason, which is closest to the cause, and returns false so callers can
    // write return fail(...).
    bool fail(const char* why)
    {
        if (error_.empty())
            error_ = why;
        return false;
    }
    bool atEnd() const { return pos_ == size_; }
    const std::string& error() const { return error_; }

private:
    bool need(size_t n)
    {
        // Compares with the bytes left instead of computing pos_ + n, which could wrap for a huge
        // n.
        if (n > size_ - pos_)
            return fail("truncated");
        return true;
    }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    std::string error_;
};

void writeStencilFace(BlobWriter& w, const StencilFace& f)
{
    w.u8(uint8_t(f.func));
    w.u8(uint8_t(f.fail));
    w.u8(uint8_t(f.depthFail));
    w.u8(uint8_t(f.pass));
}

bool readStencilFace(BlobReader& r, StencilFace& f)
{
    return r.enumeration(f.func, 1, 8) && r.enumeration(f.fail, 1, 8) && r.enumeration(f.depthFail, 1, 8) &&
           r.enumeration(f.pass, 1, 8);
}

// The field order here is the format: readState reads the same sequence, with flags as one byte of
// 0 or 1.
void writeState(BlobWriter& w, const RenderState& s)
{
    w.u8(uint8_t(s.cull));
    w.u8(s.depthTest);
    w.u8(s.depthWrite);
    w.u8(uint8_t(s.depthFunc));
    w.u8(s.blend);
    w.u8(uint8_t(s.srcBlend));
    w.u8(uint8_t(s.destBlend));
    w.u8(uint8_t(s.blendOp));
    w.u8(s.colorWriteMask);
    w.u8(s.stencil);
    w.u8(s.twoSidedStencil);
    w.u32(s.stencilRef);
    w.u32(s.stencilReadMask);
    w.u32(s.stencilWriteMask);
    writeStencilFace(w, s.stencilFront);
    writeStencilFace(w, s.stencilBack);
}

bool readState(BlobReader& r, RenderState& s)
{
    return r.enumeration(s.cull, 1, 3) && r.boolean(s.depthTest) && r.boolean(s.depthWrite) &&
           r.enumeration(s.depthFunc, 1, 8) && r.boolean(s.blend) && r.enumeration(s.srcBlend, 1, 11) &&
           r.enumeration(s.destBlend, 1, 11) && r.enumeration(s.blendOp, 1, 5) &&
           r.enumeration(s.colorWriteMask, 0, kWriteAll) && r.boolean(s.stencil) && r.boolean(s.twoSidedStencil) &&
           r.u32(s.stencilRef) && r.u32(s.stencilReadMask) && r.u32(s.stencilWriteMask) &&
           readStencilFace(r, s.stencilFront) && readStencilFace(r, s.stencilBack);
}

// Reads one table entry and then checks it as a whole against valueBytes, the size of the value
// storage taken from the header. The checks that depend on the type come last, since they need
// type, array count, offset and initial values together.
bool readParameter(BlobReader& r, EffectParameterDesc& p, uint32_t valueBytes)
{
    uint32_t initialCount = 0;
    if (!r.str(p.name) || !r.enumeration(p.type, 0, uint8_t(EffectParamType::TextureCube)) || !r.u32(p.arrayCount) ||
        !r.u32(p.offset) || !r.i32(p.textureUnit))
        return false;
    SamplerState& s = p.sampler;
    if (!r.enumeration(s.minFilter, 0, 3) || !r.enumeration(s.magFilter, 0, 3) || !r.enumeration(s.mipFilter, 0, 3) ||
        !r.enumeration(s.addressU, 1, 5) || !r.enumeration(s.addressV, 1, 5) || !r.enumeration(s.addressW, 1, 5) ||
        !r.u32(s.borderColor) || !r.enumeration(s.maxAnisotropy, 1, 16))
        return false;
    if (!r.count(initialCount))
        return false;
    p.initial.resize(initialCount);
    for (float& v : p.initial)
        if (!r.f32(v))
            return false;
    // The parameter must stay inside the value storage and the texture units
    // in range, whatever the bytes say.
    if (p.arrayCount > kMaxArrayElements)
        return r.fail("array too large");
    // An array count of 0 means a plain parameter, which still takes one element of storage.
    uint64_t elements = p.arrayCount ? p.arrayCount : 1;
    if (effectParamIsTexture(p.type)) {
        if (p.textureUnit < 0 || p.textureUnit >= int32_t(kMaxEffectTextures) || p.arrayCount != 0)
            return r.fail("bad texture unit");
    } else {
        // 64-bit arithmetic keeps a large offset from wrapping past the check. A Float4x4 array of
        // 4 at offset 64 has 64 floats, or 256 bytes, so valueBytes must be at least 320. Fewer
        // initial values than floats are accepted, more are not.
        uint64_t floats = uint64_t(effectParamFloatCount(p.type)) * elements;
        if (p.textureUnit != -1 || uint64_t(p.offset) + floats * 4 > valueBytes || p.initial.size() > floats ||
            (p.offset % 4) != 0)
            return r.fail("parameter outside the value storage");
    }
    return true;
}

} // namespace

// The compiler's layout and the reader's range check both use these sizes, so offsets written by
// one are accepted by the other. Textures hold no floats.
uint32_t effectParamFloatCount(EffectParamType type)
{
    switch (type) {
    case EffectParamType::Float:
    case EffectParamType::Int: return 1;
    case EffectParamType::Float2: return 2;
    case EffectParamType::Float3: return 3;
    case EffectParamType::Float4: return 4;
    case EffectParamType::Float4x4: return 16;
    case EffectParamType::Texture2D:
    case EffectParamType::TextureCube: return 0;
    }
    return 0;
}

bool effectParamIsTexture(EffectParamType type)
{
    return type == EffectParamType::Texture2D || type == EffectParamType::TextureCube;
}

std::vector<uint8_t> writeEffectBlob(const EffectDesc& desc)
{
    BlobWriter w;
    w.u32(kEffectBlobMagic);
    w.u32(kEffectBlobVersion);
    w.u32(desc.sourceHash);
    w.u32(desc.macroHash);
    w.u32(desc.valueBytes);
    w.u32(static_cast<uint32_t>(desc.parameters.size()));
    for (const EffectParameterDesc& p : desc.parameters) {
        w.str(p.name);
        w.u8(uint8_t(p.type));
        w.u32(p.arrayCount);
        w.u32(p.offset);
        // The -1 of a non-texture parameter is stored as 0xFFFFFFFF, and the reader's i32 copies
        // the bits back to -1.
        w.u32(static_cast<uint32_t>(p.textureUnit));
        const SamplerState& s = p.sampler;
        w.u8(uint8_t(s.minFilter));
        w.u8(uint8_t(s.magFilter));
        w.u8(uint8_t(s.mipFilter));
        w.u8(uint8_t(s.addressU));
        w.u8(uint8_t(s.addressV));
        w.u8(uint8_t(s.addressW));
        w.u32(s.borderColor);
        w.u8(s.maxAnisotropy);
        w.u32(static_cast<uint32_t>(p.initial.size()));
        for (float v : p.initial)
            w.f32(v);
    }
    // Stages go before techniques because the reader checks the stage indices of each pass against
    // stages it has already read.
    w.u32(static_cast<uint32_t>(desc.stages.size()));
    for (const StageDesc& s : desc.stages) {
        w.u8(uint8_t(s.kind));
        w.str(s.name);
        w.str(s.glsl);
        w.u32(static_cast<uint32_t>(s.inputs.size()));
        for (const VertexInputDesc& in : s.inputs) {
            w.str(in.name);
            w.u8(in.usage);
            w.u8(in.usageIndex);
        }
    }
    w.u32(static_cast<uint32_t>(desc.techniques.size()));
    for (const TechniqueDesc& t : desc.techniques) {
        w.str(t.name);
        w.u32(static_cast<uint32_t>(t.passes.size()));
        for (const PassDesc& p : t.passes) {
            w.str(p.name);
            w.u32(p.vertexStage);
            w.u32(p.fragmentStage);
            writeState(w, p.state);
        }
    }
    return w.take();
}

bool readEffectBlob(const void* bytes, size_t length, EffectDesc& out, std::string* error)
{
    auto report = [&](const std::string& why) {
        if (error)
            *error = "bad effect blob: " + why;
        return false;
    };
    // Null with a length of 0 goes on to the reader and fails at the magic.
    if (!bytes && length != 0)
        return report("no bytes");
    BlobReader r(static_cast<const uint8_t*>(bytes), length);
    uint32_t magic = 0, version = 0, count = 0;
    // Filled locally, so a failure halfway leaves the caller's description as it was.
    EffectDesc d;
    if (!r.u32(magic) || magic != kEffectBlobMagic)
        return report("not an effect blob");
    if (!r.u32(version) || version != kEffectBlobVersion)
        return report("format version " + std::to_string(version) + " is not ours");
    if (!r.u32(d.sourceHash) || !r.u32(d.macroHash) || !r.u32(d.valueBytes))
        return report(r.error());
    if (d.valueBytes > kMaxEffectValueBytes)
        return report("parameter values too large");
    if (!r.count(count))
        return report(r.error());
    d.parameters.resize(count);
    // One bit per texture unit: unit 3 sets bit value 8, and a second parameter on unit 3 finds it
    // set and fails. The shift relies on readParameter having bounded the unit.
    uint32_t textureMask = 0;
    for (EffectParameterDesc& p : d.parameters) {
        if (!readParameter(r, p, d.valueBytes))
            return report(r.error());
        if (effectParamIsTexture(p.type)) {
            uint32_t bit = 1u << p.textureUnit;
            if (textureMask & bit)
                return report("texture unit used twice");
            textureMask |= bit;
        }
    }
    if (!r.count(count))
        return report(r.error());
    d.stages.resize(count);
    for (StageDesc& s : d.stages) {
        uint32_t inputs = 0;
        if (!r.enumeration(s.kind, 0, 1) || !r.str(s.name) || !r.str(s.glsl) || !r.count(inputs))
            return report(r.error());
        if (inputs > kMaxVertexInputs)
            return report("too many vertex inputs");
        s.inputs.resize(inputs);
        for (VertexInputDesc& in : s.inputs) {
            if (!r.str(in.name) || !r.u8(in.usage) || !r.u8(in.usageIndex))
                return report(r.error());
            if (in.usageIndex > 15 || in.name.empty())
                return report("bad vertex input");
        }
    }
    if (!r.count(count))
        return report(r.error());
    d.techniques.resize(count);
    for (TechniqueDesc& t : d.techniques) {
        uint32_t passes = 0;
        if (!r.str(t.name) || !r.count(passes))
            return report(r.error());
        if (passes == 0)
            return report("technique without passes");
        t.passes.resize(passes);
        for (PassDesc& p : t.passes) {
            if (!r.str(p.name) || !r.u32(p.vertexStage) || !r.u32(p.fragmentStage) || !readState(r, p.state))
                return report(r.error());
            // The index is compared with the stage count before it is used, and the kind is
            // checked so that a fragment stage cannot stand in for a vertex stage.
            if (p.vertexStage >= d.stages.size() || d.stages[p.vertexStage].kind != StageKind::Vertex ||
                p.fragmentStage >= d.stages.size() || d.stages[p.fragmentStage].kind != StageKind::Fragment)
                return report("pass names a missing stage");
        }
    }
    // Leftover bytes mean that the lengths and the data disagree, so they count as damage.
    if (!r.atEnd())
        return report("bytes after the end");
    out = std::move(d);
    return true;
}

// Reads the hash at byte 8, after magic and version, without parsing the rest. Success therefore
// says nothing about the body, which readEffectBlob has to check.
bool effectBlobSourceHash(const void* bytes, size_t length, uint32_t& sourceHash)
{
    if (!bytes || length < kEffectBlobHeaderBytes)
        return false;
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    auto word = [&](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    if (word(0) != kEffectBlobMagic || word(4) != kEffectBlobVersion)
        return false;
    sourceHash = word(8);
    return true;
}

} // namespace gpu
