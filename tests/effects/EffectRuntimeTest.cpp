// The effect runtime on the null device: parameter storage and conversion,
// the pass cycle, which values reach which program, texture binds and the
// default state at End.

#include "platform/gpu/NullDevice.h"
#include "platform/gpu/effect/Effect.h"
#include "platform/gpu/effect/EffectCompiler.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace gpu;

namespace {

// The tests lean on details of this text. The parameters are numbered in the order of declaration,
// with viewProjection as 0 and diffuseTexture as 5. Technique one uses two stage pairs, vs with fs
// and vs2 with fs, and technique two uses the first pair again, which is how the tests see
// programs being shared. No stage samples mixTexture, yet it still gets a texture unit.
const char* const kEffect = R"FX(
float4x4 viewProjection;
float delta = 0.5;
int rows = 3;
float3 lights[2];
float4 bones[216];
texture2D diffuseTexture { filter = point; }
texture2D mixTexture;
vertex vs { in vec3 p : POSITION; in vec2 uv : TEXCOORD0; void main() { gl_Position = viewProjection * vec4(p, delta); } }
vertex vs2 { in vec3 p : POSITION; void main() { gl_Position = vec4(p, 1); } }
fragment fs { out vec4 c : COLOR0; void main() { c = texture(diffuseTexture, vec2(0)); } }
technique one { pass { vertex = vs; fragment = fs; } pass { vertex = vs2; fragment = fs; blend = true; } }
technique two { pass { vertex = vs; fragment = fs; cull = none; } }
)FX";

// The device is declared before the effect, so the effect is destroyed first. That order is needed
// because create gets a bare pointer here and the effect releases its programs on the device.
struct Fixture {
    NullDevice device{64, 64};
    std::unique_ptr<Effect> effect;
    Fixture()
    {
        EffectCompileOutput out = compileEffect(kEffect, {}, "runtime.fx");
        EXPECT_EQ(out.result, EffectResult::Ok) << out.errors;
        effect = Effect::create(&device, out.blob.data(), out.blob.size());
    }
    // Reads the first four bytes the null device holds for this uniform in this program. Fewer
    // than four bytes gives -1, a value no test sets, so a missing upload can't look like a real
    // one.
    float uniformFloat(uint32_t program, const char* name)
    {
        std::vector<uint8_t> bytes = device.uniformValue(ProgramHandle{program}, name);
        float v = -1;
        if (bytes.size() >= 4)
            std::memcpy(&v, bytes.data(), 4);
        return v;
    }
    // Counts the uploads of one name over all programs, so a test can tell a value sent again from
    // one left alone.
    size_t uniformSets(const char* name)
    {
        size_t n = 0;
        for (const NullCall& c : device.callsOf(NullOp::SetUniform))
            n += c.name == name;
        return n;
    }
};

} // namespace

// Covers the storage only: no technique is begun, and each value is read back through getFloats
// whatever its declared type.
TEST(EffectRuntime, ParametersStoreConvertAndClamp)
{
    Fixture f;
    ASSERT_TRUE(f.effect);
    Effect& e = *f.effect;
    // First, while the name cache is empty: an empty name finds nothing.
    EXPECT_EQ(e.findParameter(std::string_view()), -1);
    EXPECT_EQ(e.getFloats(e.findParameter("delta")), (std::vector<float>{0.5f}));
    EXPECT_EQ(e.getFloats(e.findParameter("rows")), (std::vector<float>{3}));
    e.setFloat(e.findParameter("rows"), 7.9f); // an int parameter set from a float truncates
    EXPECT_EQ(e.getFloats(e.findParameter("rows")), (std::vector<float>{7}));
    e.setInt(e.findParameter("delta"), 2);
    EXPECT_EQ(e.getFloats(e.findParameter("delta")), (std::vector<float>{2}));
    const float lights[] = {1, 2, 3, 4, 5, 6, 99};
    // Two float3 make six floats, so the 99 has no place to go.
    e.setFloatArray(e.findParameter("lights"), lights, 7); // the extra float is dropped
    EXPECT_EQ(e.getFloats(e.findParameter("lights")), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    std::vector<float> palette(864);
    // Each float holds its own index, so a shifted or swapped register would show in the
    // comparison. 216 float4 make 864 floats.
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = float(i);
    e.setFloatArray(e.findParameter("bones"), palette.data(), 864);
    EXPECT_EQ(e.getFloats(e.findParameter("bones")), palette);
    // Missing names, wrong kinds and null data change nothing.
    e.setFloat(-1, 1);
    // delta holds one float, so a matrix doesn't fit it. palette starts with 0, so a wrongly
    // accepted write would show as 0 in place of 2.
    e.setMatrix(e.findParameter("delta"), palette.data());
    EXPECT_EQ(e.getFloats(e.findParameter("delta")), (std::vector<float>{2}));
    e.setTexture(e.findParameter("delta"), TextureHandle{5});
    e.setFloatArray(e.findParameter("delta"), nullptr, 1);
    EXPECT_EQ(e.findParameter("nothing"), -1);
    ASSERT_EQ(e.parameterCount(), 7u);
    EXPECT_EQ(e.parameterName(5), "diffuseTexture");
}

TEST(EffectRuntime, EachProgramGetsTheValuesChangedSinceItLastDrew)
{
    Fixture f;
    Effect& e = *f.effect;
    TextureHandle mix = f.device.createTexture(4, 4, 1, Format::A8R8G8B8);
    TextureHandle diffuse = f.device.createTexture(4, 4, 1, Format::A8R8G8B8);
    // Set before Begin, so it is only stored for now; the check after beginPass shows it reaching
    // the device.
    e.setTexture(e.findParameter("mixTexture"), mix);
    uint32_t passes = 0;
    ASSERT_TRUE(e.begin("one", &passes));
    EXPECT_EQ(passes, 2u);
    EXPECT_EQ(f.device.count(NullOp::CreateProgram), 2u); // one per distinct stage pair
    ASSERT_TRUE(e.beginPass(0));
    // The program bound last is the one for the current pass. Its id is kept, so that later checks
    // can read this program's uniforms even while another is bound.
    uint32_t first = f.device.callsOf(NullOp::SetProgram).back().id;
    EXPECT_EQ(f.uniformFloat(first, "delta"), 0.5f);
    // Both texture parameters are bound at the pass, even though diffuse has not been set yet. The
    // units follow the order among the textures alone: mixTexture is parameter 6 but unit 1.
    std::vector<NullCall> textures = f.device.callsOf(NullOp::SetTexture);
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[1].index, 1u);
    EXPECT_EQ(textures[1].id, mix.id);
    size_t deltaSets = f.uniformSets("delta");
    e.commitChanges();
    EXPECT_EQ(f.uniformSets("delta"), deltaSets) << "nothing changed, nothing sent";
    e.setFloat(e.findParameter("delta"), 1.0f); // inside a pass: at once
    EXPECT_EQ(f.uniformFloat(first, "delta"), 1.0f);
    e.setTexture(e.findParameter("diffuseTexture"), diffuse);
    EXPECT_EQ(f.device.callsOf(NullOp::SetTexture).back().id, diffuse.id);
    e.endPass();
    // delta was changed while only the first program was bound, so the second has not seen 1.0
    // yet.
    ASSERT_TRUE(e.beginPass(1));
    uint32_t second = f.device.callsOf(NullOp::SetProgram).back().id;
    EXPECT_NE(second, first);
    EXPECT_EQ(f.uniformFloat(second, "delta"), 1.0f) << "the other program catches up at its pass";
    EXPECT_TRUE(f.device.renderState().blend);
    // Technique one has passes 0 and 1. The refused call comes while pass 1 is open, and the
    // endPass below belongs to pass 1.
    EXPECT_FALSE(e.beginPass(2));
    e.endPass();
    e.end();
    EXPECT_EQ(f.device.renderState(), RenderState());
    // Id 0 means no program: End unbinds the last one as well as resetting the states.
    EXPECT_EQ(f.device.callsOf(NullOp::SetProgram).back().id, 0u);
    // Values persist into the next technique, which shares the first program.
    e.setFloat(e.findParameter("delta"), 3.0f);
    ASSERT_TRUE(e.begin("two", &passes));
    EXPECT_EQ(passes, 1u);
    // Still two: technique two uses the stage pair of the first pass, so it finds that program
    // ready and makes no new one.
    EXPECT_EQ(f.device.count(NullOp::CreateProgram), 2u);
    ASSERT_TRUE(e.beginPass(0));
    EXPECT_EQ(f.uniformFloat(first, "delta"), 3.0f);
    EXPECT_EQ(f.device.renderState().cull, CullMode::None);
    e.end();
    EXPECT_FALSE(e.begin("One", &passes)); // technique names are exact
    // passes held 1 from the last Begin, so the 0 shows that a failed Begin writes the count too.
    EXPECT_EQ(passes, 0u);
}

TEST(EffectRuntime, ValidationIsPerTechniqueAndRemembered)
{
    struct Case {
        const char* name;
        NullFailure failure;
    };
    // A program can fail at two points, when it is created and when it is validated. Each case
    // gets a fresh Fixture, since a remembered failure would otherwise carry over.
    for (Case c : {Case{"does not link", NullFailure::Program}, Case{"does not validate", NullFailure::Validate}}) {
        Fixture f;
        // Armed after the effect exists, so the failure falls on the programs made for validation
        // and not on Effect::create.
        f.device.failNext(c.failure);
        std::string log;
        EXPECT_FALSE(f.effect->validateTechnique("two", &log)) << c.name;
        EXPECT_NE(log.find("two"), std::string::npos) << c.name << ": " << log;
        // Only one failure was armed above, so this second answer has to come from the remembered
        // result. The call also shows that the log may be left out.
        EXPECT_FALSE(f.effect->validateTechnique("two")) << c.name;
        // A program that was created but failed validation has to be released as well.
        EXPECT_EQ(f.device.livePrograms(), 0u) << c.name;
        // "one" shares the failed program with "two".
        EXPECT_FALSE(f.effect->validateTechnique("one")) << c.name;
        // Starts at 9 so that the 0 below can only have been written by begin.
        uint32_t passes = 9;
        EXPECT_FALSE(f.effect->begin("two", &passes)) << c.name;
        EXPECT_EQ(passes, 0u) << c.name;
    }
    Fixture f;
    std::string log;
    EXPECT_FALSE(f.effect->validateTechnique("three", &log));
    EXPECT_TRUE(f.effect->validateTechnique("one"));
    // The device is still alive at this point, so its count of live programs can be read after the
    // effect has gone.
    f.effect.reset();
    EXPECT_EQ(f.device.livePrograms(), 0u) << "programs die with the effect";
}

// Each refusal gives a null pointer instead of an effect: for bytes of another kind, for no bytes
// at all and for a missing device.
TEST(EffectRuntime, RejectsBlobsThatAreNotOurs)
{
    NullDevice device(4, 4);
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    std::string error;
    EXPECT_EQ(Effect::create(&device, junk, sizeof junk, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Effect::create(&device, nullptr, 0, &error), nullptr);
    EffectCompileOutput out = compileEffect(kEffect, {}, "runtime.fx");
    // The blob is a good one here, so the null device is the only reason left to refuse.
    EXPECT_EQ(Effect::create(nullptr, out.blob.data(), out.blob.size(), &error), nullptr);
}

TEST(EffectRuntime, AnEffectOutlivingItsDeviceTouchesNothing)
{
    auto device = std::make_shared<NullDevice>(4, 4);
    EffectCompileOutput out = compileEffect(kEffect, {}, "runtime.fx");
    // The last argument is how the effect learns that its device has gone. It must not keep the
    // device alive: if it did, begin would still succeed after the reset below.
    auto effect = Effect::create(device.get(), out.blob.data(), out.blob.size(), nullptr, device);
    ASSERT_TRUE(effect);
    uint32_t passes = 0;
    ASSERT_TRUE(effect->begin("one", &passes));
    ASSERT_TRUE(effect->beginPass(0));
    device.reset(); // released first, as at an unordered shutdown
    // A pass is open, where a set value normally goes to the device at once. With the device gone,
    // this call and the two after it must not reach for it.
    effect->setFloat(effect->findParameter("delta"), 2.0f);
    effect->setTexture(effect->findParameter("diffuseTexture"), TextureHandle{3});
    effect->end();
    EXPECT_FALSE(effect->validateTechnique("two"));
    EXPECT_FALSE(effect->begin("one", &passes));
    effect.reset(); // nothing to release on a gone device
}

TEST(EffectRuntime, ValuesStillReachTheProgramsAfterBillionsOfChanges)
{
    // A frame sets thousands of values; a long session passes any 32-bit
    // count of them. Values set between passes must still reach the
    // programs when the count goes past 2^32.
    Fixture f;
    Effect& e = *f.effect;
    uint32_t passes = 0;
    // One full pass first, so the program has already received its values at a low count before
    // the count jumps.
    ASSERT_TRUE(e.begin("one", &passes));
    ASSERT_TRUE(e.beginPass(0));
    uint32_t first = f.device.callsOf(NullOp::SetProgram).back().id;
    e.endPass();
    e.end();
    // Brings the count to 2^32 - 3, just short of the edge. If each set adds one, the third frame
    // reaches 2^32 and the eighth 2^32 + 5, so the loop covers both sides. A count cut to 32 bits
    // would start again near 0 there and make new values look older than those already sent.
    e.advanceChangeSerial((uint64_t(1) << 32) - e.changeSerial() - 3);
    for (int frame = 1; frame <= 8; ++frame) {
        e.setFloat(e.findParameter("delta"), float(frame)); // before Begin, as the renderer does
        ASSERT_TRUE(e.begin("one", &passes));
        ASSERT_TRUE(e.beginPass(0));
        EXPECT_EQ(f.uniformFloat(first, "delta"), float(frame)) << "frame " << frame;
        e.endPass();
        e.end();
    }
    // Confirms that the loop really crossed the edge; otherwise the frames above would prove
    // nothing about it.
    EXPECT_GT(e.changeSerial(), uint64_t(1) << 32);
}
