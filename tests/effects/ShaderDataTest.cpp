// The effect list reader and the demo effects: every shader of
// data/shaders/shaders.xml loads through the real load task, and every
// technique it lists compiles and validates on the null device with the
// define combinations the renderer asks for.

#include "engine/loading/FileBuffer.h"
#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "engine/loading/TaskQueue.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"
#include "platform/gpu/NullDevice.h"
#include "platform/gpu/effect/Effect.h"
#include "platform/gpu/effect/EffectBlob.h"
#include "platform/gpu/effect/EffectCompiler.h"
#include "render/device/EffectBuilder.h"
#include "render/device/InstanceShader.h"
#include "render/device/Shader.h"
#include "resources/XMLImporterShaders.h"

#include "engine/loading/InterfaceTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <unistd.h>

namespace {

// Stands in for the builder that takes the device from a ContextRender. It ignores the context,
// which is why these tests can pass nullptr for it. All variants share the one device, and each
// effect keeps a bare pointer to it, so the builder has to outlive the effects it made.
class NullDeviceBuilder : public EffectBuilder {
public:
    std::unique_ptr<gpu::Effect> create(ContextRender*, const uint8_t* blob, size_t length, std::string& error) override
    {
        return gpu::Effect::create(&device, blob, length, &error);
    }
    gpu::NullDevice device{64, 64};
};

// Runs every queued load task as the loader thread and the main thread would.
void runTasks(LoadManager& manager)
{
    // Moves every waiting task across before the first one runs. Anything a task adds to the
    // pending queue later would wait for another call of runTasks. Both loops end when pop returns
    // an empty pointer.
    while (auto task = manager.getPendingQueue().pop())
        manager.getFinishedQueue().push(std::move(task));
    while (auto task = manager.getFinishedQueue().pop()) {
        // The task does its work in run and then reports in finish. Until this has happened, the
        // shaders of a parsed list are not loaded and the owner's count stays up.
        task->run();
        task->finish();
    }
}

// Sets up a temporary folder, a load manager with its two queues and an effect builder on the null
// device. A test writes or copies a list, parses it, which queues the loads, and then calls
// runTasks before it looks at the shaders.
class ShaderData : public ::testing::Test {
public:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        dir = std::filesystem::path(::testing::TempDir()) /
              ("nimbrels_shaderdata_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir);
        // The builder is registered globally by pointer, but it is a member of this fixture, so
        // TearDown has to take it out again before it is destroyed.
        setEffectBuilder(&builder);
        // A sleep that returns at once, so that a load of a missing file doesn't hold up the test.
        FileBuffer::setSleepFunction([](uint32_t) {});
    }
    void TearDown() override
    {
        setEffectBuilder(nullptr);
        FileBuffer::setSleepFunction(nullptr);
        std::filesystem::remove_all(dir);
    }
    // A failed ASSERT here leaves only this helper. The test goes on, and then fails at its own
    // checks for want of the file.
    void write(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(platform::writeFileAtomic((dir / name).string(), text));
    }

    std::filesystem::path dir;
    // Declared before manager, so its device is destroyed only after the manager has gone.
    NullDeviceBuilder builder;
    // The queues come before manager because its constructor takes them; members are built in the
    // order they are declared.
    TaskQueue pending, finished;
    LoadManager manager{pending, finished};
    LoaderCounter owner;
    // Collects messages from before the test body starts, so that a test can check at its end that
    // none were raised.
    platform::MessageCapture messages;
};

TEST_F(ShaderData, AnEffectFileTheListNamesThatIsMissingIsReported)
{
    write("a.fx", "float x;");
    write("list.xml", R"(<shaders version="1">
        <shader name="alpha" file="a.fx"/>
        <shader name="beta" file="b.fx"/>
        <shader name="alpha" file="c.fx"/>
        </shaders>)");
    // In place before the parse, because the missing file is reported while the list is being read
    // and not when its load runs.
    platform::LogCapture trace;
    XMLImporterShaders reader(manager, &owner);
    ASSERT_TRUE(reader.parseFile((dir / "list.xml").string()));
    const std::string list = (dir / "list.xml").string();
    // The list names only b.fx; the reader looks for it in the folder of the list itself, and the
    // message carries the full path.
    EXPECT_TRUE(trace.contains(list + ": effect beta names " + (dir / "b.fx").string() + ", which is missing"));
    // b.fx and c.fx are both absent, but c.fx belongs to a second entry for alpha, whose file is
    // not used, so only one line is logged.
    EXPECT_EQ(trace.count("which is missing"), 1u) << "a present file and a second entry of a name say nothing";
    // Works off the loads that the parse queued, so none is left waiting when the fixture ends.
    runTasks(manager);
}

// The list mixes good entries with odd ones: a useMap before any shader, one without a name, a
// second entry for alpha and a shader with no name whose file is missing. None of them may stop
// the parse.
TEST_F(ShaderData, ListNamesShadersAndTheirUseMaps)
{
    write("a.fx", "float x;");
    write("list.xml", R"(<shaders version="1">
        <useMap name="BEFORE_ANY_SHADER"/>
        <shader name="alpha" file="a.fx"><useMap name="USE_T"/><useMap name="B" forceValue="3"/><useMap/></shader>
        <shader name="alpha" file="other.fx"><useMap name="A"/></shader>
        <shader file="missing.fx"/>
        </shaders>)");
    XMLImporterShaders reader(manager, &owner);
    ASSERT_TRUE(reader.parseFile((dir / "list.xml").string()));
    // Three shader entries make two loads, one for alpha and one for the unnamed shader. The
    // second alpha entry adds its use map and queues nothing.
    EXPECT_EQ(owner.getPending(), 2);
    runTasks(manager);
    EXPECT_EQ(owner.getPending(), 0);
    Shader* alpha = manager.findShader("alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(alpha->isLoaded());
    // The shader is found by its list name, alpha, but getName gives the stem of its file, a.
    EXPECT_EQ(alpha->getName(), "a"); // the second entry's file is not used
    std::vector<std::pair<std::string, int32_t>> maps;
    // Copied into plain pairs so that the whole list can be compared at once, order included.
    for (const ShaderUseMap& m : alpha->getUseMaps())
        maps.emplace_back(m.name, m.forceValue);
    // The maps come back sorted by name, not in list order, and hold those of both alpha entries:
    // A comes from the second. Only B gave a forceValue. The nameless map and the one ahead of the
    // first shader are absent.
    EXPECT_EQ(maps, (std::vector<std::pair<std::string, int32_t>>{
                        {"A", kNoForcedValue}, {"B", 3}, {"USE_T", kNoForcedValue}}));
    // A missing file still ends loaded, without source, under the default name.
    Shader* unnamed = manager.findShader("defaultNameShader");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_TRUE(unnamed->isLoaded());
    EXPECT_FALSE(unnamed->hasSource());
}

// One row of the table below: the list name of a shader, the technique asked of it and the defines
// to build it with. A technique may have several rows, one for each set of defines.
struct TechniqueRequest {
    const char* shader;
    const char* technique;
    ShaderDefineList defines;
};

// The effects and techniques the renderer, the screen effects, the loading
// screen and the menus ask for by name.
const TechniqueRequest kRequired[] = {
    {"depth", "depthGlobalTechnique", {{"USE_SKINNING", "1"}, {"HAS_NORMALS", "1"}}},
    {"depth", "depthGlobalTechnique", {{"USE_ALPHA", "1"}, {"USE_INSTANCE", "1"}, {"DIFFUSEMAP_0_MAP", "1"}}},
    {"godRaysGlow", "glowGodRaysTechnique", {{"USE_SKINNING", "1"}}},
    {"eadge", "eadgeTechnique", {{"USE_SKINNING", "1"}, {"HAS_NORMALS", "1"}}},
    {"defaultShader", "defaultShader", {{"HAS_NORMALS", "1"}}},
    {"defaultShader", "defaultShader", {{"USE_SHADOWS", "1"}, {"HAS_NORMALS", "1"}, {"DIFFUSEMAP_0_MAP", "1"}}},
    {"defaultShader",
     "defaultShader",
     {{"USE_SKINNING", "1"},
      {"HAS_NORMALS", "1"},
      {"DIFFUSEMAP_0_MAP", "1"},
      {"DIFFUSEMAP_0_CHANNEL", "0"},
      {"NUM_TEX_COORD", "2"},
      {"LIGHTMAP_0_MAP", "1"}}},
    {"defaultShader",
     "defaultShader",
     {{"USE_INSTANCE", "1"}, {"HAS_NORMALS", "1"}, {"DIFFUSEMAP_0_MAP", "1"}, {"USE_TRANS_LOD", "1"}}},
    {"defaultShader", "toonTechnique", {{"USE_SKINNING", "1"}, {"HAS_NORMALS", "1"}, {"DIFFUSEMAP_0_MAP", "1"}}},
    {"transfShader",
     "transfShaderTechnique",
     {{"USE_SHADOWS", "1"}, {"USE_SKINNING", "1"}, {"HAS_NORMALS", "1"}, {"DIFFUSEMAP_0_MAP", "1"}}},
    {"transfShader", "transfShaderGlowTechnique", {{"USE_SKINNING", "1"}, {"DIFFUSEMAP_0_MAP", "1"}}},
    {"AlphaColordef",
     "AlphaColordefaultShader",
     {{"USE_ALPHA", "1"}, {"DIFFUSEMAP_0_MAP", "1"}, {"USE_TRANS_LOD", "1"}}},
    {"AlphaLightdef", "AlphaLightdefaultShader", {{"USE_ALPHA", "1"}, {"USE_SKINNING", "1"}}},
    {"AlphaDepthdef", "AlphaDepthdefaultShader", {{"USE_ALPHA", "1"}}},
    {"AlphaNormalsdef", "AlphaNormalsdefaultShader", {{"USE_ALPHA", "1"}, {"USE_INSTANCE", "1"}}},
    {"specular_def", "specular_defaultShader", {{"USE_SKINNING", "1"}, {"SPECULARLEVELMAP_0_MAP", "1"}}},
    // The sky: the skybox with its cube map (and a skybox material without
    // one), the cloud domes' four transparent passes.
    {"skybox",
     "skybox",
     {{"USE_SHADOWS", "1"},
      {"HAS_NORMALS", "1"},
      {"DIFFUSEMAP_0_MAP", "1"},
      {"DIFFUSEMAP_0_CHANNEL", "0"},
      {"NUM_TEX_COORD", "1"}}},
    {"skybox", "skybox", {{"USE_SHADOWS", "1"}, {"HAS_NORMALS", "1"}}},
    {"AlphaColorskybox",
     "AlphaColorskybox",
     {{"USE_ALPHA", "1"}, {"HAS_NORMALS", "1"}, {"DIFFUSE_C_MAP_0_MAP", "1"}, {"DIFFUSE_C_MAP_0_CHANNEL", "0"}}},
    {"AlphaLightskybox", "AlphaLightskybox", {{"USE_ALPHA", "1"}, {"DIFFUSE_C_MAP_0_MAP", "1"}}},
    {"AlphaDepthskybox", "AlphaDepthskybox", {{"USE_ALPHA", "1"}, {"DIFFUSE_C_MAP_0_MAP", "1"}}},
    {"AlphaNormalsskybox", "AlphaNormalsskybox", {{"USE_ALPHA", "1"}, {"DIFFUSE_C_MAP_0_MAP", "1"}}},
    {"lastPass", "lastPassTechnique", {}},
    {"lastPass", "loadingtechnique", {}},
    {"lastPass", "loadingbackGroundTechnique", {}},
    {"lastPass", "LineTechnique", {}},
    {"lastPass", "basicTechnique", {}},
    {"finalMix", "finalMixTech", {}},
    {"finalMix", "shadowsMixTech", {}},
    {"accLight", "stencilAccLightTechnique", {}},
    {"glow", "glowCutoffTech", {}},
    {"glow", "glowTech", {}},
    {"glow", "glowFinalPassTech", {}},
    {"blur", "blurTech", {}},
    {"postEffects", "colorTechnique", {}},
    {"postEffects", "texTechnique", {}},
    {"postEffects", "warningTechnique", {}},
    {"postEffects", "tutorialTechnique", {}},
    {"postEffects", "PlainTechnique", {}},
    {"postEffects", "lensFlareTechnique", {}},
    {"postEffects", "godRaysTechnique", {}},
    {"postEffects", "XFAATechnique", {}},
    {"fog", "fogTechnique", {}},
    {"particles", "basicParticleTech", {{"DIFFUSEMAP_0_MAP", "1"}, {"USE_MULTI_FRAME", "1"}}},
    {"particles", "basicParticleTech", {{"DIFFUSEMAP_0_MAP", "1"}}},
    {"particles", "helicalParticleTech", {}},
    {"particles", "cloudsParticleTech", {{"USE_MULTI_FRAME", "1"}}},
    {"particles", "birdsParticleTech", {{"USE_MULTI_FRAME", "1"}}},
    {"particles", "butterFlyParticleTech", {}},
    {"particles", "fFlyParticleTech", {}},
    {"particles", "helixParticleTech", {}},
    {"particles", "threadParticleTech", {}},
    {"particles", "vegetationParticleTech", {{"USE_MULTI_FRAME", "1"}}},
    {"Glowparticles", "GlowbasicParticleTech", {{"DIFFUSEMAP_0_MAP", "1"}}},
};

TEST_F(ShaderData, EveryRequiredTechniqueCompilesAndValidates)
{
    // The demo data in a writable copy, as the game runs it.
    std::filesystem::copy(std::filesystem::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", dir / "shaders");
    XMLImporterShaders reader(manager, &owner);
    ASSERT_TRUE(reader.parseFile((dir / "shaders" / "shaders.xml").string()));
    runTasks(manager);

    for (const TechniqueRequest& r : kRequired) {
        // Adds the shader and technique to any failure in this turn of the loop, since the checks
        // below don't name the row themselves.
        SCOPED_TRACE(std::string(r.shader) + " " + r.technique);
        Shader* shader = manager.findShader(r.shader);
        ASSERT_NE(shader, nullptr);
        ASSERT_TRUE(shader->isLoaded());
        ASSERT_TRUE(shader->hasSource());
        InstanceShader* variant = nullptr;
        // The null context is accepted because NullDeviceBuilder never looks at it.
        ASSERT_TRUE(shader->getInstanceShaderWithDefines(nullptr, r.defines, variant, r.technique));
        ASSERT_NE(variant, nullptr);
        // Says that the technique passed validation; the begin below then has to succeed and
        // report at least one pass.
        EXPECT_TRUE(variant->isTechniqueValid());
        unsigned passes = 0;
        EXPECT_TRUE(variant->begin(&passes));
        EXPECT_GE(passes, 1u);
        variant->end();
    }
    // The text after the check is evaluated only when the check fails, and then there is at least
    // one message, so the index 0 is in range.
    EXPECT_TRUE(messages.messages().empty()) << messages.messages()[0].text;
    // The defaultShader effect lives in "def": the derived names use it.
    EXPECT_EQ(manager.findShader("defaultShader")->getName(), "def");
    // Builds the name from its parts: AlphaColor and def give AlphaColordef, which has a row in
    // the table above. Renaming def.fx would break this link.
    EXPECT_NE(manager.findShader("AlphaColor" + manager.findShader("defaultShader")->getName()), nullptr);
    // A cache file now sits beside each effect that made a variant.
    EXPECT_TRUE(std::filesystem::exists(dir / "shaders" / "lastPass.fx.precompiled"));
    EXPECT_TRUE(std::filesystem::exists(dir / "shaders" / "def.fx.precompiled"));
}

// Goes the other way round from the table: it starts from the files on disk and checks that each
// technique found in them has a use map in the list. A technique added to an effect but not to
// shaders.xml fails here.
TEST_F(ShaderData, EveryDemoTechniqueHasItsUseEntry)
{
    std::filesystem::copy(std::filesystem::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", dir / "shaders");
    XMLImporterShaders reader(manager, &owner);
    ASSERT_TRUE(reader.parseFile((dir / "shaders" / "shaders.xml").string()));
    runTasks(manager);
    for (const std::string& file : platform::listFiles((dir / "shaders").string(), ".fx")) {
        SCOPED_TRACE(file);
        std::vector<char> source;
        ASSERT_TRUE(platform::readWholeFile((dir / "shaders" / file).string(), source));
        gpu::EffectCompileOutput out = gpu::compileEffect(std::string_view(source.data(), source.size()), {}, file);
        ASSERT_EQ(out.result, gpu::EffectResult::Ok) << out.errors;
        // The technique names are read straight from the compiled blob, so no effect or device is
        // needed for this check.
        gpu::EffectDesc desc;
        ASSERT_TRUE(gpu::readEffectBlob(out.blob.data(), out.blob.size(), desc));
        // Hides the fixture's owner, the load counter, for the rest of this loop. It is found by
        // file name: defaultShader has the name def, so it matches def.fx.
        const Shader* owner = nullptr;
        for (const TechniqueRequest& r : kRequired)
            if (manager.findShader(r.shader) && manager.findShader(r.shader)->getName() + ".fx" == file)
                owner = manager.findShader(r.shader);
        // The search goes through kRequired only, so a new .fx file needs a row there as well as
        // an entry in the list.
        ASSERT_NE(owner, nullptr) << "no effect of shaders.xml reads this file";
        for (const gpu::TechniqueDesc& t : desc.techniques) {
            bool listed = false;
            // techniqueUseName turns the technique's name into the form the list uses, so the two
            // can be compared directly.
            for (const ShaderUseMap& m : owner->getUseMaps())
                listed = listed || m.name == techniqueUseName(t.name);
            EXPECT_TRUE(listed) << t.name;
        }
    }
}

} // namespace
