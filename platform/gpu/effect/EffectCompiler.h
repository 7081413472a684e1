#pragma once
// The effect compiler: effect source + macro list in, a self-contained blob
// (EffectBlob.h) or error text out. Parses, preprocesses with the macros,
// checks the structure and resolves the GLSL of every stage a pass uses; it
// needs no device. The result codes keep the numbers of the original
// compiler's results so the "Error compiling effects" text reads the same.
// Any thread.

#include "platform/gpu/effect/EffectPreprocessor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gpu {

enum class EffectResult : uint32_t {
    Ok = 0,
    InvalidCall = 0x8876086Cu, // no source
    InvalidData = 0x88760B59u, // the source or a macro does not make an effect
    OutOfMemory = 0x8007000Eu,
};

// "D3DERR_INVALIDCALL", "D3DXERR_INVALIDDATA", "E_OUTOFMEMORY", else "Unknown error".
const char* effectResultName(uint32_t code);

struct EffectCompileOutput {
    EffectResult result = EffectResult::InvalidCall;
    std::vector<uint8_t> blob;
    std::string errors; // "<fileName>(<line>): error: ..." when result != Ok
};

// `fileName` only names the file in messages.
EffectCompileOutput compileEffect(std::string_view source, const std::vector<EffectMacro>& macros,
                                  std::string_view fileName);

// The text the macro hash covers: names and values concatenated in order.
std::string effectMacroText(const std::vector<EffectMacro>& macros);

} // namespace gpu
