// libFuzzer target: the effect compiler (preprocessor, parser, checks) over
// arbitrary source text, and the blob reader over what it produced and over
// the raw input. A successful compile must read back unchanged.

#include "platform/gpu/effect/EffectBlob.h"
#include "platform/gpu/effect/EffectCompiler.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view source(reinterpret_cast<const char*>(data), size);
    static const std::vector<gpu::EffectMacro> kMacros = {{"USE_SKINNING", "1"}, {"NUM_TEX_COORD", "2"}};
    gpu::EffectCompileOutput out =
        gpu::compileEffect(source, size % 2 ? kMacros : std::vector<gpu::EffectMacro>{}, "fuzz.fx");
    if (out.result == gpu::EffectResult::Ok) {
        gpu::EffectDesc desc;
        if (!gpu::readEffectBlob(out.blob.data(), out.blob.size(), desc) || gpu::writeEffectBlob(desc) != out.blob)
            std::abort();
    }
    gpu::EffectDesc raw;
    gpu::readEffectBlob(data, size, raw);
    return 0;
}
