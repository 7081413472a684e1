#pragma once
// The variant key of a Shader: from a technique name and a define list to
// the filtered define list and its 32-bit key (murmur3 of the key text).
// Pure functions; any thread.

#include "platform/gpu/effect/EffectPreprocessor.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

using ShaderDefine = gpu::EffectMacro; // (name, value) texts
using ShaderDefineList = std::vector<ShaderDefine>;

// One define name an effect understands; forceValue replaces the value of
// every define it rules unless it is kNoForcedValue.
struct ShaderUseMap {
    std::string name;
    int32_t forceValue;
};
constexpr int32_t kNoForcedValue = std::numeric_limits<int32_t>::min();

// "USE_" + the technique with a-z upper-cased.
std::string techniqueUseName(std::string_view technique);

// `useMaps` sorted by name. Appends the technique's own define, drops every
// define no useMap name occurs in, applies forced values (the first sorted
// useMap whose name occurs in the define's name rules it) and hashes the
// names and values. False, with `defines` untouched, when the technique has
// no "USE_" entry: then there is no variant.
bool makeVariantKey(const std::vector<ShaderUseMap>& useMaps, std::string_view technique, ShaderDefineList& defines,
                    uint32_t& key, std::string* keyText = nullptr);
