#pragma once
// A typed value a render record or particle batch hands to a variant by
// parameter name. The value is the caller's and is read when applied.
// Plain record; main thread.

#include <cstdint>
#include <string>
#include <vector>

class InstanceShader;

constexpr uint32_t kShaderParamVector3 = 0; // value: 3 floats
constexpr uint32_t kShaderParamTexture = 1; // value: an InterfaceTexture
constexpr uint32_t kShaderParamFloat = 2;   // value: 1 float
constexpr uint32_t kShaderParamMatrix = 3;  // value: a Matrix

struct ShaderParameter {
    uint32_t type = kShaderParamFloat;
    const void* value = nullptr;
    std::string name;
};

// In list order; names the effect lacks and unknown types are skipped.
void applyShaderParameters(const std::vector<ShaderParameter>& parameters, InstanceShader* variant);
