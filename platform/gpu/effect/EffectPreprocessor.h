#pragma once
// The effect file's preprocessor: resolves #if/#ifdef/#ifndef/#elif/#else/
// #endif over the whole file with the variant's macros predefined, keeps the
// active #define/#undef lines (the GLSL compiler sees them again) and blanks
// every other directive and every skipped line, so line numbers stay those of
// the file. Local to the effect compiler; any thread.

#include <string>
#include <string_view>
#include <vector>

namespace gpu {

struct EffectMacro {
    std::string name;
    std::string value;
};

struct PreprocessResult {
    bool ok = false;
    std::string text;  // same number of lines as the source
    std::string error; // "line N: ..." when !ok
};

PreprocessResult preprocessEffect(std::string_view source, const std::vector<EffectMacro>& macros);

} // namespace gpu
