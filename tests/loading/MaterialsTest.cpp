/*
 * Checks how material XML turns into materials with channels, texture slots, float values and
 * shader defines. The fixture reads two files into one cache, and each test looks up a material by
 * name and compares its parts with literal lists. Reading a file requests its textures, but the
 * tasks are never run, so the tests see which textures were registered and of which kind, not
 * their contents. The last test writes its own files and checks the log.
 */
#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "render/device/CubeMap.h"
#include "render/device/Material.h"
#include "platform/core/Log.h"
#include "render/device/Texture.h"
#include "tests/support/MaterialSlots.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Defines = testsupport::DefineList;

// Dereferences its argument, so a lookup that may give null has to be checked first.
Defines definesOf(const Material* material) { return testsupport::definesOf(*material); }

// The material files of tests/loading/data read into a cache of their own;
// the texture requests stay queued (the files are not there).
class MaterialsTest : public ::testing::Test {
protected:
    // The order is part of the test: materials_lod.xml comes first, so its "rock" must win over
    // the one in materials.xml. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(cache.loadMaterials(&scene, folder + "materials_lod.xml"));
        ASSERT_TRUE(cache.loadMaterials(&scene, folder + "materials.xml"));
    }
    static std::vector<std::string> textureNames(const MaterialProperty& p) { return testsupport::textureNames(p); }
    static std::vector<std::pair<std::string, float>> floats(const MaterialProperty& p)
    {
        return testsupport::floatsOf(p);
    }

    // Ends in a slash because file names are appended to it directly.
    const std::string folder = std::string(NIMBRELS_SOURCE_DIR) + "/tests/loading/data/";
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    LoaderCounter scene;
};

} // namespace

TEST_F(MaterialsTest, TheFirstFileToNameAMaterialKeepsIt)
{
    Material* rock = cache.getMaterial("rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->getShaderName(), "lodShader");
    EXPECT_EQ(rock->getTechniqueName(), "lodTechnique");
    EXPECT_FALSE(rock->hasProperty(kChannelBump)); // nothing of the later definition

    Material* unnamed = cache.getMaterial("defaultNameMaterial");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->getShaderName(), "defaultShader");
    EXPECT_EQ(unnamed->getTechniqueName(), "defaultShader");
}

// One texture channel yields a float, a texture slot and two defines, all numbered 0. They have to
// agree, since they describe the same slot.
TEST_F(MaterialsTest, APlainTextureChannelGivesItsSlotsAndDefines)
{
    const MaterialProperty* diffuse = cache.getMaterial("rock")->getProperty(kChannelDiffuse);
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(floats(*diffuse), (std::vector<std::pair<std::string, float>>{{"diffuseAmount_0", 1.0f}}));
    EXPECT_EQ(textureNames(*diffuse), std::vector<std::string>{"diffuseTex_0"});
    EXPECT_EQ(definesOf(cache.getMaterial("rock")),
              (Defines{{"DIFFUSEMAP_0_MAP", "1"}, {"DIFFUSEMAP_0_CHANNEL", "0"}}));

    // The texture is requested beside the material file, counted for the scene.
    InterfaceTexture* texture = cache.findTexture(folder + "materials\\rock_lod.dds");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(diffuse->textures[0].texture, texture);
    // findTexture can return either kind, so the cast confirms that a plain texture was made and
    // not a cube map.
    EXPECT_NE(dynamic_cast<Texture*>(texture), nullptr);
    // No task is completed in this fixture, so the requests stay on the scene's count.
    EXPECT_GT(scene.getPending(), 0);
}

// In a mix the two children are numbered 10 and 11 while the mask has 0. The same numbers appear
// in the slot names and in the defines, so both must change together.
TEST_F(MaterialsTest, MixAndBumpImportTheirChildrenAndNumbers)
{
    Material* mossy = cache.getMaterial("mossy");
    ASSERT_NE(mossy, nullptr);
    const MaterialProperty* diffuse = mossy->getProperty(kChannelDiffuse);
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(textureNames(*diffuse), (std::vector<std::string>{"diffuseTex_10", "diffuseTex_11", "diffuseTexMask_0"}));
    // The second child uses UV set 1, which returns below as the value of DIFFUSEMAP_11_CHANNEL.
    EXPECT_EQ(diffuse->textures[1].uvSet, 1);
    EXPECT_EQ(diffuse->textures[2].texture, cache.findTexture(folder + "materials\\blend.dds"));

    const MaterialProperty* specular = mossy->getProperty(kChannelSpecular);
    ASSERT_NE(specular, nullptr);
    EXPECT_EQ(floats(*specular), (std::vector<std::pair<std::string, float>>{{"specularAmount_0", 0.5f}}));

    const MaterialProperty* bump = mossy->getProperty(kChannelBump);
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(textureNames(*bump), std::vector<std::string>{"bumpTex_0"});
    // The bump channel carries its two spin values besides the amount, each with the slot number
    // at the end of its name.
    EXPECT_EQ(floats(*bump), (std::vector<std::pair<std::string, float>>{
                                 {"bumpAmount_0", 1.0f}, {"bumpMultSpin_0", 3.0f}, {"bumpSpin_0", 2.0f}}));
    EXPECT_FALSE(mossy->hasProperty(kChannelOpacity)); // unknown type builds nothing

    // Defines in channel order, children first.
    EXPECT_EQ(definesOf(mossy), (Defines{{"DIFFUSEMAP_10_MAP", "1"},
                                         {"DIFFUSEMAP_10_CHANNEL", "0"},
                                         {"DIFFUSEMAP_11_MAP", "1"},
                                         {"DIFFUSEMAP_11_CHANNEL", "1"},
                                         {"DIFFUSEMAPMASK_0_MAP", "1"},
                                         {"DIFFUSEMAPMASK_0_CHANNEL", "0"},
                                         {"SPECULARMAP_0_MAP", "1"},
                                         {"SPECULARMAP_0_CHANNEL", "0"},
                                         {"BUMPMAP_0_MAP", "1"},
                                         {"BUMPMAP_0_CHANNEL", "0"}}));
}

// Following such a reference without a limit would never end. The import stops instead, the
// material is still made, and its diffuse channel holds a single mask slot.
TEST_F(MaterialsTest, AnImporterNamingItselfIsImportedOnce)
{
    Material* loop = cache.getMaterial("loop");
    ASSERT_NE(loop, nullptr);
    const MaterialProperty* diffuse = loop->getProperty(kChannelDiffuse);
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(textureNames(*diffuse), std::vector<std::string>{"diffuseTexMask_10"});
}

// Cube maps differ in three places: the slot name has "Cub" where a texture has "Tex", the define
// contains "_C_MAP_", and the requested object is a CubeMap.
TEST_F(MaterialsTest, ACubeMapChannelUsesTheCubeNames)
{
    Material* sky = cache.getMaterial("sky");
    ASSERT_NE(sky, nullptr);
    const MaterialProperty* reflection = sky->getProperty(kChannelReflection);
    ASSERT_NE(reflection, nullptr);
    EXPECT_EQ(textureNames(*reflection), std::vector<std::string>{"reflectionCub_0"});
    EXPECT_EQ(definesOf(sky), (Defines{{"REFLECTION_C_MAP_0_MAP", "1"}, {"REFLECTION_C_MAP_0_CHANNEL", "0"}}));
    EXPECT_NE(dynamic_cast<CubeMap*>(reflection->textures[0].texture), nullptr);
}

// The result is false for a file that cannot be found, which is what the assertions in SetUp()
// rely on.
TEST_F(MaterialsTest, AMissingFileLoadsNothing)
{
    EXPECT_FALSE(cache.loadMaterials(&scene, folder + "no_such_materials.xml"));
}

TEST(MaterialFileReports, ATextureAMaterialNamesThatIsMissingIsReported)
{
    testsupport::TempFolder folder("materialreport", true);
    std::filesystem::create_directories("data/materials");
    // Only roca.tga is created, so of the two materials below just musgo names a file that is not
    // there.
    std::ofstream("data/materials/roca.tga") << "tga";
    std::ofstream("data/materials.xml") << R"(<materials version="2">
      <material name="roca"><diffuse type="texture" map="roca.tga"/></material>
      <material name="musgo"><diffuse type="texture" map="musgo.dds"/></material>
    </materials>)";
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    LoaderCounter scene;
    platform::LogCapture trace;
    // Map names are looked up in the "materials" folder beside the XML file, so musgo.dds becomes
    // .\\data\\materials\\musgo.dds. The report gives that path together with the XML path as it
    // was passed in. A missing texture does not make the load fail.
    ASSERT_TRUE(cache.loadMaterials(&scene, ".\\data\\materials.xml"));
    EXPECT_EQ(
        trace.count(".\\data\\materials.xml: material musgo names .\\data\\materials\\musgo.dds, which is missing"),
        1u);
    EXPECT_EQ(trace.count("which is missing"), 1u) << "roca.tga is there";
    EXPECT_NE(cache.getMaterial("musgo"), nullptr) << "the material is still made";
}
