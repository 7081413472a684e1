/*
 * Compiles effect source and a set of macros into an effect blob holding complete GLSL for each
 * stage in use. The text is preprocessed and parsed, parameters get storage offsets and texture
 * units, and a common header of macros, directives, uniforms and shared code is put in front of
 * every stage. Semantics on vertex inputs and fragment outputs are rewritten into plain GLSL on
 * the way, with the vertex ones recorded for the device. Layout must come before the header,
 * because the texture bindings are written into it. Errors are returned as text with file name and
 * line.
 */
#include "platform/gpu/effect/EffectCompiler.h"

#include "platform/core/Hash.h"
#include "platform/gpu/effect/EffectBlob.h"
#include "platform/gpu/effect/EffectParser.h"

#include <algorithm>
#include <map>
#include <new>

namespace gpu {
namespace {

constexpr const char* kGlslVersionLine = "#version 450 core\n";
// Each stage carries its own copy of the header, so a modest source with many stages can still
// grow large; this bounds the sum.
constexpr size_t kMaxResolvedBytes = size_t(16) << 20; // GLSL of all stages of one variant

const char* glslTypeOf(EffectParamType type)
{
    switch (type) {
    case EffectParamType::Float: return "float";
    case EffectParamType::Int: return "int";
    case EffectParamType::Float2: return "vec2";
    case EffectParamType::Float3: return "vec3";
    case EffectParamType::Float4: return "vec4";
    case EffectParamType::Float4x4: return "mat4";
    case EffectParamType::Texture2D: return "sampler2D";
    case EffectParamType::TextureCube: return "samplerCube";
    }
    return "float";
}

// Packs the values of every non-texture parameter one after the other and
// gives every texture its unit.
bool layoutParameters(std::vector<EffectParameterDesc>& params, uint32_t& valueBytes, std::string& error)
{
    // Values are packed without padding: a Float3 followed by a Float4 gets offsets 0 and 12 and
    // 28 bytes in total. The sum is 64-bit so that a large array is caught by the limit check
    // before the value is narrowed.
    uint64_t offset = 0;
    int32_t unit = 0;
    for (EffectParameterDesc& p : params) {
        if (effectParamIsTexture(p.type)) {
            // Units are numbered from 0 in declaration order, counting textures alone; a texture
            // takes no value storage.
            p.textureUnit = unit++;
            continue;
        }
        p.offset = static_cast<uint32_t>(offset);
        offset += uint64_t(effectParamFloatCount(p.type)) * 4 * (p.arrayCount ? p.arrayCount : 1);
        if (offset > kMaxEffectValueBytes) {
            error = "parameters need more than " + std::to_string(kMaxEffectValueBytes) + " bytes";
            return false;
        }
    }
    valueBytes = static_cast<uint32_t>(offset);
    return true;
}

// Needs the units from layoutParameters. The explicit binding ties a sampler to its unit in the
// shader text itself, as in "layout(binding = 0) uniform sampler2D name;", so the unit in the blob
// and the one in the GLSL agree.
std::string parameterDeclarations(const std::vector<EffectParameterDesc>& params)
{
    std::string out;
    for (const EffectParameterDesc& p : params) {
        if (effectParamIsTexture(p.type))
            out += "layout(binding = " + std::to_string(p.textureUnit) + ") ";
        out += "uniform ";
        out += glslTypeOf(p.type);
        out += " " + p.name;
        if (p.arrayCount)
            out += "[" + std::to_string(p.arrayCount) + "]";
        out += ";\n";
    }
    return out;
}

struct SemanticName {
    const char* name;
    uint8_t usage;
};
// Names are matched exactly, including case, after splitSemantic has taken the trailing index off.
constexpr SemanticName kSemantics[] = {
    {"POSITION", usage::kPosition},
    {"BLENDWEIGHT", usage::kBlendWeight},
    {"BLENDINDICES", usage::kBlendIndices},
    {"NORMAL", usage::kNormal},
    {"PSIZE", usage::kPSize},
    {"TEXCOORD", usage::kTexCoord},
    {"TANGENT", usage::kTangent},
    {"BINORMAL", usage::kBinormal},
    {"COLOR", usage::kColor},
};

// "TEXCOORD12" gives "TEXCOORD" and 12, and "NORMAL" gives index 0. More than two digits fail, so
// the index is at most 99 and the caller applies its own tighter limit. Text made of digits alone
// has no base and fails too.
bool splitSemantic(std::string_view text, std::string_view& base, uint32_t& index)
{
    size_t digits = text.size();
    while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9')
        --digits;
    base = text.substr(0, digits);
    std::string_view number = text.substr(digits);
    index = 0;
    if (number.size() > 2)
        return false;
    for (char c : number)
        index = index * 10 + uint32_t(c - '0');
    return !base.empty();
}

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }

// Holds offsets instead of text, so that edits can address the code directly. text() must be given
// the same string that was tokenized, before any edit is applied.
struct CodeToken {
    size_t begin, end;
    int line;
    std::string_view text(std::string_view code) const { return code.substr(begin, end - begin); }
};

// Identifier and punctuation tokens of GLSL code; comments and directive
// lines are left out (a directive counts as a statement boundary).
std::vector<CodeToken> tokenizeCode(std::string_view code, int firstLine)
{
    std::vector<CodeToken> tokens;
    int line = firstLine;
    // A '#' starts a directive when nothing but blanks or comments came before it on the line.
    bool lineStart = true;
    for (size_t i = 0; i < code.size();) {
        char c = code[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
            while (i < code.size() && code[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
            size_t end = code.find("*/", i + 2);
            end = end == std::string_view::npos ? code.size() : end + 2;
            // Newlines inside a block comment still count, otherwise later error messages would
            // name too small a line.
            for (size_t k = i; k < end; ++k)
                if (code[k] == '\n')
                    ++line;
            i = end;
            continue;
        }
        // Stops at the newline and leaves it to the main loop, which counts it. A directive
        // continued with a backslash is not joined here.
        if (c == '#' && lineStart) {
            while (i < code.size() && code[i] != '\n')
                ++i;
            tokens.push_back({i, i, line}); // empty token: a boundary
            continue;
        }
        lineStart = false;
        size_t start = i;
        // Starting on any identifier character keeps digits together, so "16" is one token; every
        // other character becomes a token of its own.
        if (isIdentChar(c)) {
            while (i < code.size() && isIdentChar(code[i]))
                ++i;
        } else {
            ++i;
        }
        tokens.push_back({start, i, line});
    }
    return tokens;
}

// Empty text stands both for a directive and for a position past the last token.
bool isBoundary(std::string_view t) { return t.empty() || t == ";" || t == "{" || t == "}"; }
bool isInterpolationQualifier(std::string_view t)
{
    return t == "flat" || t == "smooth" || t == "noperspective" || t == "centroid" || t == "invariant";
}

// Replaces the half-open range from begin to end; with both equal it is a pure insertion.
struct Edit {
    size_t begin, end;
    std::string replacement;
};

// Rewrites "in T name : SEMANTIC;" (vertex) and "out T name : COLORn;"
// (fragment) into located declarations and records the vertex inputs.
bool rewriteSemantics(StageKind kind, std::string& code, int firstLine, std::vector<VertexInputDesc>& inputs,
                      std::string& error)
{
    // Works in two steps: the scan collects edits while all offsets still refer to the unchanged
    // code, and the code is altered after the scan. On an error the code is left as it was, though
    // inputs may already hold some entries.
    std::vector<CodeToken> tokens = tokenizeCode(code, firstLine);
    std::vector<Edit> edits;
    const std::string_view storage = kind == StageKind::Vertex ? "in" : "out";
    uint32_t usedTargets = 0;
    // Returns empty text past the end, so looking ahead needs no bounds test of its own.
    auto tok = [&](size_t i) { return i < tokens.size() ? tokens[i].text(code) : std::string_view(); };
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tok(i) != storage)
            continue;
        // Steps back over qualifiers to the start of the declaration: for "flat in" q ends at
        // "flat".
        size_t q = i;
        while (q > 0 && isInterpolationQualifier(tok(q - 1)))
            --q;
        // A declaration has to start a statement. The "in" of a function parameter follows "(" or
        // "," and is passed over here.
        if (q > 0 && !isBoundary(tok(q - 1)))
            continue;
        if (i + 3 >= tokens.size() || !isIdentStart(tok(i + 1)[0]) || !isIdentStart(tok(i + 2)[0]))
            continue;
        std::string name(tok(i + 2));
        int line = tokens[i].line;
        if (tok(i + 3) != ":") {
            // A vertex input without a semantic could not be matched to vertex data, so it is an
            // error. A fragment output without one is left as written.
            if (kind == StageKind::Vertex && tok(i + 3) == ";") {
                error = "line " + std::to_string(line) + ": vertex input '" + name + "' needs a semantic";
                return false;
            }
            continue;
        }
        std::string_view semantic = tok(i + 4);
        if (semantic.empty() || tok(i + 5) != ";") {
            error = "line " + std::to_string(line) + ": bad semantic for '" + name + "'";
            return false;
        }
        std::string_view base;
        uint32_t index = 0;
        const SemanticName* found = nullptr;
        if (splitSemantic(semantic, base, index))
            for (const SemanticName& s : kSemantics)
                if (base == s.name)
                    found = &s;
        // found is still null here when the semantic could not be split or its base is not in the
        // table; both branches reject that.
        if (kind == StageKind::Vertex) {
            if (!found || index > 15) {
                error = "line " + std::to_string(line) + ": unknown semantic '" + std::string(semantic) + "'";
                return false;
            }
            // Compared by usage and index, not by spelling, so NORMAL and NORMAL0 count as the
            // same input.
            for (const VertexInputDesc& in : inputs) {
                if (in.usage == found->usage && in.usageIndex == index) {
                    error = "line " + std::to_string(line) + ": semantic '" + std::string(semantic) + "' used twice";
                    return false;
                }
            }
            if (inputs.size() >= kMaxVertexInputs) {
                error = "line " + std::to_string(line) + ": more than 16 vertex inputs";
                return false;
            }
            // The edit removes everything from the end of the name up to the semicolon: "in vec3 p
            // : POSITION;" becomes "in vec3 p;", while the usage and index live on in inputs.
            inputs.push_back({name, found->usage, uint8_t(index)});
            // The device binds vertex inputs by name and semantic.
            edits.push_back({tokens[i + 2].end, tokens[i + 5].begin, ""});
        } else {
            // Each colour index may be taken once, tracked as one bit per target. A bare COLOR
            // means COLOR0.
            if (!found || found->usage != usage::kColor || index >= kMaxRenderTargets ||
                (usedTargets & (1u << index))) {
                error = "line " + std::to_string(line) + ": fragment output '" + name +
                        "' needs a free semantic COLOR0 to COLOR3";
                return false;
            }
            usedTargets |= 1u << index;
            edits.push_back({tokens[i + 2].end, tokens[i + 5].begin, ""});
            // Inserted at q, so the layout goes ahead of any qualifier: "out vec4 c : COLOR1;"
            // becomes "layout(location = 1) out vec4 c;".
            edits.push_back({tokens[q].begin, tokens[q].begin, "layout(location = " + std::to_string(index) + ") "});
        }
    }
    // Back to front, so earlier offsets stay valid.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
    // The first replacement makes the token offsets and views stale, so no token may be read from
    // here on.
    for (const Edit& e : edits)
        code.replace(e.begin, e.end - e.begin, e.replacement);
    return true;
}

// Name and value are pasted into a #define line of the header. A line break in the value would end
// that line and turn the rest into code of its own. An empty value is allowed.
bool validMacro(const EffectMacro& m)
{
    if (m.name.empty() || !isIdentStart(m.name[0]))
        return false;
    for (char c : m.name)
        if (!isIdentChar(c))
            return false;
    return m.value.find_first_of("\r\n") == std::string::npos;
}

std::string withFileName(std::string_view fileName, const std::string& lineMessage)
{
    // "line N: text" -> "file(N): error: text"
    std::string out(fileName);
    if (lineMessage.rfind("line ", 0) == 0) {
        size_t colon = lineMessage.find(':');
        out += "(" + lineMessage.substr(5, colon - 5) + "): error:" + lineMessage.substr(colon + 1);
    } else {
        out += ": error: " + lineMessage;
    }
    return out;
}

EffectCompileOutput compileUnchecked(std::string_view source, const std::vector<EffectMacro>& macros,
                                     std::string_view fileName)
{
    EffectCompileOutput out;
    // The result starts as a failure, so every early return below needs to set just the error
    // text; Ok is set once the blob exists.
    out.result = EffectResult::InvalidData;
    // Missing source is the caller's mistake and gets its own result code, unlike source that
    // fails to compile.
    if (source.data() == nullptr || source.empty()) {
        out.result = EffectResult::InvalidCall;
        out.errors = std::string(fileName) + ": error: no effect source";
        return out;
    }
    for (const EffectMacro& m : macros) {
        if (!validMacro(m)) {
            out.errors = withFileName(fileName, "bad macro '" + m.name + "'");
            return out;
        }
    }
    std::string_view text = source;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") // a UTF-8 byte order mark from an editor
        text.remove_prefix(3);
    PreprocessResult pre = preprocessEffect(text, macros);
    if (!pre.ok) {
        out.errors = withFileName(fileName, pre.error);
        return out;
    }
    ParseResult parsed = parseEffect(pre.text);
    if (!parsed.ok) {
        out.errors = withFileName(fileName, parsed.error);
        return out;
    }
    ParsedEffect& effect = parsed.effect;

    EffectDesc desc;
    // Hashes the source as passed in, with its byte order mark and before preprocessing. Code that
    // compares this hash must use the same raw bytes. The macros go into a separate hash.
    desc.sourceHash = murmurHash3(source.data(), source.size());
    std::string macroText = effectMacroText(macros);
    desc.macroHash = murmurHash3(macroText.data(), macroText.size());
    std::string layoutError;
    // Must run before the declarations are built and the parameters are moved into desc, as both
    // need the offsets and units.
    if (!layoutParameters(effect.parameters, desc.valueBytes, layoutError)) {
        out.errors = withFileName(fileName, layoutError);
        return out;
    }
    desc.parameters = std::move(effect.parameters);

    // The order matters: GLSL wants #version first, macros must be defined before the directives
    // and code that use them, and uniforms must be declared before the shared code that reads
    // them.
    std::string header = kGlslVersionLine;
    for (const EffectMacro& m : macros)
        header += "#define " + m.name + " " + m.value + "\n";
    for (const std::string& d : effect.topLevelDirectives)
        header += d + "\n";
    header += parameterDeclarations(desc.parameters);
    // The #line directive resets the GLSL compiler's count, so its messages name lines of the
    // effect source and not of the assembled text.
    for (const ParsedCode& shared : effect.sharedCode)
        header += "#line " + std::to_string(shared.firstLine) + "\n" + shared.text + "\n";

    // Only the stages some pass uses are resolved and stored.
    std::map<std::string, uint32_t> stageIndex;
    size_t resolvedBytes = 0;
    // Gives the index of a stage by name and builds it on first use, so passes naming the same
    // stage share one entry. On false, the caller returns out with whatever error text was set
    // here.
    auto resolveStage = [&](const std::string& name, uint32_t& index) {
        auto known = stageIndex.find(name);
        if (known != stageIndex.end()) {
            index = known->second;
            return true;
        }
        for (const ParsedStage& s : effect.stages) {
            if (s.name != name)
                continue;
            StageDesc stage;
            stage.kind = s.kind;
            stage.name = s.name;
            // A copy, because rewriteSemantics edits the text in place.
            std::string code = s.code.text;
            std::string error;
            if (!rewriteSemantics(s.kind, code, s.code.firstLine, stage.inputs, error)) {
                out.errors = withFileName(fileName, error);
                return false;
            }
            stage.glsl = header + "#line " + std::to_string(s.code.firstLine) + "\n" + code + "\n";
            // The total runs over all stages of the variant, headers included, not over this stage
            // alone.
            resolvedBytes += stage.glsl.size();
            if (resolvedBytes > kMaxResolvedBytes) {
                out.errors = withFileName(fileName,
                                          "the resolved stages exceed " + std::to_string(kMaxResolvedBytes) + " bytes");
                return false;
            }
            index = static_cast<uint32_t>(desc.stages.size());
            desc.stages.push_back(std::move(stage));
            stageIndex[name] = index;
            return true;
        }
        return false; // the parser checked every reference
    };
    for (ParsedTechnique& t : effect.techniques) {
        TechniqueDesc technique;
        technique.name = t.name;
        for (ParsedPass& p : t.passes) {
            PassDesc pass;
            pass.name = p.name;
            pass.state = p.state;
            // The vertex stage is resolved first, so stages are stored in the order in which
            // passes first name them.
            if (!resolveStage(p.vertexStage, pass.vertexStage) || !resolveStage(p.fragmentStage, pass.fragmentStage))
                return out;
            technique.passes.push_back(std::move(pass));
        }
        desc.techniques.push_back(std::move(technique));
    }
    out.blob = writeEffectBlob(desc);
    out.result = EffectResult::Ok;
    return out;
}

} // namespace

// Takes the raw number, so a code outside the table, including Ok, gives "Unknown error" instead
// of failing.
const char* effectResultName(uint32_t code)
{
    struct Name {
        EffectResult code;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {EffectResult::InvalidCall, "D3DERR_INVALIDCALL"},
        {EffectResult::InvalidData, "D3DXERR_INVALIDDATA"},
        {EffectResult::OutOfMemory, "E_OUTOFMEMORY"},
    };
    for (const Name& n : kNames)
        if (uint32_t(n.code) == code)
            return n.name;
    return "Unknown error";
}

// Names and values are joined in list order: A=1 and B=2 give "A1B2", the reverse order gives
// "B2A1". The macro hash in the blob is taken over this text, so it depends on the order of the
// macros.
std::string effectMacroText(const std::vector<EffectMacro>& macros)
{
    std::string text;
    for (const EffectMacro& m : macros)
        text += m.name + m.value;
    return text;
}

EffectCompileOutput compileEffect(std::string_view source, const std::vector<EffectMacro>& macros,
                                  std::string_view fileName)
{
    // Running out of memory at any step comes back as a result code with empty error text and no
    // blob. Other exceptions pass through to the caller.
    try {
        return compileUnchecked(source, macros, fileName);
    } catch (const std::bad_alloc&) {
        EffectCompileOutput out;
        out.result = EffectResult::OutOfMemory;
        return out;
    }
}

} // namespace gpu
