#pragma once
// Plain types of the GPU device layer: handles, formats, vertex elements,
// render and sampler state. Numeric values follow the classic Direct3D 9
// codes the game's data files store (vertex elements inside ".mesh" files,
// formats kept by render targets), so data passes through unchanged.

#include <cstdint>

namespace gpu {

// A device object. Id 0 is the null handle: creation failures give it, and
// every device operation on it is a safe no-op.
template <typename Tag> struct Handle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(Handle, Handle) = default;
};
using TextureHandle = Handle<struct TextureTag>;         // 2D texture or cube map
using SurfaceHandle = Handle<struct SurfaceTag>;         // colour level or depth-stencil
using BufferHandle = Handle<struct BufferTag>;           // vertex or index buffer
using DeclarationHandle = Handle<struct DeclarationTag>; // vertex declaration
using ProgramHandle = Handle<struct ProgramTag>;         // linked vertex+fragment program
using RenderToSurfaceHandle = Handle<struct RenderToSurfaceTag>;

constexpr uint32_t makeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Surface and buffer formats (Direct3D 9 codes).
enum class Format : uint32_t {
    Unknown = 0,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    D24S8 = 75,
    Index16 = 101,
    Index32 = 102,
    G16R16F = 112,
    A16B16G16R16F = 113,
    R32F = 114,
    G32R32F = 115,
    A32B32G32R32F = 116,
    DXT1 = makeFourCC('D', 'X', 'T', '1'),
    DXT3 = makeFourCC('D', 'X', 'T', '3'),
    DXT5 = makeFourCC('D', 'X', 'T', '5'),
};

enum class TextureKind : uint8_t { Texture2D, Cube };

// Clear flags.
constexpr uint32_t kClearTarget = 1;
constexpr uint32_t kClearZBuffer = 2;
constexpr uint32_t kClearStencil = 4;

constexpr uint32_t kMaxRenderTargets = 4;
constexpr uint32_t kMaxStreams = 8;
constexpr uint32_t kMaxTextureUnits = 16;

// Stream frequency flags: the geometry stream of an instanced draw carries
// kStreamIndexedData | instanceCount, the instance stream
// kStreamInstanceData | 1. Frequency 0 or 1 means plain per-vertex data.
constexpr uint32_t kStreamIndexedData = 0x40000000u;
constexpr uint32_t kStreamInstanceData = 0x80000000u;
constexpr uint32_t kStreamCountMask = 0x3FFFFFFFu;

// One vertex element, 8 bytes, laid out as the mesh files store it.
struct VertexElement {
    uint16_t stream = 0;
    uint16_t offset = 0;
    uint8_t type = 0;
    uint8_t method = 0;
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
};
static_assert(sizeof(VertexElement) == 8);

// VertexElement::type.
namespace decltype_ {
constexpr uint8_t kFloat1 = 0;
constexpr uint8_t kFloat2 = 1;
constexpr uint8_t kFloat3 = 2;
constexpr uint8_t kFloat4 = 3;
constexpr uint8_t kColor = 4; // packed ARGB word, read as normalised BGRA bytes
constexpr uint8_t kUByte4 = 5;
constexpr uint8_t kShort2 = 6;
constexpr uint8_t kShort4 = 7;
constexpr uint8_t kUByte4N = 8;
constexpr uint8_t kShort2N = 9;
constexpr uint8_t kShort4N = 10;
constexpr uint8_t kUShort2N = 11;
constexpr uint8_t kUShort4N = 12;
constexpr uint8_t kFloat16x2 = 15;
constexpr uint8_t kFloat16x4 = 16;
constexpr uint8_t kUnused = 17; // type of the end element
} // namespace decltype_

// VertexElement::usage.
namespace usage {
constexpr uint8_t kPosition = 0;
constexpr uint8_t kBlendWeight = 1;
constexpr uint8_t kBlendIndices = 2;
constexpr uint8_t kNormal = 3;
constexpr uint8_t kPSize = 4;
constexpr uint8_t kTexCoord = 5;
constexpr uint8_t kTangent = 6;
constexpr uint8_t kBinormal = 7;
constexpr uint8_t kColor = 10;
} // namespace usage

// The element that ends a declaration list.
constexpr VertexElement kDeclEnd{0xFF, 0, decltype_::kUnused, 0, 0, 0};

// Byte size of one element of the given type; 0 for unknown types.
uint32_t vertexElementSize(uint8_t type);

enum class Primitive : uint8_t { TriangleList, TriangleStrip };

// Render states (Direct3D 9 codes).
enum class CullMode : uint8_t { None = 1, CW = 2, CCW = 3 };
enum class CompareFunc : uint8_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class BlendFactor : uint8_t {
    Zero = 1,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor,
    SrcAlphaSat
};
enum class BlendOp : uint8_t { Add = 1, Subtract, RevSubtract, Min, Max };
enum class StencilOp : uint8_t { Keep = 1, Zero, Replace, IncrSat, DecrSat, Invert, Incr, Decr };

struct StencilFace {
    CompareFunc func = CompareFunc::Always;
    StencilOp fail = StencilOp::Keep;
    StencilOp depthFail = StencilOp::Keep;
    StencilOp pass = StencilOp::Keep;
    friend bool operator==(const StencilFace&, const StencilFace&) = default;
};

// Colour write mask bits.
constexpr uint8_t kWriteRed = 1;
constexpr uint8_t kWriteGreen = 2;
constexpr uint8_t kWriteBlue = 4;
constexpr uint8_t kWriteAlpha = 8;
constexpr uint8_t kWriteAll = 15;

// The fixed-function state one effect pass sets. Culling is by winding as
// seen on screen: CW culls triangles whose corners run clockwise on screen.
struct RenderState {
    CullMode cull = CullMode::CW;
    bool depthTest = true;
    bool depthWrite = true;
    CompareFunc depthFunc = CompareFunc::LessEqual;
    bool blend = false;
    BlendFactor srcBlend = BlendFactor::One;
    BlendFactor destBlend = BlendFactor::Zero;
    BlendOp blendOp = BlendOp::Add;
    uint8_t colorWriteMask = kWriteAll;
    bool stencil = false;
    bool twoSidedStencil = false; // back faces use `stencilBack`
    uint32_t stencilRef = 0;
    uint32_t stencilReadMask = 0xFFFFFFFFu;
    uint32_t stencilWriteMask = 0xFFFFFFFFu;
    StencilFace stencilFront;
    StencilFace stencilBack;
    friend bool operator==(const RenderState&, const RenderState&) = default;
};

enum class Filter : uint8_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3 };
enum class Address : uint8_t { Wrap = 1, Mirror, Clamp, Border, MirrorOnce };

struct SamplerState {
    Filter minFilter = Filter::Linear;
    Filter magFilter = Filter::Linear;
    Filter mipFilter = Filter::Linear; // None: level 0 only
    Address addressU = Address::Wrap;
    Address addressV = Address::Wrap;
    Address addressW = Address::Wrap;
    uint32_t borderColor = 0; // ARGB
    uint8_t maxAnisotropy = 1;
    friend bool operator==(const SamplerState&, const SamplerState&) = default;
};

struct Viewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// Uniform upload types; `count` of a setUniform call counts these.
enum class UniformType : uint8_t { Float, Vec2, Vec3, Vec4, Int, Mat4 };

struct TextureInfo {
    TextureKind kind = TextureKind::Texture2D;
    Format format = Format::Unknown;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
    bool renderTarget = false;
};

} // namespace gpu
