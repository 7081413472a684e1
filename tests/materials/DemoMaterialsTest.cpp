// The demo's material files and extra-texture list in the game folder: they
// read, every picture they name loads and decodes as the kind it is asked
// for (a missing one would leave a slot empty or an overlay blank), and the
// names the code looks up are there.

#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "resources/XMLImporterTextures.h"
#include "engine/xml/XMLImporter.h"
#include "platform/gpu/Image.h"
#include "render/device/CubeMap.h"
#include "render/device/Material.h"
#include "render/device/Texture.h"

#include "FakeUploads.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The material names a file defines.
class MaterialNames final : public XMLImporter {
public:
    // Reads the material files a second time just to list the names. The list keeps duplicates,
    // which a lookup by name could not reveal, and a material without a name gets the placeholder
    // "defaultNameMaterial".
    MaterialNames()
    {
        registerElement("material", [this](std::string_view, const XMLAttributes& a) {
            names.push_back(getAttributeString(a, "name", "defaultNameMaterial"));
        });
    }
    std::vector<std::string> names;
};

// The set-up only queues the loads; a test that needs the picture data calls loadEverything().
// Pictures named by the materials count on world, those of the extra list on game. A failed ASSERT
// in the set-up keeps the test body from running.
class DemoMaterials : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cache.loadMaterials(&world, data + "materials_lod.xml"));
        ASSERT_TRUE(cache.loadMaterials(&world, data + "materials.xml"));
        // The importer lives only until the set-up ends; the pictures it requested stay reachable
        // through the cache and the list in uploads.
        XMLImporterTextures extra(cache, &game, &uploads);
        ASSERT_TRUE(extra.parseFile(data + "materials\\additional textures\\extraTextures.xml"));
    }

    // Runs every queued load here, as the loader thread and the step would.
    void loadEverything()
    {
        // Each task is popped, run, finished and deleted in one turn, so the finished queue is not
        // used. Tasks queued while another one finishes are picked up too, since the loop ends
        // only when pop returns null.
        while (std::unique_ptr<InterfaceTask> task = pending.pop()) {
            task->run();
            EXPECT_FALSE(task->hasFailed()) << task->getErrorText();
            task->finish();
        }
    }

    // The texture's bytes decode as a picture of its kind.
    static void expectPicture(const InterfaceTexture* texture, const std::string& name)
    {
        // Adds the picture's name to any failure below. A failed ASSERT leaves only this helper,
        // so the caller's loop goes on to the next picture.
        SCOPED_TRACE(name);
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(texture->isLoaded());
        const FileBuffer* bytes = texture->getFileBuffer();
        // Being loaded is not enough, because a texture whose file failed counts as loaded too;
        // the missing buffer is what gives it away.
        ASSERT_NE(bytes, nullptr) << "no bytes: the file did not load";
        gpu::Image image;
        std::string error;
        ASSERT_TRUE(
            gpu::decodeImage({reinterpret_cast<const uint8_t*>(bytes->getData()), bytes->getSize()}, image, &error))
            << error;
        // The class of the object shows what was asked for, the decoded image what the file really
        // holds. A flat picture requested as a cube map, or the reverse, fails here.
        const bool cube = dynamic_cast<const CubeMap*>(texture) != nullptr;
        EXPECT_EQ(image.kind, cube ? gpu::TextureKind::Cube : gpu::TextureKind::Texture2D);
        EXPECT_TRUE(gpu::decompressImage(image));
    }

    const std::string data = std::string(NIMBRELS_GAME_DIR) + "/data/";
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    LoaderCounter world, game;
    FakeUploads uploads;
};

} // namespace

TEST_F(DemoMaterials, EveryPictureTheFilesNameLoadsAsItsKind)
{
    loadEverything();
    EXPECT_EQ(world.getPending(), 0);
    EXPECT_EQ(game.getPending(), 0);

    // Every slot of every material of both files.
    MaterialNames defined;
    ASSERT_TRUE(defined.parseFile(data + "materials_lod.xml"));
    ASSERT_TRUE(defined.parseFile(data + "materials.xml"));
    // A set drops repeats: the names a, b, a would give 2 against 3.
    EXPECT_EQ(std::set<std::string>(defined.names.begin(), defined.names.end()).size(), defined.names.size())
        << "a material name is defined twice: the later definition is silently dropped";
    size_t slots = 0;
    for (const std::string& name : defined.names) {
        const Material* material = cache.getMaterial(name);
        ASSERT_NE(material, nullptr) << name;
        EXPECT_FALSE(material->getProperties().empty()) << name;
        for (const auto& [channel, property] : material->getProperties())
            for (const auto& slot : property.textures) {
                expectPicture(slot.texture, name + ": " + slot.source);
                ++slots;
            }
    }
    // Without a lower bound the loops above would pass even if the materials had no textures at
    // all and nothing had been checked.
    EXPECT_GE(slots, 40u);

    // Every picture of the extra-texture list, each listed once.
    std::set<const InterfaceTexture*> seen;
    // The textures are compared by address: if one picture appeared twice among the 19, the set
    // would hold only 18.
    for (InterfaceTexture* texture : uploads.textures)
        seen.insert(texture);
    EXPECT_EQ(seen.size(), uploads.textures.size()) << "a picture is listed twice";
    EXPECT_EQ(uploads.textures.size(), 19u);
    for (InterfaceTexture* texture : uploads.textures)
        expectPicture(texture, "an extra texture");
}

// Nothing is loaded here: a texture can be found by name as soon as it has been requested, so
// reading the lists in the set-up is enough.
TEST_F(DemoMaterials, TheNamesTheCodeLooksUpAreThere)
{
    // Textures are found by the path they were requested with, so this prefix has to match the
    // list's folder, backslashes included.
    const std::string extra = data + "materials\\additional textures\\";
    for (const char* name : {"screenshotDesenfocado_16_9.dss", "screenshotDesenfocado_4_3.dss", "loadingCirculo.dss",
                             "fmod.dss", "bullet.dss", "cal3d.dss", "tarrowin.dss", "logo.dss", "lensFlare1.dds",
                             "overlayMenu_16_9_da.dds", "overlayMenu_4_3_da.dds", "warning.dds", "interiorCanon.tga",
                             "menuMarco.dds", "tutoPlaneo.dds", "tutoTeclado.dds", "tutoPad.dds", "titulo.dds"}) {
        const InterfaceTexture* texture = cache.findTexture(extra + name);
        // The cast gives null both for a name that is not there and for an object that is not a
        // Texture, so one check covers both.
        EXPECT_NE(dynamic_cast<const Texture*>(texture), nullptr) << name;
    }
    EXPECT_NE(dynamic_cast<const CubeMap*>(cache.findTexture(extra + "cubemap_fog.dds")), nullptr);
    // The skybox's cube map is the code's own request, never a listed texture.
    EXPECT_EQ(cache.findTexture(extra + "cubemap.dds"), nullptr);

    for (const char* name : {"skyboxNubes1_cubemap", "skyboxNubes2_cubemap", "golemPiedra", "golemTransf", "golem",
                             "01 - Default", "roca_lod", "islaLowMat", "planoNubes", "sol", "luna"})
        EXPECT_NE(cache.getMaterial(name), nullptr) << name;
    EXPECT_EQ(cache.getMaterial(".\\data\\materials\\additional textures\\cubemap.dds"), nullptr);
    // The placeholder name is the one MaterialNames falls back on; finding it in the cache would
    // mean that some material element has no name.
    EXPECT_EQ(cache.getMaterial("defaultNameMaterial"), nullptr) << "a material element without a name";

    const Material* dome = cache.getMaterial("skyboxNubes1_cubemap");
    EXPECT_EQ(dome->getShaderName(), "skybox");
    EXPECT_EQ(dome->getTechniqueName(), "skybox");
    // The next line follows this pointer, so a missing diffuse channel has to end the test here.
    ASSERT_NE(dome->getProperty(kChannelDiffuse), nullptr);
    EXPECT_EQ(dome->getProperty(kChannelDiffuse)->textures.at(0).parameter, "diffuseCub_0");

    // The channels that steer the passes.
    EXPECT_TRUE(cache.getMaterial("cristal")->hasProperty(kChannelOpacity));
    EXPECT_TRUE(cache.getMaterial("planoNubes")->hasProperty(kChannelOpacity));
    EXPECT_TRUE(cache.getMaterial("roca")->hasProperty(kChannelSpecularLevel));
    EXPECT_TRUE(cache.getMaterial("brillo")->hasProperty(kChannelReflection));
}

TEST_F(DemoMaterials, TheSkyboxCubeMapTheCodeAsksForIsACubeMap)
{
    // The request must come before loadEverything(), which only handles what is queued; it adds
    // the sky to the pictures already waiting from the set-up.
    CubeMap* sky = cache.getCubeMap(&game, data + "materials\\additional textures\\cubemap.dds");
    loadEverything();
    expectPicture(sky, "cubemap.dds");
}
