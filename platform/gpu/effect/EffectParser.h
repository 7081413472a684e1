#pragma once
// Parses preprocessed effect text into its parts: parameters, shared GLSL
// blocks, stages and techniques with their pass state blocks. Checks the
// structure (names, values, references); the GLSL itself is checked by the
// device. Local to the effect compiler; any thread.

#include "platform/gpu/effect/EffectTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace gpu {

struct ParsedCode {
    std::string text;
    int firstLine = 1; // file line of the first character of `text`
};

struct ParsedStage {
    StageKind kind = StageKind::Vertex;
    std::string name;
    ParsedCode code;
};

struct ParsedPass {
    std::string name;
    std::string vertexStage;
    std::string fragmentStage;
    RenderState state;
    int line = 0;
};

struct ParsedTechnique {
    std::string name;
    std::vector<ParsedPass> passes;
};

struct ParsedEffect {
    std::vector<EffectParameterDesc> parameters; // offsets not yet assigned
    std::vector<ParsedCode> sharedCode;          // glsl { } blocks in file order
    std::vector<ParsedStage> stages;
    std::vector<ParsedTechnique> techniques;
    std::vector<std::string> topLevelDirectives; // active #define/#undef lines outside blocks
};

struct ParseResult {
    bool ok = false;
    ParsedEffect effect;
    std::string error; // "line N: ..." when !ok
};

ParseResult parseEffect(std::string_view preprocessedText);

} // namespace gpu
