#pragma once
// The description of one compiled effect: parameters with their place in
// the effect's value storage, resolved GLSL stages, techniques and per-pass
// render states (the device's own RenderState and SamplerState). The
// compiler produces it, the blob stores it, gpu::Effect builds programs from
// it. Plain data; any thread.

#include "platform/gpu/GpuTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gpu {

enum class EffectParamType : uint8_t { Float = 0, Int, Float2, Float3, Float4, Float4x4, Texture2D, TextureCube };

struct EffectParameterDesc {
    std::string name;
    EffectParamType type = EffectParamType::Float;
    uint32_t arrayCount = 0;    // 0: not an array
    uint32_t offset = 0;        // bytes into the effect's value storage (non-textures)
    int32_t textureUnit = -1;   // textures only
    SamplerState sampler;       // textures only
    std::vector<float> initial; // initial floats in element order (ints as floats)
};

struct VertexInputDesc {
    std::string name;  // GLSL attribute name
    uint8_t usage = 0; // usage::k...
    uint8_t usageIndex = 0;
    friend bool operator==(const VertexInputDesc&, const VertexInputDesc&) = default;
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
    RenderState state;
};

struct TechniqueDesc {
    std::string name;
    std::vector<PassDesc> passes;
};

struct EffectDesc {
    uint32_t sourceHash = 0; // murmur3 of the effect source bytes
    uint32_t macroHash = 0;  // murmur3 of the macro names and values concatenated
    uint32_t valueBytes = 0; // size of the value storage of the non-texture parameters
    std::vector<EffectParameterDesc> parameters;
    std::vector<StageDesc> stages;
    std::vector<TechniqueDesc> techniques;
};

constexpr uint32_t kMaxEffectTextures = kMaxTextureUnits;
constexpr uint32_t kMaxVertexInputs = 16;
constexpr uint32_t kMaxEffectValueBytes = 65536; // all non-texture parameters of one effect
constexpr uint32_t kMaxArrayElements = 4096;     // elements of one array parameter

// Floats one element of the type holds (0 for textures).
uint32_t effectParamFloatCount(EffectParamType type);
bool effectParamIsTexture(EffectParamType type);

} // namespace gpu
