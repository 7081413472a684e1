// The effect compiler without a device: preprocessing, parsing, checks,
// generated GLSL and the blob round trip.

#include "platform/gpu/effect/EffectBlob.h"
#include "platform/gpu/effect/EffectCompiler.h"
#include "platform/gpu/effect/EffectPreprocessor.h"

#include <gtest/gtest.h>

#include <string>

using namespace gpu;

namespace {

// Runs effect source through the compiler and checks the result. compileEffect turns source and
// macros into a blob, and readEffectBlob turns the blob into an EffectDesc whose parameters,
// passes and GLSL the tests inspect. The preprocessor tests call preprocessEffect directly and
// look at its text. Several tests share the source below, and its order matters: the expected byte
// offsets, texture units and #line number follow from where things are declared.
const char* const kSmallEffect = R"FX(
float4x4 viewProjection;
float delta = 0.5;
float3 color = { 1, 0.5, 0.25 };
float w[3];
float4 bones[216];
int rows = 2;
texture2D diffuseTexture { filter = point; address = clamp; }
textureCube cubeTexture;

glsl {
    vec4 tint(vec4 c) { return c * delta; }
}

vertex vsQuad {
    in vec3 inPos : POSITION;
    in vec2 inUV : TEXCOORD0;
    out vec2 vUV;
    void main() { vUV = inUV; gl_Position = viewProjection * vec4(inPos, 1.0); }
}

fragment psCopy {
    in vec2 vUV;
    out vec4 outColor : COLOR0;
    void main() {
#ifdef USE_RED
        outColor = vec4(1, 0, 0, 1);
#else
        outColor = tint(texture(diffuseTexture, vUV));
#endif
    }
}

technique copyTechnique {
    pass p0 { vertex = vsQuad; fragment = psCopy; depthTest = false; cull = none; }
    pass {
        vertex = vsQuad; fragment = psCopy;
        blend = true; blendSrc = srcAlpha; blendDst = invSrcAlpha; colorWrite = rgb;
        stencil = true; stencilRef = 128; stencilFunc = notEqual; stencilPass = replace;
        twoSidedStencil = true; backStencilZFail = incr;
    }
}
#if defined(USE_EXTRA) && EXTRA_LEVEL >= 2
technique extraTechnique { pass { vertex = vsQuad; fragment = psCopy; } }
#endif
)FX";

// Compiles source that must be valid and returns the desc read back from the blob, so a field lost
// on the way shows up in the caller's checks. The checks are EXPECT because gtest's ASSERT can not
// be used in a function that returns a value; after a failure the caller still gets a desc and
// goes on.
EffectDesc compileOk(const std::string& source, const std::vector<EffectMacro>& macros = {})
{
    EffectCompileOutput out = compileEffect(source, macros, "test.fx");
    EXPECT_EQ(out.result, EffectResult::Ok) << out.errors;
    EffectDesc desc;
    std::string error;
    EXPECT_TRUE(readEffectBlob(out.blob.data(), out.blob.size(), desc, &error)) << error;
    return desc;
}

// The pointer leads into d.parameters, so it holds only while d lives and that list is unchanged.
// Null means no parameter has the name.
const EffectParameterDesc* findParam(const EffectDesc& d, const std::string& name)
{
    for (const auto& p : d.parameters)
        if (p.name == name)
            return &p;
    return nullptr;
}

} // namespace

TEST(EffectCompiler, ParametersGetPlacesAndTextureUnits)
{
    EffectDesc d = compileOk(kSmallEffect);
    struct Expect {
        const char* name;
        uint32_t offset;
        int32_t unit;
    };
    // Values are packed in declared order without padding: the matrix takes 64 bytes, delta 4 and
    // color 12, so w starts at 80 and bones at 80 + 3 * 4 = 92. The bones take 216 * 16 = 3456
    // bytes, which puts rows at 3548. Textures keep offset 0 and count units from 0; values have
    // unit -1.
    const Expect expected[] = {
        {"viewProjection", 0, -1}, {"delta", 64, -1},  {"color", 68, -1},        {"w", 80, -1},
        {"bones", 92, -1},         {"rows", 3548, -1}, {"diffuseTexture", 0, 0}, {"cubeTexture", 0, 1},
    };
    for (const Expect& e : expected) {
        const EffectParameterDesc* p = findParam(d, e.name);
        ASSERT_NE(p, nullptr) << e.name;
        EXPECT_EQ(p->offset, e.offset) << e.name;
        EXPECT_EQ(p->textureUnit, e.unit) << e.name;
    }
    EXPECT_EQ(d.valueBytes, 3552u);
    EXPECT_EQ(findParam(d, "color")->initial, (std::vector<float>{1, 0.5f, 0.25f}));
    EXPECT_EQ(findParam(d, "diffuseTexture")->sampler.minFilter, Filter::Point);
    EXPECT_EQ(findParam(d, "diffuseTexture")->sampler.addressV, Address::Clamp);
}

TEST(EffectCompiler, PassStatesDefaultsAndWrittenValues)
{
    EffectDesc d = compileOk(kSmallEffect);
    ASSERT_EQ(d.techniques.size(), 1u);
    const TechniqueDesc& t = d.techniques[0];
    ASSERT_EQ(t.passes.size(), 2u);
    // Start from the defaults and change only what pass p0 writes. Comparing the whole struct also
    // catches a state set without being asked for.
    RenderState first;
    first.depthTest = false;
    first.cull = CullMode::None;
    EXPECT_EQ(t.passes[0].state, first);
    const RenderState& s = t.passes[1].state;
    // The second pass does not inherit the first one's states.
    EXPECT_TRUE(s.depthTest);
    EXPECT_EQ(s.cull, CullMode::CW);
    EXPECT_TRUE(s.blend);
    EXPECT_EQ(s.srcBlend, BlendFactor::SrcAlpha);
    EXPECT_EQ(s.destBlend, BlendFactor::InvSrcAlpha);
    EXPECT_EQ(s.colorWriteMask, kWriteRed | kWriteGreen | kWriteBlue);
    EXPECT_TRUE(s.stencil);
    EXPECT_EQ(s.stencilRef, 128u);
    EXPECT_EQ(s.stencilReadMask, 0xFFFFFFFFu);
    EXPECT_EQ(s.stencilFront.func, CompareFunc::NotEqual);
    EXPECT_EQ(s.stencilFront.pass, StencilOp::Replace);
    EXPECT_TRUE(s.twoSidedStencil);
    EXPECT_EQ(s.stencilBack.depthFail, StencilOp::Incr);
    // The back face does not take over the front's settings: stencilFunc = notEqual changes
    // stencilFront alone.
    EXPECT_EQ(s.stencilBack.func, CompareFunc::Always);
    // Both passes share the two stages, stored once.
    EXPECT_EQ(d.stages.size(), 2u);
    EXPECT_EQ(t.passes[1].vertexStage, t.passes[0].vertexStage);
}

TEST(EffectCompiler, GeneratedGlslHasMacrosLocationsAndLines)
{
    EffectDesc d = compileOk(kSmallEffect, {{"USE_RED", "1"}, {"NUM_TEX_COORD", "2"}});
    const StageDesc& vs = d.stages[d.techniques[0].passes[0].vertexStage];
    const StageDesc& fs = d.stages[d.techniques[0].passes[0].fragmentStage];
    // rfind with position 0 looks only at the start of the text. GLSL wants #version ahead of
    // other code; the macros follow in the order given, even NUM_TEX_COORD, which the source does
    // not use.
    EXPECT_EQ(vs.glsl.rfind("#version 450 core\n#define USE_RED 1\n#define NUM_TEX_COORD 2\n", 0), 0u);
    // The semantic is gone from the declaration, as GLSL has no such syntax; it comes back in
    // vs.inputs as usage and index.
    EXPECT_NE(vs.glsl.find("    in vec3 inPos;"), std::string::npos) << vs.glsl;
    EXPECT_NE(vs.glsl.find("    in vec2 inUV;"), std::string::npos);
    // vsQuad uses neither bones nor cubeTexture, yet its stage declares both. The binding is the
    // parameter's texture unit, 1 for the second texture.
    EXPECT_NE(vs.glsl.find("uniform vec4 bones[216];"), std::string::npos);
    EXPECT_NE(vs.glsl.find("layout(binding = 1) uniform samplerCube cubeTexture;"), std::string::npos);
    EXPECT_NE(fs.glsl.find("layout(location = 0) out vec4 outColor;"), std::string::npos) << fs.glsl;
    // The macro picked the branch; the other one is gone.
    EXPECT_NE(fs.glsl.find("outColor = vec4(1, 0, 0, 1);"), std::string::npos);
    // Search for the call, not the name: the helper in the glsl block is spelled tint(vec4 and may
    // stay in the text.
    EXPECT_EQ(fs.glsl.find("tint(texture"), std::string::npos);
    EXPECT_NE(fs.glsl.find("#line 22\n"), std::string::npos) << fs.glsl;
    EXPECT_EQ(vs.inputs, (std::vector<VertexInputDesc>{{"inPos", usage::kPosition, 0}, {"inUV", usage::kTexCoord, 0}}));
}

TEST(EffectCompiler, ByteOrderMarkAndWindowsLineEnds)
{
    // These three bytes are the UTF-8 byte order mark; the loop then puts a carriage return before
    // each line feed. The last check reads the second pass, near the end of the source, so a
    // parser stopped early by a stray byte would show.
    std::string source = "\xEF\xBB\xBF" + std::string(kSmallEffect);
    std::string crlf;
    for (char c : source) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    EffectDesc d = compileOk(crlf);
    EXPECT_EQ(d.techniques.size(), 1u);
    EXPECT_EQ(d.techniques[0].passes[1].state.stencilRef, 128u);
}

TEST(EffectCompiler, MacrosSteerTheStructure)
{
    // extraTechnique needs USE_EXTRA defined and EXTRA_LEVEL at least 2, so level 1 still leaves
    // one technique.
    EXPECT_EQ(compileOk(kSmallEffect).techniques.size(), 1u);
    EXPECT_EQ(compileOk(kSmallEffect, {{"USE_EXTRA", "1"}, {"EXTRA_LEVEL", "1"}}).techniques.size(), 1u);
    EXPECT_EQ(compileOk(kSmallEffect, {{"USE_EXTRA", "1"}, {"EXTRA_LEVEL", "2"}}).techniques.size(), 2u);
}

TEST(EffectCompiler, ErrorsNameTheLine)
{
    struct Case {
        const char* name;
        std::string source;
        const char* expect; // substring of the message
    };
    const std::string stages = "vertex v { in vec3 p : POSITION; void main(){} }\n"
                               "fragment f { out vec4 c : COLOR0; void main(){} }\n";
    const Case cases[] = {
        {"unknown state", stages + "technique t { pass { vertex = v; fragment = f; cul = none; } }",
         "test.fx(3): error: unknown pass state 'cul'"},
        {"bad state value", stages + "technique t { pass { vertex = v; fragment = f; cull = sideways; } }",
         "bad value 'sideways'"},
        {"missing stage", stages + "technique t { pass { vertex = v; fragment = g; } }", "'g' is not a fragment stage"},
        {"wrong stage kind", stages + "technique t { pass { vertex = f; fragment = f; } }",
         "'f' is not a vertex stage"},
        {"no pass", stages + "technique t { }", "has no pass"},
        {"twice",
         stages +
             "technique t { pass { vertex = v; fragment = f; } }\ntechnique t { pass { vertex = v; fragment = f; } }",
         "defined twice"},
        {"duplicate parameter", "float a;\nfloat a;\n", "test.fx(2): error: parameter 'a' declared twice"},
        {"input without semantic",
         "vertex v { in vec3 p; void main(){} }\nfragment f { void main(){} }\ntechnique t { pass { vertex = v; "
         "fragment = f; } }",
         "needs a semantic"},
        {"unknown semantic",
         "vertex v { in vec3 p : SPOT; void main(){} }\nfragment f { void main(){} }\ntechnique t { pass { vertex = v; "
         "fragment = f; } }",
         "unknown semantic"},
        {"semantic twice",
         "vertex v { in vec3 p : POSITION; in vec3 q : POSITION0; void main(){} }\nfragment f { void main(){} "
         "}\ntechnique t { pass { vertex = v; fragment = f; } }",
         "used twice"},
        {"render target 4",
         "vertex v { void main(){} }\nfragment f { out vec4 c : COLOR4; void main(){} }\ntechnique t { pass { vertex = "
         "v; fragment = f; } }",
         "COLOR0 to COLOR3"},
        {"too many initial values", "float2 a = { 1, 2, 3 };", "too many initial values"},
        {"unclosed block", "vertex v { void main() {", "closing }"},
        {"missing endif", "#ifdef A\nfloat a;\n", "missing #endif"},
        {"error directive", "#ifndef NEEDED\n#error NEEDED is required\n#endif\n",
         "test.fx(2): error: #error NEEDED is required"},
        {"include", "#include \"x.fx\"\n", "not supported"},
        {"division by zero", "#if 1 / 0\n#endif\n", "division by zero"},
        {"values too large", "float4x4 m[4000];\nfloat4x4 n[4000];", "more than 65536 bytes"},
        {"reserved name", "float gl_thing;", "reserved"},
    };
    for (const Case& c : cases) {
        EffectCompileOutput out = compileEffect(c.source, {}, "test.fx");
        EXPECT_EQ(out.result, EffectResult::InvalidData) << c.name;
        EXPECT_NE(out.errors.find(c.expect), std::string::npos) << c.name << ": " << out.errors;
        EXPECT_TRUE(out.blob.empty()) << c.name;
    }
    // Empty source counts as a wrong call, not as wrong data, so it gets a different result.
    EXPECT_EQ(compileEffect("", {}, "test.fx").result, EffectResult::InvalidCall);
    // Macros are written into the GLSL as #define lines: a space would push part of the name into
    // the value, and a line feed in a value would start a second directive.
    EXPECT_EQ(compileEffect("float a;", {{"BAD NAME", "1"}}, "test.fx").result, EffectResult::InvalidData);
    EXPECT_EQ(compileEffect("float a;", {{"A", "1\n#define B"}}, "test.fx").result, EffectResult::InvalidData);
}

TEST(EffectCompiler, ResultNames)
{
    EXPECT_STREQ(effectResultName(0x8876086C), "D3DERR_INVALIDCALL");
    EXPECT_STREQ(effectResultName(0x88760B59), "D3DXERR_INVALIDDATA");
    EXPECT_STREQ(effectResultName(0x8007000E), "E_OUTOFMEMORY");
    // An unknown code gets a fixed text, never null, so the name can go straight into a message.
    EXPECT_STREQ(effectResultName(0x12345678), "Unknown error");
}

TEST(EffectPreprocessor, ConditionalsAndExpressions)
{
    struct Case {
        const char* name;
        const char* expr;
        bool taken;
    };
    // Macros are followed until a number is left: M gives N, which gives 3, so M > 2 holds. 1 + 2
    // * 3 == 7 needs * to bind before +; worked from left to right the sum would be 9.
    const Case cases[] = {
        {"number", "1", true},
        {"zero", "0", false},
        {"defined", "defined(A)", true},
        {"defined bare", "defined B", false},
        {"macro value", "N == 3", true},
        {"nested macro", "M > 2", true},
        {"unknown is zero", "UNKNOWN", false},
        {"precedence", "1 + 2 * 3 == 7", true},
        {"shift and compare", "(1 << 4) >= 16 && !(2 > 3)", true},
        {"logic or", "0 || defined(A)", true},
        {"hex and bits", "(0xF0 & 0x30) == 0x30 ^ 0", true},
        {"unary minus", "-N < 0", true},
        {"modulo", "7 % 4 == 3", true},
    };
    // A has an empty value, as defined(A) asks only whether the name exists. B is left out so that
    // defined B is false.
    std::vector<EffectMacro> macros = {{"A", ""}, {"N", "3"}, {"M", "N"}};
    for (const Case& c : cases) {
        std::string source = std::string("#if ") + c.expr + "\nyes\n#else\nno\n#endif\n";
        PreprocessResult r = preprocessEffect(source, macros);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(r.text.find("yes") != std::string::npos, c.taken) << c.name;
        EXPECT_EQ(r.text.find("no") != std::string::npos, !c.taken) << c.name;
    }
}

TEST(EffectPreprocessor, KeepsLinesDefinesAndSkipsComments)
{
    const char* source = "a\n#ifdef X\nb\n#elif 1\nc\n#define D 2\n#else\nd\n#endif\n/*\n#error in comment\n*/\ne";
    PreprocessResult r = preprocessEffect(source, {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.text, "a\n\n\n\nc\n#define D 2\n\n\n\n/*\n#error in comment\n*/\ne");
    // A define made in the file is seen by later conditionals.
    r = preprocessEffect("#define LEVEL 3\n#if LEVEL == 3\nok\n#endif\n", {});
    ASSERT_TRUE(r.ok);
    EXPECT_NE(r.text.find("ok"), std::string::npos);
    // #undef also removes a macro that the caller passed in.
    r = preprocessEffect("#undef X\n#ifdef X\nbad\n#endif\n", {{"X", "1"}});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text.find("bad"), std::string::npos);
    // Nested skipped blocks do not evaluate their (broken) expressions.
    r = preprocessEffect("#if 0\n#if 1/0\n#endif\n#endif\n", {});
    EXPECT_TRUE(r.ok) << r.error;
    // An #else needs an open #if, and an #if takes at most one #else. Macros with parameters are
    // refused.
    EXPECT_FALSE(preprocessEffect("#else\n", {}).ok);
    EXPECT_FALSE(preprocessEffect("#if 1\n#else\n#else\n#endif\n", {}).ok);
    EXPECT_FALSE(preprocessEffect("#define F(x) x\n", {}).ok);
    EXPECT_FALSE(preprocessEffect("#define A A\n#if A\n#endif\n", {}).ok); // endless self-reference
    // Each macro naming the next twice would take 2^30 evaluations.
    std::string chain;
    for (int i = 0; i < 30; ++i)
        chain +=
            "#define M" + std::to_string(i) + " (M" + std::to_string(i + 1) + " + M" + std::to_string(i + 1) + ")\n";
    // No macro here refers back to itself, so a check for self-reference alone would not stop it;
    // the amount of work has to be limited too.
    PreprocessResult blowUp = preprocessEffect(chain + "#if M0\n#endif\n", {});
    EXPECT_FALSE(blowUp.ok);
    EXPECT_NE(blowUp.error.find("too complex"), std::string::npos) << blowUp.error;
    // Very long operator chains fail cleanly instead of exhausting the stack.
    EXPECT_FALSE(preprocessEffect("#if " + std::string(100000, '!') + "1\n#endif\n", {}).ok);
    EXPECT_FALSE(preprocessEffect("#if " + std::string(100000, '(') + "1\n#endif\n", {}).ok);
    // The nesting limit must leave room for ordinary depth: 50 pairs of parentheses still pass.
    EXPECT_TRUE(preprocessEffect("#if " + std::string(50, '(') + "1" + std::string(50, ')') + "\n#endif\n", {}).ok);
}

TEST(EffectBlob, RoundTripAndDamage)
{
    EffectCompileOutput out = compileEffect(kSmallEffect, {{"USE_RED", "1"}}, "test.fx");
    ASSERT_EQ(out.result, EffectResult::Ok);
    EffectDesc d;
    ASSERT_TRUE(readEffectBlob(out.blob.data(), out.blob.size(), d));
    // Writing the desc again must give the same bytes, so a field dropped or changed by the reader
    // shows as a difference.
    EXPECT_EQ(writeEffectBlob(d), out.blob);
    uint32_t hash = 0;
    ASSERT_TRUE(effectBlobSourceHash(out.blob.data(), out.blob.size(), hash));
    EXPECT_EQ(hash, d.sourceHash);

    // Every truncation is refused, never read past.
    for (size_t n = 0; n < out.blob.size(); n += 7) {
        EffectDesc partial;
        EXPECT_FALSE(readEffectBlob(out.blob.data(), n, partial)) << n;
    }
    std::vector<uint8_t> wrongVersion = out.blob;
    // Byte 4 belongs to the version field. Both the full read and the hash read must refuse a
    // version they do not know.
    wrongVersion[4] = 99;
    std::string error;
    EXPECT_FALSE(readEffectBlob(wrongVersion.data(), wrongVersion.size(), d, &error));
    EXPECT_NE(error.find("version"), std::string::npos);
    EXPECT_FALSE(effectBlobSourceHash(wrongVersion.data(), wrongVersion.size(), hash));
    std::vector<uint8_t> hugeCount = out.blob;
    hugeCount[20] = 0xFF; // parameter count
    // Taken low byte first, the count now reads as more than two billion, far beyond what the
    // blob's bytes could hold, so the read must fail.
    hugeCount[23] = 0x7F;
    EXPECT_FALSE(readEffectBlob(hugeCount.data(), hugeCount.size(), d));
}
