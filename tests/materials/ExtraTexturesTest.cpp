// The extra-texture list: every listed picture is requested beside the list
// and handed to the renderer's uploads, once per element; the end of "extra"
// ends the requests.

#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "resources/XMLImporterTextures.h"
#include "render/device/CubeMap.h"
#include "render/device/Texture.h"

#include "FakeUploads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ExtraTextures : public ::testing::Test {
protected:
    const std::string folder = std::string(NIMBRELS_SOURCE_DIR) + "/tests/materials/data/";
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    LoaderCounter game;
    FakeUploads uploads;
};

} // namespace

TEST_F(ExtraTextures, EveryElementRequestsItsPictureAndHandsItToTheUploads)
{
    XMLImporterTextures reader(cache, &game, &uploads);
    ASSERT_TRUE(reader.parseFile(folder + "extraTextures.xml"));

    InterfaceTexture* warning = cache.findTexture(LoadManager::textureKey(folder + "warning.dds"));
    InterfaceTexture* canon = cache.findTexture(LoadManager::textureKey(folder + "interiorCanon.tga"));
    InterfaceTexture* fog = cache.findTexture(LoadManager::textureKey(folder + "cubemap_fog.dds"));
    InterfaceTexture* unnamed = cache.findTexture(LoadManager::textureKey(folder + "ERROR"));
    ASSERT_NE(warning, nullptr);
    ASSERT_NE(canon, nullptr);
    ASSERT_NE(fog, nullptr);
    ASSERT_NE(unnamed, nullptr); // an element without a name asks for "ERROR"
    EXPECT_NE(dynamic_cast<Texture*>(warning), nullptr);
    EXPECT_NE(dynamic_cast<Texture*>(canon), nullptr);
    EXPECT_NE(dynamic_cast<CubeMap*>(fog), nullptr);

    // One upload entry per element, the repeated name included; one load each.
    EXPECT_EQ(uploads.textures, (std::vector<InterfaceTexture*>{warning, canon, fog, warning, unnamed}));
    EXPECT_EQ(cache.getTextureCount(), 4u);
    EXPECT_EQ(pending.size(), 4u);
    EXPECT_EQ(game.getPending(), 4);

    // After the end of "extra" nothing is requested.
    EXPECT_EQ(cache.findTexture(folder + "late.dds"), nullptr);
    EXPECT_EQ(cache.findTexture(folder + "lateCube.dds"), nullptr);
}

TEST_F(ExtraTextures, WithoutAnUploadListTheTexturesAreStillRequested)
{
    XMLImporterTextures reader(cache, nullptr, nullptr);
    ASSERT_TRUE(reader.parseFile(folder + "extraTextures.xml"));
    EXPECT_EQ(cache.getTextureCount(), 4u);
    EXPECT_FALSE(reader.parseFile(folder + "no_such_list.xml"));
}
