#pragma once
// The two steps a Shader needs to make a variant: compile (source + defines
// to a blob) and create (blob to a live gpu::Effect on the context's
// device). The game uses the default builder; tests install a counting or
// failing one with setEffectBuilder. Main thread only.

#include "render/device/ShaderVariantKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContextRender;
namespace gpu {
class Effect;
}

class EffectBuilder {
public:
    virtual ~EffectBuilder() = default;
    // True with the blob, or false with the result code (gpu::EffectResult
    // numbers) and the compiler's text (may be empty).
    virtual bool compile(std::string_view source, const ShaderDefineList& defines, std::string_view fileName,
                         std::vector<uint8_t>& blob, uint32_t& resultCode, std::string& errors);
    // Null with a reason when the blob does not make an effect on this device.
    virtual std::unique_ptr<gpu::Effect> create(ContextRender* context, const uint8_t* blob, size_t length,
                                                std::string& error);
};

// The builder Shaders use; nullptr restores the default.
EffectBuilder& effectBuilder();
void setEffectBuilder(EffectBuilder* builder);
