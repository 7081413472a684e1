/*
 * Turns preprocessed effect text into a ParsedEffect of parameters, shared code, stages and
 * techniques, or into a single error message. A Lexer cuts the text into tokens on demand, and the
 * Parser holds one current token while it descends from the top level into parameters, samplers,
 * techniques and passes. GLSL bodies are not tokenised: rawBlock copies them by matching braces,
 * which works only while the opening '{' is still the current token. The parse methods share
 * error_, where the first failure stays and ends the parse. Stage names used by passes are
 * resolved only after the whole text is read, so a technique may stand before its stages.
 */
#include "platform/gpu/effect/EffectParser.h"

#include <charconv>
#include <cstring>
#include <set>

namespace gpu {
namespace {

// Plain ASCII ranges rather than std::isalpha, whose answer depends on the locale and which is
// undefined for negative char values.
bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

enum class TokenKind { End, Ident, Number, Punct, Directive };

// The text is a view into the source being parsed, so a token stays readable after the lexer moves
// on, but only as long as that source lives. End carries an empty text.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
    int line = 0;
};

// Reads the text once from front to back. pos_ and line_ must move together: code that jumps over
// text has to count the newlines it skips, or later messages name the wrong line.
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) { }

    // Next token of the effect structure; comments and blanks are skipped, a
    // line starting with '#' is one Directive token.
    bool next(Token& token, std::string& error)
    {
        // Blanks and comments can alternate any number of times before a token, so the loop starts
        // over after each comment and leaves only at a character that begins a token.
        for (;;) {
            skipBlanks();
            if (pos_ >= text_.size()) {
                token = {TokenKind::End, {}, line_};
                return true;
            }
            char c = text_[pos_];
            if (c == '/' && peek(1) == '/') {
                // Stops on the newline instead of passing it, so that skipBlanks counts it on the
                // next round.
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
                continue;
            }
            if (c == '/' && peek(1) == '*') {
                size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) {
                    // line_ has not moved yet, so the message names the line where the comment
                    // opens, not the end of the text.
                    error = at(line_, "unterminated comment");
                    return false;
                }
                countLines(pos_, end + 2);
                pos_ = end + 2;
                continue;
            }
            break;
        }
        size_t start = pos_;
        char c = text_[pos_];
        token.line = line_;
        if (c == '#') {
            // The newline stays unread, for skipBlanks to count. A directive is accepted by the
            // parser only between top-level items; inside a code block '#' is ordinary raw text.
            while (pos_ < text_.size() && text_[pos_] != '\n')
                ++pos_;
            token.kind = TokenKind::Directive;
        } else if (isIdentStart(c)) {
            while (pos_ < text_.size() && isIdentChar(text_[pos_]))
                ++pos_;
            token.kind = TokenKind::Ident;
        } else if (isDigit(c) ||
                   ((c == '.' || c == '-' || c == '+') && (isDigit(peek(1)) || (peek(1) == '.' && isDigit(peek(2)))))) {
            // The first character may be a sign or a dot and was already accepted by the test
            // above, so the loop judges only what follows. It also guarantees that text_[pos_ - 1]
            // exists.
            ++pos_;
            while (pos_ < text_.size()) {
                char d = text_[pos_];
                // A sign continues a number only right after an exponent letter: "1e-3" is one
                // token, while "1-3" gives "1" and "-3". In a hex number 'e' is a digit, so
                // "0x1E-3" splits into "0x1E" and "-3".
                bool exponentSign =
                    (d == '-' || d == '+') && (text_[pos_ - 1] == 'e' || text_[pos_ - 1] == 'E') &&
                    !(text_[start] == '0' && pos_ - start >= 2 && (text_[start + 1] == 'x' || text_[start + 1] == 'X'));
                // Letters are taken greedily, which covers hex digits, the exponent and an 'f'
                // suffix. Malformed text such as "12abc" also becomes one Number token and is
                // rejected later by parseFloat or parseUnsigned.
                if (isIdentChar(d) || d == '.' || exponentSign)
                    ++pos_;
                else
                    break;
            }
            token.kind = TokenKind::Number;
        } else if (std::strchr("{}[]()=;,:", c) != nullptr) {
            ++pos_;
            token.kind = TokenKind::Punct;
        } else {
            error = at(line_, "unexpected character");
            return false;
        }
        token.text = text_.substr(start, pos_ - start);
        return true;
    }

    // The raw text after an opening '{' up to its matching '}', comments
    // respected. The lexer stands after the '}' afterwards.
    bool rawBlock(ParsedCode& code, std::string& error)
    {
        // Starts at 1 because the opening '{' has already been read as a token. For "{ a { b } }"
        // the depth goes 1, 2, 1, 0, and the last '}' ends the block.
        int depth = 1;
        size_t start = pos_;
        // Line of the first character after the '{'. If a newline follows the brace directly, the
        // stored text begins with that newline and firstLine is still the line of the brace.
        code.firstLine = line_;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            // Comments are stepped over so that braces inside them do not change the depth. They
            // still end up in the copied text, which keeps its line count equal to the source.
            if (c == '/' && peek(1) == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
                continue;
            }
            if (c == '/' && peek(1) == '*') {
                size_t end = text_.find("*/", pos_ + 2);
                // An unterminated comment hides any closing brace behind it, so it ends in the
                // same error as a missing '}'.
                if (end == std::string_view::npos)
                    break;
                countLines(pos_, end + 2);
                pos_ = end + 2;
                continue;
            }
            if (c == '\n')
                ++line_;
            else if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0) {
                // Copies without the closing brace, which is then passed so that the next token
                // comes from behind the block.
                code.text.assign(text_.substr(start, pos_ - start));
                ++pos_;
                return true;
            }
            ++pos_;
        }
        error = at(code.firstLine, "code block without its closing }");
        return false;
    }

    // Static and public because the Parser formats its own messages with it, which gives lexer and
    // parser errors the same "line N: " form.
    static std::string at(int line, std::string_view message)
    {
        std::string s = "line " + std::to_string(line) + ": ";
        s += message;
        return s;
    }

private:
    // Returns '\0' past the end, so two- and three-character tests need no bounds check of their
    // own.
    char peek(size_t ahead) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    void skipBlanks()
    {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n')
                ++line_;
            else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v')
                break;
            ++pos_;
        }
    }
    // Counts newlines in [from, to) without moving pos_; the caller sets pos_ afterwards.
    void countLines(size_t from, size_t to)
    {
        for (size_t i = from; i < to && i < text_.size(); ++i)
            if (text_[i] == '\n')
                ++line_;
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
};

// One row of a word table. The tables below are the vocabulary of the effect language: a new word
// for an existing state needs only a new row, since lookup takes its size from the array.
template <typename E> struct NamedValue {
    const char* name;
    E value;
};

constexpr NamedValue<EffectParamType> kParamTypes[] = {
    {"float", EffectParamType::Float},         {"int", EffectParamType::Int},
    {"float2", EffectParamType::Float2},       {"float3", EffectParamType::Float3},
    {"float4", EffectParamType::Float4},       {"float4x4", EffectParamType::Float4x4},
    {"texture2D", EffectParamType::Texture2D}, {"textureCube", EffectParamType::TextureCube},
};
constexpr NamedValue<CullMode> kCullModes[] = {{"none", CullMode::None}, {"cw", CullMode::CW}, {"ccw", CullMode::CCW}};
constexpr NamedValue<CompareFunc> kCompareFuncs[] = {
    {"never", CompareFunc::Never},
    {"less", CompareFunc::Less},
    {"equal", CompareFunc::Equal},
    {"lessEqual", CompareFunc::LessEqual},
    {"greater", CompareFunc::Greater},
    {"notEqual", CompareFunc::NotEqual},
    {"greaterEqual", CompareFunc::GreaterEqual},
    {"always", CompareFunc::Always},
};
constexpr NamedValue<BlendFactor> kBlendFactors[] = {
    {"zero", BlendFactor::Zero},
    {"one", BlendFactor::One},
    {"srcColor", BlendFactor::SrcColor},
    {"invSrcColor", BlendFactor::InvSrcColor},
    {"srcAlpha", BlendFactor::SrcAlpha},
    {"invSrcAlpha", BlendFactor::InvSrcAlpha},
    {"destAlpha", BlendFactor::DestAlpha},
    {"invDestAlpha", BlendFactor::InvDestAlpha},
    {"destColor", BlendFactor::DestColor},
    {"invDestColor", BlendFactor::InvDestColor},
    {"srcAlphaSat", BlendFactor::SrcAlphaSat},
};
constexpr NamedValue<BlendOp> kBlendOps[] = {
    {"add", BlendOp::Add}, {"subtract", BlendOp::Subtract}, {"revSubtract", BlendOp::RevSubtract},
    {"min", BlendOp::Min}, {"max", BlendOp::Max},
};
constexpr NamedValue<StencilOp> kStencilOps[] = {
    {"keep", StencilOp::Keep},       {"zero", StencilOp::Zero},       {"replace", StencilOp::Replace},
    {"incrSat", StencilOp::IncrSat}, {"decrSat", StencilOp::DecrSat}, {"invert", StencilOp::Invert},
    {"incr", StencilOp::Incr},       {"decr", StencilOp::Decr},
};
constexpr NamedValue<Filter> kFilters[] = {
    {"none", Filter::None},
    {"point", Filter::Point},
    {"linear", Filter::Linear},
    {"anisotropic", Filter::Anisotropic},
};
constexpr NamedValue<Address> kAddresses[] = {
    {"wrap", Address::Wrap},     {"mirror", Address::Mirror},         {"clamp", Address::Clamp},
    {"border", Address::Border}, {"mirrorOnce", Address::MirrorOnce},
};

// Exact, case-sensitive match. On a miss `out` is left untouched, so callers that pass an
// uninitialised variable may read it only after a true result.
template <typename E, size_t N> bool lookup(const NamedValue<E> (&table)[N], std::string_view name, E& out)
{
    for (const auto& entry : table) {
        if (name == entry.name) {
            out = entry.value;
            return true;
        }
    }
    return false;
}

// std::from_chars accepts neither a leading '+' nor an 'f' suffix, so both are cut off first:
// "+1.5f" is parsed as "1.5".
bool parseFloat(std::string_view text, float& out)
{
    if (!text.empty() && (text.back() == 'f' || text.back() == 'F'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be consumed, so "1.5x" fails although its start is a number. Values out
    // of float range fail through ec.
    return ec == std::errc() && ptr == text.data() + text.size();
}

// Takes decimal or 0x-prefixed hex, for example "0xFF" gives 255. A minus sign and values above 32
// bits are refused by from_chars. `out` may already be written when trailing characters make the
// result false.
bool parseUnsigned(std::string_view text, uint32_t& out)
{
    int base = 10;
    // from_chars does not know the 0x prefix even in base 16, so it is removed here. A bare "0x"
    // is too short for this branch and fails as decimal, because the parse stops at 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// Recursive descent with one token of lookahead. On success a parse method leaves token_ on the
// first token after its construct. The void methods report failure only through error_, so callers
// must test that before going on.
class Parser {
public:
    explicit Parser(std::string_view text) : lexer_(text) { }

    // Good for one call, since the effect is moved into the result. On failure the partly filled
    // effect is not handed out, only the message.
    ParseResult run()
    {
        ParseResult result;
        // Loads the first token; the parse methods expect token_ to be filled already.
        if (advance())
            parseTopLevel();
        if (!error_.empty()) {
            result.error = error_;
            return result;
        }
        if (checkReferences()) {
            result.ok = true;
            result.effect = std::move(effect_);
        } else {
            result.error = error_;
        }
        return result;
    }

private:
    bool advance()
    {
        if (!lexer_.next(token_, error_))
            return false;
        return true;
    }
    // Keeps the first error, because later ones are usually consequences of it. The result is
    // false in either case, so callers can write "return fail(...)".
    bool fail(int line, std::string_view message)
    {
        if (error_.empty())
            error_ = Lexer::at(line, message);
        return false;
    }
    bool failHere(std::string_view message) { return fail(token_.line, message); }
    // The kind is tested first because the text of an End token is empty and has no first
    // character.
    bool isPunct(char c) const { return token_.kind == TokenKind::Punct && token_.text[0] == c; }
    bool expectPunct(char c)
    {
        if (!isPunct(c))
            return failHere(std::string("expected '") + c + "'");
        return advance();
    }
    // Copies the name before advancing, since advance() overwrites token_. Any identifier is
    // accepted, so words such as "pass" are special only where the grammar looks for them.
    bool expectIdent(std::string& out, const char* what)
    {
        if (token_.kind != TokenKind::Ident)
            return failHere(std::string("expected ") + what);
        out.assign(token_.text);
        return advance();
    }
    bool expectNumber(float& out)
    {
        if (token_.kind != TokenKind::Number || !parseFloat(token_.text, out))
            return failHere("expected a number");
        return advance();
    }

    // Dispatches on the first word of an item. The block keywords are tested before the type
    // table, and the loop ends on the first error or at the end of the text.
    void parseTopLevel()
    {
        while (error_.empty() && token_.kind != TokenKind::End) {
            if (token_.kind == TokenKind::Directive) {
                // Kept as text without being interpreted, in the order met.
                effect_.topLevelDirectives.emplace_back(token_.text);
                advance();
                continue;
            }
            if (token_.kind != TokenKind::Ident) {
                failHere("expected a parameter, code block or technique");
                return;
            }
            // A view into the source, not into token_, so it stays valid while the called method
            // advances.
            std::string_view word = token_.text;
            EffectParamType type;
            if (word == "technique") {
                parseTechnique();
            } else if (word == "glsl") {
                parseSharedCode();
            } else if (word == "vertex" || word == "fragment") {
                parseStage(word == "vertex" ? StageKind::Vertex : StageKind::Fragment);
            } else if (lookup(kParamTypes, word, type)) {
                parseParameter(type);
            } else {
                failHere("unknown type or block '" + std::string(word) + "'");
            }
        }
    }

    void parseSharedCode()
    {
        if (!advance())
            return;
        // Tested with isPunct and not consumed with expectPunct: consuming would advance, and the
        // lexer would already have swallowed the first token of the GLSL text that rawBlock has to
        // copy.
        if (!isPunct('{')) {
            failHere("expected '{' after glsl");
            return;
        }
        ParsedCode code;
        // After rawBlock token_ still holds the '{', so advance() is needed to load the token
        // behind the block. Several glsl blocks are kept separately in source order.
        if (lexer_.rawBlock(code, error_) && advance())
            effect_.sharedCode.push_back(std::move(code));
    }

    void parseStage(StageKind kind)
    {
        ParsedStage stage;
        stage.kind = kind;
        // Remembered because token_ will have moved past the name when a duplicate is reported.
        int line = token_.line;
        if (!advance() || !expectIdent(stage.name, "a stage name"))
            return;
        if (!isPunct('{')) {
            failHere("expected '{' after the stage name");
            return;
        }
        // Vertex and fragment stages share one set of names, since a pass refers to a stage by
        // name alone and findStage returns the first match.
        for (const ParsedStage& s : effect_.stages) {
            if (s.name == stage.name) {
                fail(line, "stage '" + stage.name + "' defined twice");
                return;
            }
        }
        if (lexer_.rawBlock(stage.code, error_) && advance())
            effect_.stages.push_back(std::move(stage));
    }

    void parseParameter(EffectParamType type)
    {
        EffectParameterDesc param;
        param.type = type;
        int line = token_.line;
        if (!advance() || !expectIdent(param.name, "a parameter name"))
            return;
        // GLSL reserves names that begin with "gl_" and names that contain two underscores in a
        // row.
        if (param.name.rfind("gl_", 0) == 0 || param.name.find("__") != std::string::npos) {
            fail(line, "reserved parameter name '" + param.name + "'");
            return;
        }
        // insert reports whether the name was new, so the test and the registration are one step.
        // Texture and numeric parameters share the set.
        if (!paramNames_.insert(param.name).second) {
            fail(line, "parameter '" + param.name + "' declared twice");
            return;
        }
        // Textures take an optional sampler block and no array size or initial value; a '[' or '='
        // here is left for parseTopLevel, which rejects it. The semicolon is optional for them.
        if (effectParamIsTexture(type)) {
            if (isPunct('{') && !parseSamplerStates(param.sampler))
                return;
            if (isPunct(';') && !advance())
                return;
            effect_.parameters.push_back(std::move(param));
            return;
        }
        if (isPunct('[')) {
            if (!advance())
                return;
            uint32_t count = 0;
            // Zero is refused because an arrayCount of 0 is treated as "not an array" below. A
            // negative size lexes as a number but fails in parseUnsigned.
            if (token_.kind != TokenKind::Number || !parseUnsigned(token_.text, count) || count == 0 ||
                count > kMaxArrayElements) {
                failHere("array size must be 1 to " + std::to_string(kMaxArrayElements));
                return;
            }
            param.arrayCount = count;
            if (!advance() || !expectPunct(']'))
                return;
        }
        if (isPunct('=')) {
            if (!advance())
                return;
            // Room in floats: a type of 4 floats with an array size of 3 takes up to 12 values.
            // Fewer values are accepted and stored as given.
            uint32_t capacity = effectParamFloatCount(type) * (param.arrayCount ? param.arrayCount : 1);
            if (isPunct('{')) {
                if (!advance())
                    return;
                // At least one number is required, and a number must follow each comma, so "{}"
                // and "{1, 2,}" are errors.
                for (;;) {
                    float v = 0;
                    if (!expectNumber(v))
                        return;
                    param.initial.push_back(v);
                    if (!isPunct(','))
                        break;
                    if (!advance())
                        return;
                }
                if (!expectPunct('}'))
                    return;
            } else {
                float v = 0;
                if (!expectNumber(v))
                    return;
                param.initial.push_back(v);
            }
            if (param.initial.size() > capacity) {
                fail(line, "too many initial values for '" + param.name + "'");
                return;
            }
        }
        if (!expectPunct(';'))
            return;
        effect_.parameters.push_back(std::move(param));
    }

    // Entered with token_ on '{'. States are applied in source order, so a later one wins:
    // "address = wrap; addressU = clamp;" clamps U and wraps V and W.
    bool parseSamplerStates(SamplerState& s)
    {
        if (!advance())
            return false;
        while (!isPunct('}')) {
            std::string key;
            int line = token_.line;
            if (!expectIdent(key, "a sampler state") || !expectPunct('='))
                return false;
            if (key == "borderColor") {
                if (token_.kind != TokenKind::Number || !parseUnsigned(token_.text, s.borderColor))
                    return failHere("borderColor must be an ARGB number such as 0xFF000000");
                if (!advance())
                    return false;
            } else if (key == "maxAnisotropy") {
                uint32_t v = 0;
                if (token_.kind != TokenKind::Number || !parseUnsigned(token_.text, v) || v < 1 || v > 16)
                    return failHere("maxAnisotropy must be 1 to 16");
                // The range check above guarantees that the value fits into 8 bits.
                s.maxAnisotropy = static_cast<uint8_t>(v);
                if (!advance())
                    return false;
            } else {
                std::string value;
                if (!expectIdent(value, "a sampler state value"))
                    return false;
                Filter f;
                Address a;
                // f and a are read only after a successful lookup, which the order of the &&
                // operands ensures. A known key with an unsuitable value matches no other branch
                // and so reaches the error at the end.
                if (key == "filter" && lookup(kFilters, value, f) && f != Filter::None) {
                    // Sets the minification and magnification filters only; the mip filter has its
                    // own key, which allows "none" but not "anisotropic".
                    s.minFilter = s.magFilter = f;
                } else if (key == "minFilter" && lookup(kFilters, value, f) && f != Filter::None) {
                    s.minFilter = f;
                } else if (key == "magFilter" && lookup(kFilters, value, f) && f != Filter::None) {
                    s.magFilter = f;
                } else if (key == "mipFilter" && lookup(kFilters, value, f) && f != Filter::Anisotropic) {
                    s.mipFilter = f;
                } else if (key == "address" && lookup(kAddresses, value, a)) {
                    s.addressU = s.addressV = s.addressW = a;
                } else if (key == "addressU" && lookup(kAddresses, value, a)) {
                    s.addressU = a;
                } else if (key == "addressV" && lookup(kAddresses, value, a)) {
                    s.addressV = a;
                } else if (key == "addressW" && lookup(kAddresses, value, a)) {
                    s.addressW = a;
                } else {
                    // Uses the line of the key, because token_ already stands behind the value.
                    return fail(line, "bad sampler state '" + key + " = " + value + "'");
                }
            }
            if (!expectPunct(';'))
                return false;
        }
        return advance();
    }

    void parseTechnique()
    {
        ParsedTechnique technique;
        int line = token_.line;
        if (!advance() || !expectIdent(technique.name, "a technique name") || !expectPunct('{'))
            return;
        for (const ParsedTechnique& t : effect_.techniques) {
            if (t.name == technique.name) {
                fail(line, "technique '" + technique.name + "' defined twice");
                return;
            }
        }
        // At the end of the text token_ is not an identifier, so a missing '}' ends in the
        // "expected 'pass'" error and not in an endless loop.
        while (error_.empty() && !isPunct('}')) {
            if (token_.kind != TokenKind::Ident || token_.text != "pass") {
                failHere("expected 'pass'");
                return;
            }
            ParsedPass pass;
            pass.line = token_.line;
            if (!advance())
                return;
            // The name of a pass is optional: "pass {" leaves it empty.
            if (token_.kind == TokenKind::Ident) {
                pass.name.assign(token_.text);
                if (!advance())
                    return;
            }
            // parsePassStates also consumes the closing brace of the pass, so token_ is then on
            // the next "pass" or on the brace of the technique.
            if (!expectPunct('{') || !parsePassStates(pass))
                return;
            technique.passes.push_back(std::move(pass));
        }
        if (!error_.empty())
            return;
        if (technique.passes.empty()) {
            fail(line, "technique '" + technique.name + "' has no pass");
            return;
        }
        if (advance())
            effect_.techniques.push_back(std::move(technique));
    }

    // Compares the text and not the token kind, because "true" is an identifier while "1" is a
    // number.
    bool readBool(bool& out)
    {
        if (token_.text == "true" || token_.text == "1")
            out = true;
        else if (token_.text == "false" || token_.text == "0")
            out = false;
        else
            return failHere("expected true or false");
        return advance();
    }
    // The value goes through a local, so `out` changes only once the range check has passed.
    bool readNumber(uint32_t& out, uint32_t max)
    {
        uint32_t v = 0;
        if (token_.kind != TokenKind::Number || !parseUnsigned(token_.text, v) || v > max)
            return failHere("expected a number from 0 to " + std::to_string(max));
        out = v;
        return advance();
    }
    template <typename E, size_t N> bool readEnum(const NamedValue<E> (&table)[N], E& out)
    {
        if (token_.kind != TokenKind::Ident || !lookup(table, token_.text, out))
            return failHere("bad value '" + std::string(token_.text) + "'");
        return advance();
    }
    // Letters may come in any order but not twice: "rgb" and "bgr" give the same mask, "rr" is an
    // error. "none" is tested first, since its letters would fail as channels.
    bool readColorMask(uint8_t& out)
    {
        if (token_.kind != TokenKind::Ident)
            return failHere("expected a colour mask such as rgba");
        if (token_.text == "none") {
            out = 0;
            return advance();
        }
        uint8_t mask = 0;
        for (char c : token_.text) {
            uint8_t bit = c == 'r'   ? kWriteRed
                          : c == 'g' ? kWriteGreen
                          : c == 'b' ? kWriteBlue
                          : c == 'a' ? kWriteAlpha
                                     : 0;
            // A zero bit marks a letter that is no channel; a bit already in the mask marks a
            // repeated one.
            if (bit == 0 || (mask & bit))
                return failHere("bad colour mask '" + std::string(token_.text) + "'");
            mask |= bit;
        }
        out = mask;
        return advance();
    }

    // Entered behind the '{' of the pass. Keys that do not occur leave the RenderState defaults in
    // place, and a repeated key overwrites the earlier value. The stencil keys without "back"
    // write only stencilFront; nothing is copied to stencilBack.
    bool parsePassStates(ParsedPass& pass)
    {
        RenderState& s = pass.state;
        while (!isPunct('}')) {
            std::string key;
            if (!expectIdent(key, "a pass state") || !expectPunct('='))
                return false;
            bool ok = true;
            // Only the name is stored here; checkReferences later tests that the stage exists and
            // is of the right kind.
            if (key == "vertex")
                ok = expectIdent(pass.vertexStage, "a vertex stage name");
            else if (key == "fragment")
                ok = expectIdent(pass.fragmentStage, "a fragment stage name");
            else if (key == "cull")
                ok = readEnum(kCullModes, s.cull);
            else if (key == "depthTest")
                ok = readBool(s.depthTest);
            else if (key == "depthWrite")
                ok = readBool(s.depthWrite);
            else if (key == "depthFunc")
                ok = readEnum(kCompareFuncs, s.depthFunc);
            else if (key == "blend")
                ok = readBool(s.blend);
            else if (key == "blendSrc")
                ok = readEnum(kBlendFactors, s.srcBlend);
            else if (key == "blendDst")
                ok = readEnum(kBlendFactors, s.destBlend);
            else if (key == "blendOp")
                ok = readEnum(kBlendOps, s.blendOp);
            else if (key == "colorWrite")
                ok = readColorMask(s.colorWriteMask);
            else if (key == "stencil")
                ok = readBool(s.stencil);
            else if (key == "stencilRef")
                ok = readNumber(s.stencilRef, 255);
            else if (key == "stencilReadMask")
                ok = readNumber(s.stencilReadMask, 0xFFFFFFFFu);
            else if (key == "stencilWriteMask")
                ok = readNumber(s.stencilWriteMask, 0xFFFFFFFFu);
            else if (key == "stencilFunc")
                ok = readEnum(kCompareFuncs, s.stencilFront.func);
            else if (key == "stencilFail")
                ok = readEnum(kStencilOps, s.stencilFront.fail);
            else if (key == "stencilZFail")
                ok = readEnum(kStencilOps, s.stencilFront.depthFail);
            else if (key == "stencilPass")
                ok = readEnum(kStencilOps, s.stencilFront.pass);
            else if (key == "twoSidedStencil")
                ok = readBool(s.twoSidedStencil);
            else if (key == "backStencilFunc")
                ok = readEnum(kCompareFuncs, s.stencilBack.func);
            else if (key == "backStencilFail")
                ok = readEnum(kStencilOps, s.stencilBack.fail);
            else if (key == "backStencilZFail")
                ok = readEnum(kStencilOps, s.stencilBack.depthFail);
            else if (key == "backStencilPass")
                ok = readEnum(kStencilOps, s.stencilBack.pass);
            else
                return failHere("unknown pass state '" + key + "'");
            // Each state needs its semicolon, including the last one before the brace.
            if (!ok || !expectPunct(';'))
                return false;
        }
        return advance();
    }

    // Must run after the whole text is parsed, since stages may follow the techniques that use
    // them. Stages that no pass names are not an error.
    bool checkReferences()
    {
        uint32_t textures = 0;
        for (const EffectParameterDesc& p : effect_.parameters)
            if (effectParamIsTexture(p.type))
                ++textures;
        if (textures > kMaxEffectTextures)
            return fail(1, "more than 16 textures");
        for (const ParsedTechnique& t : effect_.techniques) {
            for (const ParsedPass& p : t.passes) {
                const ParsedStage* v = findStage(p.vertexStage);
                const ParsedStage* f = findStage(p.fragmentStage);
                // Tested before the lookup results so that a pass without a stage gets its own
                // message; findStage finds nothing for an empty name, which would otherwise read
                // as an unknown stage.
                if (p.vertexStage.empty() || p.fragmentStage.empty())
                    return fail(p.line, "pass of '" + t.name + "' needs a vertex and a fragment stage");
                if (!v || v->kind != StageKind::Vertex)
                    return fail(p.line, "'" + p.vertexStage + "' is not a vertex stage");
                if (!f || f->kind != StageKind::Fragment)
                    return fail(p.line, "'" + p.fragmentStage + "' is not a fragment stage");
            }
        }
        return true;
    }

    // The pointer goes into effect_.stages and is valid only until that vector changes, which
    // holds during checkReferences.
    const ParsedStage* findStage(const std::string& name) const
    {
        for (const ParsedStage& s : effect_.stages)
            if (s.name == name)
                return &s;
        return nullptr;
    }

    Lexer lexer_;
    // The current, not yet consumed token; the lexer already stands right behind it.
    Token token_;
    // Empty means no failure so far. The lexer writes to it directly through a reference, the
    // parser through fail().
    std::string error_;
    ParsedEffect effect_;
    std::set<std::string, std::less<>> paramNames_;
};

} // namespace

// A fresh Parser for each call, so nothing carries over between effects. The caller's text must
// stay alive during the call, because tokens are views into it.
ParseResult parseEffect(std::string_view preprocessedText)
{
    Parser parser(preprocessedText);
    return parser.run();
}

} // namespace gpu
