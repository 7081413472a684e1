// Materials: what they hand to an effect variant, how they drive their
// textures' uploads, and the reader's cases that protect a level author
// (cycles of importer names, texture-coordinate sets out of range).

#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "platform/core/Log.h"
#include "platform/gpu/effect/Effect.h"
#include "platform/gpu/effect/EffectCompiler.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/InterfaceTexture.h"
#include "render/device/Material.h"
#include "render/device/Texture.h"
#include "tests/support/MaterialSlots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::definesOf;
using testsupport::floatsOf;
using testsupport::textureNames;
using Names = testsupport::NameList;
using Defines = testsupport::DefineList;
using Floats = testsupport::FloatList;

// A texture that counts how often it is asked to upload; it uploads once it
// has "arrived".
class CountingTexture final : public InterfaceTexture {
public:
    // The tests pick the id, so that a texture found in an effect can be told apart by number,
    // such as 41 for the diffuse and 42 for the bump map.
    explicit CountingTexture(uint32_t id) : handle_{id} { }
    bool upload(ContextRender*) override
    {
        // Counted before the arrival check, so a refused request counts as well: a texture asked
        // once too early and once after arrive() ends at 2.
        ++uploadCalls;
        if (!loaded)
            return false;
        // `loaded` and `uploaded` belong to the base class; a refusal above leaves `uploaded` as
        // it was, and the caller has to ask again later.
        uploaded = true;
        return true;
    }
    gpu::TextureHandle getTexture() const override { return handle_; }
    // Raises the flag and nothing more. The upload itself waits for the next upload() call, which
    // lets a test stand between arrival and upload.
    void arrive() { loaded = true; }

    int uploadCalls = 0;

private:
    gpu::TextureHandle handle_;
};

// An effect with some of the parameters a material makes, on the null device.
class MaterialApply : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No window handle is needed on the null backend, so these tests can create effects
        // without a screen.
        std::string error;
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, 16, 16, false}, gpu::Backend::Null, &error))
            << error;
    }

    std::unique_ptr<InstanceShader> variant(const std::string& parameters)
    {
        // The caller's declarations go in front of a fixed pair of shaders that don't read them.
        // The effect still has to list them as parameters, since the tests look them up by name.
        const std::string source = parameters + R"FX(
vertex vs { in vec3 p : POSITION; void main() { gl_Position = vec4(p, 1); } }
fragment fs { out vec4 c : COLOR0; void main() { c = vec4(1); } }
technique t { pass { vertex = vs; fragment = fs; } }
)FX";
        gpu::EffectCompileOutput out = gpu::compileEffect(source, {}, "material.fx");
        // EXPECT is used instead of ASSERT because a fatal gtest check returns without a value and
        // can't stand in a function that returns one. A failed compile is therefore reported and
        // the code runs on.
        EXPECT_EQ(out.result, gpu::EffectResult::Ok) << out.errors;
        auto made = std::make_unique<InstanceShader>(nullptr, ShaderDefineList{}, "t", std::move(out.blob));
        std::string error;
        EXPECT_TRUE(made->createEffect(&context, &error)) << error;
        return made;
    }

    static float floatOf(InstanceShader& v, const char* name)
    {
        const std::vector<float> values = v.getEffect()->getFloats(v.getParameter(name));
        // A parameter without values reads as -1, which differs from the 0 the tests write
        // beforehand and from the amounts they expect.
        return values.empty() ? -1.0f : values[0];
    }
    static uint32_t textureOf(InstanceShader& v, const char* name)
    {
        return v.getEffect()->getTexture(v.getParameter(name)).id;
    }

    ContextRender context;
};

// A diffuse texture with its amount, and a bump map whose texture no effect
// below declares.
std::unique_ptr<Material> rockMaterial(InterfaceTexture* diffuse, InterfaceTexture* bump)
{
    auto material = std::make_unique<Material>("defaultShader", "defaultShader");
    // No float is added for the amount: apply() has to hand this 0.75 on under the name
    // "diffuseAmount_0", made from the property's name.
    MaterialProperty d("diffuse", 0.75f);
    d.addTexture(diffuse, 0, "diffuseTex_0");
    material->setProperty(kChannelDiffuse, d);
    MaterialProperty b("bump", 1.0f);
    b.addTexture(bump, 0, "bumpTex_0");
    // An extra float beside the amount. It keeps the name given here, so an effect can take
    // "bumpMultSpin_0" without declaring the bump texture.
    b.addFloat(3.0f, "bumpMultSpin_0");
    material->setProperty(kChannelBump, b);
    return material;
}

} // namespace

// One material is applied to two variants in turn, then to the first again, to a recreated effect
// and after a changed property. Handles remembered from one variant must not leak into another at
// any of these steps.
TEST_F(MaterialApply, SetsTheParametersTheEffectHasAndSkipsTheRest)
{
    // Declared before the material, so they are destroyed after it; the material's slots point at
    // these two locals.
    CountingTexture diffuse(41), bump(42);
    std::unique_ptr<Material> rock = rockMaterial(&diffuse, &bump);
    // Leaves out "bumpTex_0" and "bumpAmount_0". Applying must step over both and still reach
    // "bumpMultSpin_0", which comes from the same property.
    std::unique_ptr<InstanceShader> gbuffer =
        variant("float diffuseAmount_0; texture2D diffuseTex_0; float bumpMultSpin_0;");
    rock->apply(gbuffer.get());
    EXPECT_EQ(textureOf(*gbuffer, "diffuseTex_0"), 41u);
    EXPECT_FLOAT_EQ(floatOf(*gbuffer, "diffuseAmount_0"), 0.75f);
    EXPECT_FLOAT_EQ(floatOf(*gbuffer, "bumpMultSpin_0"), 3.0f);
    EXPECT_EQ(gbuffer->getParameter("bumpTex_0"), kNoShaderParameter);

    // A second variant numbers its parameters differently; each keeps its own
    // handles, and applying again after another variant still hits the right
    // parameters.
    std::unique_ptr<InstanceShader> depth =
        variant("float bumpMultSpin_0; texture2D bumpTex_0; float other; texture2D diffuseTex_0;");
    // In this variant "bumpMultSpin_0" is declared first, while the other one has it third. A
    // handle reused across the two would write to the wrong place, and "other" staying at 0 shows
    // that no stray write landed there.
    rock->apply(depth.get());
    EXPECT_EQ(textureOf(*depth, "bumpTex_0"), 42u);
    EXPECT_EQ(textureOf(*depth, "diffuseTex_0"), 41u);
    EXPECT_FLOAT_EQ(floatOf(*depth, "bumpMultSpin_0"), 3.0f);
    EXPECT_FLOAT_EQ(floatOf(*depth, "other"), 0.0f);

    // Cleared first, so the 0.75 read afterwards can come from nothing but the second apply to
    // this variant.
    gbuffer->setFloat("diffuseAmount_0", 0.0f);
    rock->apply(gbuffer.get());
    EXPECT_FLOAT_EQ(floatOf(*gbuffer, "diffuseAmount_0"), 0.75f);

    // A recreated effect is bound afresh.
    ASSERT_TRUE(depth->createEffect(&context));
    // The variant object is the same as before but its effect is new, so the texture of the
    // earlier apply is no proof; 42 has to be set again by this call.
    rock->apply(depth.get());
    EXPECT_EQ(textureOf(*depth, "bumpTex_0"), 42u);

    // A property changed after use is what the next apply hands on.
    MaterialProperty brighter("diffuse", 1.5f);
    // The bump texture goes under the diffuse parameter's name, so both parts of the change show:
    // the id turns from 41 to 42 and the amount from 0.75 to 1.5.
    brighter.addTexture(&bump, 0, "diffuseTex_0");
    rock->setProperty(kChannelDiffuse, brighter);
    rock->apply(gbuffer.get());
    EXPECT_EQ(textureOf(*gbuffer, "diffuseTex_0"), 42u);
    EXPECT_FLOAT_EQ(floatOf(*gbuffer, "diffuseAmount_0"), 1.5f);

    rock->apply(nullptr); // nothing to draw with: nothing happens
}

TEST_F(MaterialApply, ManyVariantsOfOneMaterialStayCorrect)
{
    CountingTexture diffuse(7), bump(8);
    std::unique_ptr<Material> rock = rockMaterial(&diffuse, &bump);
    std::vector<std::unique_ptr<InstanceShader>> variants;
    // The i leading spaces make twelve different sources, and each odd i puts "pad" in front,
    // which shifts the other parameters by one. For i = 3 the text is three spaces, "float pad; "
    // and then the two real parameters.
    for (int i = 0; i < 12; ++i) // more than the material keeps handles for
        variants.push_back(variant(std::string(size_t(i), ' ') + (i % 2 ? "float pad; " : "") +
                                   "float diffuseAmount_0; texture2D diffuseTex_0;"));
    // The second round comes back to a variant after eleven others were applied, when its
    // remembered handles may have been given up and must be found anew.
    for (int round = 0; round < 2; ++round)
        for (auto& v : variants) {
            v->setFloat("diffuseAmount_0", 0.0f);
            rock->apply(v.get());
            EXPECT_FLOAT_EQ(floatOf(*v, "diffuseAmount_0"), 0.75f);
            EXPECT_EQ(textureOf(*v, "diffuseTex_0"), 7u);
        }
}

// isLoaded() does work besides answering: it asks the textures of channels that aren't ready to
// upload. The call counts are what separates a channel that is skipped from one that is asked
// again.
TEST(MaterialLoaded, UploadsWhatHasArrivedAndLooksAtAReadyChannelNoMore)
{
    CountingTexture diffuse(1), bump(2);
    std::unique_ptr<Material> rock = rockMaterial(&diffuse, &bump);
    // CountingTexture ignores the context, so no device is needed here.
    ContextRender* noContext = nullptr;

    diffuse.arrive();
    EXPECT_FALSE(rock->isLoaded(noContext)); // the bump map is still on its way
    EXPECT_TRUE(rock->getProperty(kChannelDiffuse)->ready);
    EXPECT_FALSE(rock->getProperty(kChannelBump)->ready);
    EXPECT_EQ(diffuse.uploadCalls, 1);
    // The bump map was asked too, although it had not arrived. One waiting channel makes the whole
    // answer false but doesn't keep the other from becoming ready.
    EXPECT_EQ(bump.uploadCalls, 1);

    bump.arrive();
    EXPECT_TRUE(rock->isLoaded(noContext));
    EXPECT_EQ(diffuse.uploadCalls, 1); // its channel was ready already
    EXPECT_EQ(bump.uploadCalls, 2);

    // Both channels are ready by now, so a third call asks no texture and the counts stay at 1 and
    // 2.
    EXPECT_TRUE(rock->isLoaded(noContext));
    EXPECT_EQ(diffuse.uploadCalls, 1);
    EXPECT_EQ(bump.uploadCalls, 2);

    Material plain("defaultShader", "defaultShader"); // no channels: nothing to wait for
    EXPECT_TRUE(plain.isLoaded(noContext));
}

TEST(MaterialLoaded, ATextureWhoseFileDidNotLoadLeavesItsSlotEmptyAndIsNamedOnce)
{
    // One slot below holds a real Texture instead of the counting one, so isLoaded() is given a
    // context with a device behind it.
    ContextRender context;
    std::string error;
    ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, 16, 16, false}, gpu::Backend::Null, &error)) << error;

    Texture missing; // its load task failed: marked loaded, no bytes
    CountingTexture present(5);
    present.arrive();
    Material a("defaultShader", "defaultShader"), b("defaultShader", "defaultShader");
    for (Material* m : {&a, &b}) {
        MaterialProperty d("diffuse", 1.0f);
        // The last argument is the file the slot comes from, and the trace has to name it in
        // exactly this spelling.
        d.addTexture(&missing, 0, "diffuseTex_0", ".\\data\\materials\\gone.dds");
        d.addTexture(&present, 0, "diffuseTex_1");
        m->setProperty(kChannelDiffuse, d);
    }

    // Opened before the first isLoaded(), so the counts below cover the calls on both materials.
    platform::LogCapture trace;
    EXPECT_FALSE(a.isLoaded(&context)); // its load task has not finished yet
    missing.setLoaded();
    EXPECT_TRUE(a.isLoaded(&context));
    // The second material meets a texture that is already dealt with. It must count as loaded as
    // well, without a second line in the trace.
    EXPECT_TRUE(b.isLoaded(&context)); // sharing the texture
    // Uploaded with an empty handle is how a failed picture ends: the materials stop waiting for
    // it, and nothing is bound in its place.
    EXPECT_TRUE(missing.isUploaded());
    EXPECT_FALSE(missing.getTexture());
    EXPECT_EQ(trace.count(".\\data\\materials\\gone.dds"), 1u);
    EXPECT_EQ(trace.count("stays empty"), 1u);
    EXPECT_TRUE(a.isLoaded(&context));
    EXPECT_EQ(trace.count("gone.dds"), 1u);
}

TEST(MaterialDefines, MapDefinesKeepLongNamesWholeAndClampTheSet)
{
    Material m("s", "t");
    const std::string longName = "displacement_C_Map_255WithAVeryLongSuffix";
    // Each call adds two defines, the upper-cased name with "_MAP" set to 1 and with "_CHANNEL"
    // set to the coordinate set. The set is held within 0 to 99: 3 stays 3, 150 becomes 99 and -4
    // becomes 0.
    m.addMapDefines(longName, 3);
    m.addMapDefines("diffuseMap_0", 150);
    m.addMapDefines("ambientMap_0", -4);
    EXPECT_EQ(definesOf(m), (Defines{{"DISPLACEMENT_C_MAP_255WITHAVERYLONGSUFFIX_MAP", "1"},
                                     {"DISPLACEMENT_C_MAP_255WITHAVERYLONGSUFFIX_CHANNEL", "3"},
                                     {"DIFFUSEMAP_0_MAP", "1"},
                                     {"DIFFUSEMAP_0_CHANNEL", "99"},
                                     {"AMBIENTMAP_0_MAP", "1"},
                                     {"AMBIENTMAP_0_CHANNEL", "0"}}));

    // The list already has an entry, to show that the material's six defines are added behind it:
    // 1 + 6 = 7, with "USE_SKINNING" still in front.
    ShaderDefineList list = {{"USE_SKINNING", "1"}};
    m.appendDefines(list);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0].name, "USE_SKINNING");
    EXPECT_EQ(list[1].name, "DISPLACEMENT_C_MAP_255WITHAVERYLONGSUFFIX_MAP");

    MaterialProperty p("displacement", 1);
    // The slot clamps its set as the defines do, 300 to 99, and it accepts a null texture while
    // keeping the full parameter name.
    p.addTexture(nullptr, 300, longName + "Tex");
    EXPECT_EQ(p.textures[0].parameter, longName + "Tex");
    EXPECT_EQ(p.textures[0].uvSet, 99);
}

// ---- the reader's protective cases -------------------------------------

namespace {

// Each test reads the same material file into a cache of its own. Nothing here runs the queued
// load tasks, so the tests look at slots, defines and traces, not at pictures.
class MaterialFileCases : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            cache.loadMaterials(&scene, std::string(NIMBRELS_SOURCE_DIR) + "/tests/materials/data/materials.xml"));
    }
    platform::LogCapture trace; // made first: it sees the whole read
    // The queues stand before the cache because members are built in order of declaration and the
    // cache is constructed from both.
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    LoaderCounter scene;
};

} // namespace

TEST_F(MaterialFileCases, ACycleOfImporterNamesIsCutOnceAndReportedOnce)
{
    Material* ring = cache.getMaterial("ring");
    ASSERT_NE(ring, nullptr);
    const MaterialProperty* diffuse = ring->getProperty(kChannelDiffuse);
    ASSERT_NE(diffuse, nullptr);
    // top mix (a at 10, c at 11); a = mix (b at 20, c at 21); b = multiply
    // (a again: cut; c at 31).
    EXPECT_EQ(textureNames(*diffuse),
              (Names{"diffuseTex_31", "diffuseTex_21", "diffuseTexMask_10", "diffuseTex_11", "diffuseTexMask_0"}));
    // The slots run from the inside out: c at 31 within b, c at 21 beside b, the mask of a at 10,
    // c at 11 and the top mask at 0. The first one is therefore the deepest, and its own set is 1.
    EXPECT_EQ(diffuse->textures[0].uvSet, 1);
    EXPECT_EQ(trace.count("importer a is reached again"), 1u);
    EXPECT_EQ(trace.count("-> material ring"), 1u);
    // Counts the wording without an importer's name, so a second report about b or c would be
    // caught too.
    EXPECT_EQ(trace.count("is reached again"), 1u);
}

TEST_F(MaterialFileCases, TextureCoordinateSetsOutOfRangeAreClampedAndTraced)
{
    Material* sets = cache.getMaterial("sets");
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(sets->getProperty(kChannelDiffuse)->textures[0].uvSet, 99);
    EXPECT_EQ(sets->getProperty(kChannelAmbient)->textures[0].uvSet, 0);
    EXPECT_EQ(sets->getProperty(kChannelSpecular)->textures[0].uvSet, 99);
    // The defines carry the clamped numbers, the same as the slots above, so the shader and the
    // textures agree on the set.
    EXPECT_EQ(definesOf(*sets), (Defines{{"AMBIENTMAP_0_MAP", "1"},
                                         {"AMBIENTMAP_0_CHANNEL", "0"},
                                         {"DIFFUSEMAP_0_MAP", "1"},
                                         {"DIFFUSEMAP_0_CHANNEL", "99"},
                                         {"SPECULARMAP_0_MAP", "1"},
                                         {"SPECULARMAP_0_CHANNEL", "99"}}));
    EXPECT_EQ(trace.count("uv=\"250\""), 1u);
    EXPECT_EQ(trace.count("uv=\"-3\""), 1u);
    // 99 is the highest set allowed, so it passes without a trace. That leaves two lines for this
    // material, one for 250 and one for -3.
    EXPECT_EQ(trace.count("uv=\"99\""), 0u);
    EXPECT_EQ(trace.count("-> material sets"), 2u);
}

TEST_F(MaterialFileCases, BumpAndNormalBumpChannels)
{
    const MaterialProperty* bump = cache.getMaterial("bumpOnly")->getProperty(kChannelBump);
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(textureNames(*bump), Names{"bumpTex_0"});
    // The amount comes first and the channel's own values follow it; a normal bump, checked below,
    // has no "bumpSpin_0".
    EXPECT_EQ(floatsOf(*bump), (Floats{{"bumpAmount_0", 1.0f}, {"bumpMultSpin_0", 2.0f}, {"bumpSpin_0", 0.5f}}));

    const MaterialProperty* normal = cache.getMaterial("normalBump")->getProperty(kChannelBump);
    ASSERT_NE(normal, nullptr);
    // The texture carries index 10 here, while the floats of the same channel stay at index 0.
    EXPECT_EQ(textureNames(*normal), Names{"bumpTex_10"});
    EXPECT_EQ(floatsOf(*normal), (Floats{{"bumpAmount_0", 1.0f}, {"bumpMultSpin_0", 4.0f}}));
}

TEST_F(MaterialFileCases, SlotsKnowTheFileTheirTextureComesFrom)
{
    const std::string folder = std::string(NIMBRELS_SOURCE_DIR) + "/tests/materials/data/";
    const MaterialProperty* sky = cache.getMaterial("sky")->getProperty(kChannelDiffuse);
    ASSERT_NE(sky, nullptr);
    // A cube map gets the parameter prefix "diffuseCub" where a flat picture gets "diffuseTex".
    EXPECT_EQ(textureNames(*sky), Names{"diffuseCub_0"});
    // The folder's forward slashes and the backslash of the relative name stand side by side; the
    // path is kept as joined, and the cache finds the same texture under this very string.
    EXPECT_EQ(sky->textures[0].source, folder + "materials\\clouds_cube.dds");
    EXPECT_EQ(sky->textures[0].texture, cache.findTexture(folder + "materials\\clouds_cube.dds"));
    EXPECT_EQ(cache.getMaterial("sky")->getShaderName(), "skybox");
}
