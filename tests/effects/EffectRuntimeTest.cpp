// The effect runtime on the null backend: parameter storage and conversion,
// the pass cycle, uploads and texture binds.

#include "platform/gpu/effect/Effect.h"
#include "platform/gpu/effect/EffectCompiler.h"
#include "platform/gpu/effect/NullEffectBackend.h"

#include <gtest/gtest.h>

using namespace gpu;

namespace {

const char* const kEffect = R"FX(
float4x4 viewProjection;
float delta = 0.5;
int rows = 3;
float3 lights[2];
float4 bones[216];
texture2D diffuseTexture;
texture2D mixTexture;
vertex vs { in vec3 p : POSITION; void main() { gl_Position = viewProjection * vec4(p, delta); } }
fragment fs { out vec4 c : COLOR0; void main() { c = texture(diffuseTexture, vec2(0)); } }
technique one { pass { vertex = vs; fragment = fs; } pass { vertex = vs; fragment = fs; blend = true; } }
technique two { pass { vertex = vs; fragment = fs; cull = none; } }
)FX";

struct Fixture {
    NullEffectRecord record;
    std::unique_ptr<Effect> effect;
    Fixture()
    {
        EffectCompileOutput out = compileEffect(kEffect, {}, "runtime.fx");
        EXPECT_EQ(out.result, EffectResult::Ok) << out.errors;
        effect = Effect::create(std::make_unique<NullEffectBackend>(&record), out.blob.data(), out.blob.size());
    }
};

} // namespace

TEST(EffectRuntime, ParametersStoreConvertAndClamp)
{
    Fixture f;
    ASSERT_TRUE(f.effect);
    Effect& e = *f.effect;
    EXPECT_EQ(e.getFloats(e.findParameter("delta")), (std::vector<float>{0.5f}));
    EXPECT_EQ(e.getFloats(e.findParameter("rows")), (std::vector<float>{3}));
    e.setFloat(e.findParameter("rows"), 7.9f); // an int parameter set from a float truncates
    EXPECT_EQ(e.getFloats(e.findParameter("rows")), (std::vector<float>{7}));
    e.setInt(e.findParameter("delta"), 2);
    EXPECT_EQ(e.getFloats(e.findParameter("delta")), (std::vector<float>{2}));
    const float lights[] = {1, 2, 3, 4, 5, 6, 99};
    e.setFloatArray(e.findParameter("lights"), lights, 7); // the extra float is dropped
    EXPECT_EQ(e.getFloats(e.findParameter("lights")), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    std::vector<float> palette(864);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = float(i);
    e.setFloatArray(e.findParameter("bones"), palette.data(), 864);
    EXPECT_EQ(e.getFloats(e.findParameter("bones")), palette);
    // Missing names, wrong kinds and null data change nothing.
    e.setFloat(-1, 1);
    e.setMatrix(e.findParameter("delta"), palette.data());
    EXPECT_EQ(e.getFloats(e.findParameter("delta")), (std::vector<float>{2}));
    e.setTexture(e.findParameter("delta"), 5);
    e.setFloatArray(e.findParameter("delta"), nullptr, 1);
    EXPECT_EQ(e.findParameter("nothing"), -1);
    ASSERT_EQ(e.parameterCount(), 7u);
    EXPECT_EQ(e.parameterName(5), "diffuseTexture");
}

TEST(EffectRuntime, PassCycleUploadsOnlyChangesAndRestoresDefaults)
{
    Fixture f;
    Effect& e = *f.effect;
    e.setTexture(e.findParameter("mixTexture"), 42);
    uint32_t passes = 0;
    ASSERT_TRUE(e.begin("one", &passes));
    EXPECT_EQ(passes, 2u);
    ASSERT_TRUE(e.beginPass(0));
    EXPECT_EQ(f.record.uploads, 1u); // the whole block once
    EXPECT_EQ(f.record.boundTextures[1], 42u);
    e.commitChanges();
    EXPECT_EQ(f.record.uploads, 1u); // nothing changed
    e.setFloat(e.findParameter("delta"), 1.0f); // inside a pass: at once
    EXPECT_EQ(f.record.uploads, 2u);
    EXPECT_EQ(f.record.bytesUploaded, f.effect->desc().blockSize + 4);
    e.setTexture(e.findParameter("diffuseTexture"), 7);
    EXPECT_EQ(f.record.boundTextures[0], 7u);
    e.endPass();
    ASSERT_TRUE(e.beginPass(1));
    EXPECT_TRUE(f.record.lastState.blend);
    EXPECT_FALSE(e.beginPass(2));
    e.end();
    EXPECT_TRUE(f.record.inDefaultState);
    EXPECT_EQ(f.record.techniquesEnded, 1u);
    // Values persist into the next technique.
    ASSERT_TRUE(e.begin("two", &passes));
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(e.getFloats(e.findParameter("delta")), (std::vector<float>{1.0f}));
    e.end();
    EXPECT_FALSE(e.begin("One", &passes)); // technique names are exact
    EXPECT_EQ(passes, 0u);
}

TEST(EffectRuntime, ValidationIsPerTechniqueAndRemembered)
{
    Fixture f;
    f.record.failingTechniques = {"two"};
    std::string log;
    EXPECT_TRUE(f.effect->validateTechnique("one"));
    EXPECT_FALSE(f.effect->validateTechnique("two", &log));
    EXPECT_NE(log.find("two"), std::string::npos);
    EXPECT_FALSE(f.effect->validateTechnique("three", &log));
    EXPECT_TRUE(f.effect->validateTechnique("one"));
    EXPECT_EQ(f.record.techniquesPrepared, 2u);
    uint32_t passes = 9;
    EXPECT_FALSE(f.effect->begin("two", &passes));
    EXPECT_EQ(passes, 0u);
}

TEST(EffectRuntime, RejectsBlobsThatAreNotOurs)
{
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    std::string error;
    EXPECT_EQ(Effect::create(std::make_unique<NullEffectBackend>(), junk, sizeof junk, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Effect::create(std::make_unique<NullEffectBackend>(), nullptr, 0, &error), nullptr);
}
