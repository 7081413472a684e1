#pragma once
// The description of one compiled effect: parameters with their uniform-block
// layout, resolved GLSL stages, techniques and per-pass render states. The
// compiler produces it, the blob stores it, the runtime builds programs from
// it. Plain data; any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace gpu {

// Render-state enumerations use the numbering of the engine's original device
// states, so state blocks read the same in traces and tests.
enum class CullMode : uint8_t { None = 1, CW = 2, CCW = 3 };
enum class CompareFunc : uint8_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class BlendFactor : uint8_t {
    Zero = 1, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha, DestColor, InvDestColor,
    SrcAlphaSat
};
enum class BlendOp : uint8_t { Add = 1, Subtract, RevSubtract, Min, Max };
enum class StencilOp : uint8_t { Keep = 1, Zero, Replace, IncrSat, DecrSat, Invert, Incr, Decr };

constexpr uint8_t kColorWriteRed = 1, kColorWriteGreen = 2, kColorWriteBlue = 4, kColorWriteAlpha = 8;
constexpr uint8_t kColorWriteAll = 15;

struct StencilFace {
    CompareFunc func = CompareFunc::Always;
    StencilOp fail = StencilOp::Keep;
    StencilOp depthFail = StencilOp::Keep;
    StencilOp pass = StencilOp::Keep;
    bool operator==(const StencilFace&) const = default;
};

// Every field starts at the device default; a pass writes only what it names.
struct RenderStateBlock {
    CullMode cull = CullMode::CW;
    bool depthTest = true;
    bool depthWrite = true;
    CompareFunc depthFunc = CompareFunc::LessEqual;
    bool blend = false;
    BlendFactor blendSrc = BlendFactor::One;
    BlendFactor blendDst = BlendFactor::Zero;
    BlendOp blendOp = BlendOp::Add;
    uint8_t colorWriteMask = kColorWriteAll;
    bool stencil = false;
    uint8_t stencilRef = 0;
    uint8_t stencilReadMask = 0xFF;
    uint8_t stencilWriteMask = 0xFF;
    bool twoSidedStencil = false;
    StencilFace front;
    StencilFace back;
    bool operator==(const RenderStateBlock&) const = default;
};

enum class EffectParamType : uint8_t { Float = 0, Int, Float2, Float3, Float4, Float4x4, Texture2D, TextureCube };

enum class TextureFilter : uint8_t { None = 0, Point, Linear, Anisotropic };
enum class TextureAddress : uint8_t { Wrap = 1, Mirror, Clamp, Border };

struct SamplerState {
    TextureFilter minFilter = TextureFilter::Linear;
    TextureFilter magFilter = TextureFilter::Linear;
    TextureFilter mipFilter = TextureFilter::Linear;
    TextureAddress addressU = TextureAddress::Wrap;
    TextureAddress addressV = TextureAddress::Wrap;
    TextureAddress addressW = TextureAddress::Wrap;
    uint8_t maxAnisotropy = 1;
    float borderColor[4] = {0, 0, 0, 0};
};

struct EffectParameterDesc {
    std::string name;
    EffectParamType type = EffectParamType::Float;
    uint32_t arrayCount = 0;    // 0: not an array
    uint32_t offset = 0;        // bytes into the parameter block (non-textures)
    uint32_t stride = 0;        // bytes between array elements in the block
    int32_t textureUnit = -1;   // textures only
    SamplerState sampler;       // textures only
    std::vector<float> initial; // initial floats in element order (ints as floats)
};

// Usage numbers of the engine's vertex declarations.
enum class VertexUsage : uint8_t {
    Position = 0, BlendWeight = 1, BlendIndices = 2, Normal = 3, PSize = 4, TexCoord = 5, Tangent = 6,
    Binormal = 7, Color = 10
};

struct VertexInputDesc {
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
    uint8_t location = 0;
    bool operator==(const VertexInputDesc&) const = default;
};

enum class StageKind : uint8_t { Vertex = 0, Fragment = 1 };

struct StageDesc {
    StageKind kind = StageKind::Vertex;
    std::string name;
    std::string glsl;                    // complete GLSL source, #version first
    std::vector<VertexInputDesc> inputs; // vertex stages
};

struct PassDesc {
    std::string name;
    uint32_t vertexStage = 0;   // index into EffectDesc::stages
    uint32_t fragmentStage = 0; // index into EffectDesc::stages
    RenderStateBlock state;
};

struct TechniqueDesc {
    std::string name;
    std::vector<PassDesc> passes;
};

struct EffectDesc {
    uint32_t sourceHash = 0; // murmur3 of the effect source bytes
    uint32_t macroHash = 0;  // murmur3 of the macro names and values concatenated
    uint32_t blockSize = 0;  // bytes of the std140 parameter block
    std::vector<EffectParameterDesc> parameters;
    std::vector<StageDesc> stages;
    std::vector<TechniqueDesc> techniques;
};

// Sizes a created effect's parameter storage may take.
constexpr uint32_t kMaxEffectTextures = 16;
constexpr uint32_t kMaxVertexInputs = 16;
constexpr uint32_t kMaxRenderTargets = 4;
constexpr uint32_t kMaxParameterBlockBytes = 16384; // GL's guaranteed uniform block size
constexpr uint32_t kParameterBlockBinding = 0;      // uniform buffer binding point of every effect

// Floats one element of the type holds (0 for textures).
uint32_t effectParamFloatCount(EffectParamType type);
bool effectParamIsTexture(EffectParamType type);

} // namespace gpu
