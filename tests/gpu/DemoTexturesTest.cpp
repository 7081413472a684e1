// The generated demo pictures in the game folder decode, with the kinds and
// formats the data expects of them.

#include "platform/core/FileSystem.h"
#include "platform/gpu/Image.h"

#include <gtest/gtest.h>

#include <string>

using namespace gpu;

namespace {

// Walks a table of picture files under the game's materials folder, reads each one whole into
// memory and runs it through the image decoder. The decoded kind, file format and presence of mip
// levels are compared with the row, and the picture then goes through decompressImage. A read or
// decode that fails ends the whole test, so the rows after it go unchecked, while a wrong kind or
// format is recorded and the walk goes on.
TEST(DemoTextures, EveryGeneratedPictureDecodes)
{
    const std::string materials = std::string(NIMBRELS_GAME_DIR) + "/data/materials/";
    const struct {
        const char* file;
        TextureKind kind;
        Format format;
        bool mips;
    } cases[] = {
        {"roca.dds", TextureKind::Texture2D, Format::DXT1, true},
        {"hierba.dds", TextureKind::Texture2D, Format::DXT5, true},
        {"additional textures/interiorCanon.tga", TextureKind::Texture2D, Format::A8R8G8B8, false},
        {"nubes1_cube.dds", TextureKind::Cube, Format::DXT5, false},
        {"additional textures/cubemap.dds", TextureKind::Cube, Format::DXT1, false},
        {"lightmaps/casa_lm.dds", TextureKind::Texture2D, Format::DXT1, true},
        {"normals/piedra_n.dds", TextureKind::Texture2D, Format::DXT1, true},
        {"default.jpg", TextureKind::Texture2D, Format::X8R8G8B8, false},
        {"additional textures/cubemap_fog.dds", TextureKind::Cube, Format::DXT1, false},
        {"additional textures/warning.dds", TextureKind::Texture2D, Format::DXT5, false},
        {"additional textures/lensFlare1.dds", TextureKind::Texture2D, Format::DXT5, true},
        {"additional textures/overlayMenu_16_9_da.dds", TextureKind::Texture2D, Format::DXT5, false},
        {"additional textures/overlayMenu_4_3_da.dds", TextureKind::Texture2D, Format::DXT5, false},
        {"additional textures/screenshotDesenfocado_16_9.dds", TextureKind::Texture2D, Format::DXT1, false},
        {"additional textures/screenshotDesenfocado_4_3.dds", TextureKind::Texture2D, Format::DXT1, false},
        {"additional textures/loadingCirculo.dds", TextureKind::Texture2D, Format::DXT5, false},
        {"additional textures/logo.dds", TextureKind::Texture2D, Format::DXT5, false},
    };
    for (const auto& c : cases) {
        // The rows share the same assertion lines, so without the trace a failure would not tell
        // which picture caused it.
        SCOPED_TRACE(c.file);
        std::vector<char> bytes;
        ASSERT_TRUE(platform::readWholeFile(materials + c.file, bytes));
        Image image;
        std::string error;
        ASSERT_TRUE(decodeImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, image, &error))
            << error;
        EXPECT_EQ(image.kind, c.kind);
        EXPECT_EQ(image.fileFormat, c.format);
        // Compares two booleans, not a count: 1 level gives false, 2 or more give true.
        EXPECT_EQ(image.levels > 1, c.mips);
        EXPECT_TRUE(decompressImage(image));
    }
}

} // namespace
