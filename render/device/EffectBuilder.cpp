/*
 * Turns effect source into a blob and a blob into a live effect, through a builder that can be
 * swapped.
 */
#include "render/device/EffectBuilder.h"

#include "platform/gpu/effect/Effect.h"
#include "platform/gpu/effect/EffectCompiler.h"
#include "render/device/EffectDevice.h"

namespace {

EffectBuilder gDefaultBuilder;
// Null selects the default builder. The pointer is not owned, so an installed builder must outlive
// its use.
EffectBuilder* gBuilder = nullptr;

} // namespace

bool EffectBuilder::compile(std::string_view source, const ShaderDefineList& defines, std::string_view fileName,
                            std::vector<uint8_t>& blob, uint32_t& resultCode, std::string& errors)
{
    gpu::EffectCompileOutput out = gpu::compileEffect(source, defines, fileName);
    // The result code is set either way, but the blob only on success and the error text only on
    // failure.
    resultCode = static_cast<uint32_t>(out.result);
    if (out.result != gpu::EffectResult::Ok) {
        errors = std::move(out.errors);
        return false;
    }
    blob = std::move(out.blob);
    return true;
}

std::unique_ptr<gpu::Effect> EffectBuilder::create(ContextRender* context, const uint8_t* blob, size_t length,
                                                   std::string& error)
{
    // A null context passes on as a null device and an empty link.
    return gpu::Effect::create(effectDeviceOf(context), blob, length, &error, effectDeviceLinkOf(context));
}

EffectBuilder& effectBuilder() { return gBuilder ? *gBuilder : gDefaultBuilder; }

void setEffectBuilder(EffectBuilder* builder) { gBuilder = builder; }
