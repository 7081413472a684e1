// Picture decoding: the DDS reader over hand-made files, DXT block
// decompression, and the stb path.

#include "platform/gpu/Image.h"

#include "DdsFiles.h"

#include <gtest/gtest.h>

using namespace gpu;
using ddsfiles::DdsSpec;
using ddsfiles::fourCC;
using ddsfiles::makeDds;

namespace {

// One row of the reader table: spec builds the file, truncateBy damages it, and the fields after
// ok are the expected result. They are compared only when ok is true, so refused rows leave them
// zero or empty.
struct DdsCase {
    const char* name;
    DdsSpec spec;
    // Cutting happens after the file is built, so the header still announces the full picture.
    // With -100 the file keeps 100 bytes, fewer than the 128 that the DDS magic and header take.
    int truncateBy; // bytes cut from the end (or, if negative, file cut to -truncateBy bytes)
    bool ok;
    PixelFormat format;
    TextureKind kind;
    uint32_t levels;
    // Needs at least as many entries as levels, because the check loop indexes it by mip without a
    // bounds test.
    std::vector<size_t> levelSizes; // of face 0
};

TEST(DdsReader, TableOfFiles)
{
    const uint32_t dxt1 = fourCC("DXT1"), dxt3 = fourCC("DXT3"), dxt5 = fourCC("DXT5");
    // Expected sizes follow from blocks of 4x4 texels: 8 bytes each for DXT1, 16 for DXT3 and
    // DXT5. An 8x8 DXT5 level has four blocks, so 64 bytes, and its 4x4 mip has one, so 16. The
    // uncompressed 4x2 row is 4 * 2 * 4 = 32.
    const DdsCase cases[] = {
        {"dxt1 4x4", {4, 4, 1, dxt1}, 0, true, PixelFormat::DXT1, TextureKind::Texture2D, 1, {8}},
        {"dxt5 8x8 two mips", {8, 8, 2, dxt5}, 0, true, PixelFormat::DXT5, TextureKind::Texture2D, 2, {64, 16}},
        {"dxt3 2x2 rounds up to one block",
         {2, 2, 1, dxt3},
         0,
         true,
         PixelFormat::DXT3,
         TextureKind::Texture2D,
         1,
         {16}},
        {"argb 4x2", {4, 2, 1, 0}, 0, true, PixelFormat::RGBA8, TextureKind::Texture2D, 1, {32}},
        {"cube six faces",
         [=] {
             // Levels of 4x4, 2x2 and 1x1 each round up to one DXT1 block, which is why the row
             // expects 8 bytes three times. Three is also the longest chain a 4x4 picture can
             // have; the later row that asks for four is refused.
             DdsSpec s{4, 4, 3, dxt1};
             s.cube = true;
             return s;
         }(),
         0,
         true,
         PixelFormat::DXT1,
         TextureKind::Cube,
         3,
         {8, 8, 8}},
        {"truncated header", {4, 4, 1, dxt1}, -100, false, {}, {}, 0, {}},
        {"truncated surfaces", {8, 8, 2, dxt5}, 1, false, {}, {}, 0, {}},
        {"truncated cube",
         [=] {
             // Six faces of one 8-byte block make 48 bytes of payload. Cutting 8 removes exactly
             // the last face, so five complete faces are still not accepted as a cube.
             DdsSpec s{4, 4, 1, dxt1};
             s.cube = true;
             return s;
         }(),
         8,
         false,
         {},
         {},
         0,
         {}},
        {"unsupported compression", {4, 4, 1, fourCC("ATI2")}, 0, false, {}, {}, 0, {}},
        {"unsupported 16-bit layout",
         [] {
             // A red mask of 0xF800 covers bits 11 to 15, five bits instead of a whole byte.
             DdsSpec s;
             s.rMask = 0xF800;
             return s;
         }(),
         0,
         false,
         {},
         {},
         0,
         {}},
        {"cube missing faces",
         [=] {
             DdsSpec s{4, 4, 1, dxt1};
             s.cube = true;
             // 0x3C00 sets bits 10 to 13, four of the six DDS face flags, which occupy bits 10 to
             // 15. A cube with a partial set of faces must be refused.
             s.cubeFaces = 0x3C00;
             return s;
         }(),
         0,
         false,
         {},
         {},
         0,
         {}},
        {"mip count beyond chain", {4, 4, 4, dxt1}, 0, false, {}, {}, 0, {}},
        {"zero width", {0, 4, 1, dxt1}, 0, false, {}, {}, 0, {}},
    };
    for (const DdsCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = makeDds(c.spec);
        if (c.truncateBy > 0)
            file.resize(file.size() - size_t(c.truncateBy));
        if (c.truncateBy < 0)
            file.resize(size_t(-c.truncateBy));
        // Both modes must agree on success and on the described layout. A file with missing
        // surface bytes is therefore refused even when only its header is wanted.
        for (bool headerOnly : {false, true}) {
            Image image;
            std::string error;
            // A fatal assertion ends the whole test, so rows after the first wrong verdict do not
            // run. The trace names the row.
            ASSERT_EQ(readDds(file, image, &error, headerOnly), c.ok) << error;
            if (!c.ok) {
                EXPECT_FALSE(error.empty());
                continue;
            }
            EXPECT_EQ(image.pixelFormat, c.format);
            EXPECT_EQ(image.kind, c.kind);
            EXPECT_EQ(image.levels, c.levels);
            EXPECT_EQ(image.faces, c.kind == TextureKind::Cube ? 6u : 1u);
            // Fatal, because the level() calls below rely on the surface table having faces *
            // levels entries.
            ASSERT_EQ(image.surfaces.size(), size_t(image.faces) * image.levels);
            for (uint32_t m = 0; m < c.levels; ++m)
                EXPECT_EQ(image.level(0, m).size, c.levelSizes[m]);
            // The surface table is filled in both modes; the pixel bytes are present just when
            // headerOnly is false.
            EXPECT_EQ(image.data.empty(), headerOnly);
        }
    }
}

// Files whose headers say what they hold in the less common ways: read as
// they are stored, or refused with the reason.
TEST(DdsReader, HeadersAreReadAsTheFilesSay)
{
    const uint32_t dxt1 = fourCC("DXT1"), dxt5 = fourCC("DXT5");
    struct Case {
        const char* name;
        DdsSpec spec;
        // Holds the complete error text, compared for equality, so rewording a message in the
        // reader means changing the row too.
        const char* refused; // nullptr: read
        uint32_t levels;
        // The generated payload counts upwards from 0, so the first byte of a surface equals the
        // low byte of its offset. This proves that bytes() points where level() says. The offsets
        // used here stay below 256 and are unambiguous.
        uint32_t face; // a surface whose first byte tells its offset
        uint32_t mip;
        size_t offset;
    };
    const Case cases[] = {
        {"volume cap",
         [=] {
             DdsSpec s{4, 4, 1, dxt1};
             // 0x200000 is the DDS volume flag in caps2. The next row leaves that flag alone and
             // sets just a depth of 2, which must lead to the same refusal.
             s.caps2 = 0x200000;
             s.depth = 4;
             return s;
         }(),
         "DDS volume textures not supported", 0, 0, 0, 0},
        {"depth above 1",
         [=] {
             DdsSpec s{4, 4, 1, dxt1};
             s.depth = 2;
             return s;
         }(),
         "DDS volume textures not supported", 0, 0, 0, 0},
        {"depth of 1 is flat",
         [=] {
             DdsSpec s{4, 4, 1, dxt1};
             s.depth = 1;
             return s;
         }(),
         nullptr, 1, 0, 0, 0},
        {"2D chain with the mipmap cap but no count flag",
         [=] {
             DdsSpec s{8, 8, 2, dxt5};
             // With the count flag off, the mipmap cap has to be enough for the count to be
             // believed. Level 1 then starts after the four 16-byte blocks of level 0, at offset
             // 64.
             s.mipCountFlag = false;
             s.mipMapCap = true;
             return s;
         }(),
         nullptr, 2, 0, 1, 64},
        {"cube chain with the mipmap cap but no count flag",
         [=] {
             DdsSpec s{4, 4, 3, dxt1};
             s.cube = true;
             // The chain length matters for every face after the first. Three levels of 8 bytes
             // put face 1 at 24; a reader that took the file for single-level would look for it at
             // 8.
             s.mipCountFlag = false;
             s.mipMapCap = true;
             return s;
         }(),
         nullptr, 3, 1, 0, 24},
        {"2D chain with a count and neither flag nor cap",
         [=] {
             DdsSpec s{8, 8, 2, dxt5};
             // Neither header field vouches for the count here, but the 64 + 16 bytes of both
             // levels are stored, so two levels are expected.
             s.mipCountFlag = false;
             return s;
         }(),
         nullptr, 2, 0, 1, 64},
        {"stray count, no chain stored",
         [=] {
             DdsSpec s{8, 8, 3, dxt5};
             s.mipCountFlag = false;
             // The header counts three levels while just the 64 bytes of level 0 are stored.
             // Without flag or cap the count is dropped and one level is read, in contrast to the
             // next row, where the cap makes the same kind of shortage an error.
             s.storedMips = 1;
             return s;
         }(),
         nullptr, 1, 0, 0, 0},
        {"mipmap cap with the chain cut short",
         [=] {
             DdsSpec s{8, 8, 3, dxt5};
             s.mipCountFlag = false;
             s.mipMapCap = true;
             // Three levels need 64 + 16 + 16 = 96 bytes and two give 80. Since the cap declares a
             // chain, the file is refused and not shortened to the levels that fit.
             s.storedMips = 2;
             return s;
         }(),
         "DDS file shorter than its surfaces", 0, 0, 0, 0},
        {"DX10 header", {4, 4, 1, fourCC("DX10")}, "DX10 header not supported", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        std::string error;
        ASSERT_EQ(readDds(makeDds(c.spec), image, &error), c.refused == nullptr) << error;
        if (c.refused) {
            EXPECT_EQ(error, c.refused);
            continue;
        }
        EXPECT_EQ(image.levels, c.levels);
        EXPECT_EQ(image.level(c.face, c.mip).offset, c.offset);
        EXPECT_EQ(image.bytes(c.face, c.mip)[0], uint8_t(c.offset));
    }
}

TEST(DdsReader, CubeFacesAreLaidOutFaceMajorAndBytesCopiedInPlace)
{
    DdsSpec spec{4, 4, 2, fourCC("DXT1")};
    spec.cube = true;
    const std::vector<uint8_t> file = makeDds(spec);
    Image image;
    ASSERT_TRUE(readDds(file, image, nullptr));
    // Each face holds 8 + 8 bytes; face 2's first level starts 32 bytes in.
    EXPECT_EQ(image.level(2, 0).offset, 32u);
    EXPECT_EQ(image.bytes(2, 0)[0], 32);
    // 5 * 16 + 8 + 7 = 95 is the last byte of the 96-byte payload, so this also checks that the
    // copy reaches the end.
    EXPECT_EQ(image.bytes(5, 1)[7], 5 * 16 + 8 + 7);
}

TEST(DdsReader, UncompressedLayoutsBecomeRgbaBytes)
{
    struct Case {
        const char* name;
        uint32_t rMask, bMask, aMask;
        bool alpha;
        // Names the channels the file has, not the order of image.data. The third row stores
        // R,G,B,A yet reports A8R8G8B8, since decoding brings each layout to RGBA bytes.
        Format fileFormat;
        // Masks apply to a little-endian 32-bit pixel: red mask 0x00FF0000 picks byte 2, green
        // 0x0000FF00 byte 1, blue 0x000000FF byte 0. That gives {2, 1, 0, 3} for the first row;
        // without alpha the last channel becomes 255.
        uint8_t expect[4]; // first pixel after decoding; payload bytes are 0, 1, 2, 3
    } cases[] = {
        {"A8R8G8B8 stored B,G,R,A", 0x00FF0000, 0x000000FF, 0xFF000000, true, Format::A8R8G8B8, {2, 1, 0, 3}},
        {"X8R8G8B8 is opaque", 0x00FF0000, 0x000000FF, 0, false, Format::X8R8G8B8, {2, 1, 0, 255}},
        {"A8B8G8R8 stored R,G,B,A", 0x000000FF, 0x00FF0000, 0xFF000000, true, Format::A8R8G8B8, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DdsSpec spec{1, 1, 1, 0, c.rMask, 0x0000FF00, c.bMask, c.aMask, c.alpha};
        Image image;
        ASSERT_TRUE(readDds(makeDds(spec), image, nullptr));
        EXPECT_EQ(image.fileFormat, c.fileFormat);
        ASSERT_EQ(image.data.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(image.data[i], c.expect[i]) << "channel " << i;
    }
}

TEST(Dxt, BlocksDecompressToTheirPalettes)
{
    // c0 = pure red (0xF800), c1 = pure blue (0x001F); row 0 uses indices 0,1,2,3.
    const std::vector<uint8_t> dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0b11100100, 0, 0, 0};
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decompressDxt(PixelFormat::DXT1, 4, 4, dxt1, rgba));
    ASSERT_EQ(rgba.size(), 64u);
    // Captures rgba by reference, so it reads whichever block was decoded last. The row width of 4
    // is fixed, which limits it to the 4x4 decodes in this test.
    auto px = [&](int x, int y) {
        return std::vector<uint8_t>(rgba.begin() + (y * 4 + x) * 4, rgba.begin() + (y * 4 + x) * 4 + 4);
    };
    EXPECT_EQ(px(0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(px(1, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
    // Index 2 is two thirds c0 plus one third c1: red 2 * 255 / 3 = 170, blue 255 / 3 = 85. Index
    // 3 swaps the weights. Indices are packed from the low bits up, so 0b11100100 reads 0, 1, 2, 3
    // from left to right.
    EXPECT_EQ(px(2, 0), (std::vector<uint8_t>{170, 0, 85, 255}));
    EXPECT_EQ(px(3, 0), (std::vector<uint8_t>{85, 0, 170, 255}));
    EXPECT_EQ(px(3, 3), (std::vector<uint8_t>{255, 0, 0, 255}));

    // c0 <= c1: three colours and transparent black at index 3.
    const std::vector<uint8_t> punch = {0x1F, 0x00, 0x00, 0xF8, 0b11000000, 0, 0, 0};
    // The same two colours in swapped order: c0 = 0x001F is now below c1 = 0xF800, and that
    // comparison alone selects the palette with transparency. 0b11000000 gives index 3 to the
    // fourth texel of row 0.
    ASSERT_TRUE(decompressDxt(PixelFormat::DXT1, 4, 4, punch, rgba));
    EXPECT_EQ(px(3, 0), (std::vector<uint8_t>{0, 0, 0, 0}));

    // DXT5: alpha endpoints 255 and 0, first texel index 1 (= 0), second index 2 (= (6*255+0)/7).
    std::vector<uint8_t> dxt5 = {255, 0, 0b00010001, 0, 0, 0, 0, 0};
    // A DXT5 block is 8 bytes of alpha followed by 8 bytes of colour laid out as in DXT1, so the
    // earlier block can be appended unchanged.
    dxt5.insert(dxt5.end(), dxt1.begin(), dxt1.end());
    ASSERT_TRUE(decompressDxt(PixelFormat::DXT5, 4, 4, dxt5, rgba));
    EXPECT_EQ(px(0, 0)[3], 0);
    // 6 * 255 / 7 is 218.57, and the decoder is expected to truncate, not round. Alpha indices are
    // three bits wide, low bits first: 0b00010001 yields 1, then 2, then 0, which is why the third
    // texel has the first endpoint, 255.
    EXPECT_EQ(px(1, 0)[3], 218);
    EXPECT_EQ(px(2, 0)[3], 255);

    // A short block list is refused, not read past.
    EXPECT_FALSE(decompressDxt(PixelFormat::DXT1, 8, 8, dxt1, rgba));
}

TEST(Dxt, SizesBelowOneBlockDecodeTheTopLeftTexels)
{
    const std::vector<uint8_t> dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0b01000100, 0, 0, 0};
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(decompressDxt(PixelFormat::DXT1, 2, 1, dxt1, rgba));
    // Output is sized by the picture, 2 * 1 * 4 bytes, not by the 64 bytes of a full decoded
    // block. Byte 6 is the blue channel of the second pixel.
    ASSERT_EQ(rgba.size(), 8u);
    EXPECT_EQ(rgba[0], 255); // index 0: red
    EXPECT_EQ(rgba[6], 255); // index 1: blue
}

TEST(StbPictures, TgaDecodesTopRowFirstAsRgba)
{
    // 2x2: top row red, green; bottom row blue, half-transparent white.
    const std::vector<uint8_t> bgra = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 128};
    Image image;
    std::string error;
    ASSERT_TRUE(decodeImage(ddsfiles::makeTga(2, 2, bgra), image, &error)) << error;
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.fileFormat, Format::A8R8G8B8);
    const std::vector<uint8_t> expect = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    // Red is stored as 0, 0, 255 and must come out as 255, 0, 0. The 128 in the last pixel shows
    // that alpha is carried over unchanged.
    EXPECT_EQ(image.data, expect);
}

// Pictures stored in the other row or column order come out as they look.
TEST(StbPictures, RowAndColumnOrderOfTheFileIsHonoured)
{
    // 2x2: top row red, green; bottom row blue, white.
    const std::vector<uint8_t> expect = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    // The same TGA rows stored right to left (descriptor bit 4).
    const std::vector<uint8_t> mirrored = {0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255};
    std::vector<uint8_t> rightToLeft = ddsfiles::makeTga(2, 2, mirrored);
    // Byte 17 is the last of the 18-byte TGA header. The bit is added with |= to keep what makeTga
    // already wrote there.
    rightToLeft[17] |= 0x10;
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"bottom-up BMP", ddsfiles::makeBmp(2, 2, rgb, false)},
        {"top-down BMP", ddsfiles::makeBmp(2, 2, rgb, true)},
        {"right-to-left TGA", rightToLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        std::string error;
        ASSERT_TRUE(decodeImage(c.file, image, &error)) << error;
        EXPECT_EQ(image.width, 2u);
        EXPECT_EQ(image.height, 2u);
        EXPECT_EQ(image.data, expect);
    }
}

TEST(StbPictures, GarbageAndEmptyFilesAreRejected)
{
    Image image;
    std::string error;
    EXPECT_FALSE(decodeImage({}, image, &error));
    const std::vector<uint8_t> garbage(64, 0x5A);
    EXPECT_FALSE(decodeImage(garbage, image, &error));
    EXPECT_FALSE(error.empty());
    // A refused file must not leave partial pixels behind in the caller's image.
    EXPECT_TRUE(image.data.empty());
}

} // namespace

#include "platform/gpu/ImageWriter.h"

namespace {

// Red grows to the right and green downwards, so swapped axes or flipped rows show up as
// differences. Division is by w, not w - 1: at width 16 the last red value is 15 * 255 / 16 = 239.
// Blue and alpha are constant.
std::vector<uint8_t> gradient(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 255 / w), uint8_t(y * 255 / h), 90, 200});
    return rgba;
}

// Returns the largest difference of a single byte. Vectors of unequal size give 999, above the
// possible maximum of 255, so a size mismatch fails any tolerance used here.
int maxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return a.size() == b.size() ? worst : 999;
}

TEST(ImageWriter, WrittenFilesReadBackThroughTheReaders)
{
    const std::vector<uint8_t> rgba = gradient(16, 8);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        Format format;
        // A full chain for 16x8 is 16x8, 8x4, 4x2, 2x1, 1x1: five levels. Files written without a
        // chain, and the TGA and JPG, report one.
        uint32_t levels;
        int tolerance; // per channel, level 0 after decompression
    } cases[] = {
        {"DXT1 with chain", encodeDds(rgba, 16, 8, DdsEncoding::DXT1, true), Format::DXT1, 5, 40},
        {"DXT5 one level", encodeDds(rgba, 16, 8, DdsEncoding::DXT5, false), Format::DXT5, 1, 40},
        {"ARGB exact", encodeDds(rgba, 16, 8, DdsEncoding::A8R8G8B8, true), Format::A8R8G8B8, 5, 0},
        {"TGA exact", encodeTga(rgba, 16, 8), Format::A8R8G8B8, 1, 0},
        {"JPG close", encodeJpg(rgba, 16, 8, 95), Format::X8R8G8B8, 1, 80},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        std::string error;
        ASSERT_TRUE(decodeImage(c.file, image, &error)) << error;
        EXPECT_EQ(image.fileFormat, c.format);
        EXPECT_EQ(image.levels, c.levels);
        // Has to come before the comparison, since bytes() of a DXT image are blocks until then.
        // It must also succeed for the images that are already uncompressed.
        ASSERT_TRUE(decompressImage(image));
        std::vector<uint8_t> level0(image.bytes(0, 0).begin(), image.bytes(0, 0).end());
        // DXT1 and JPG return their own alpha, so it is overwritten with the constant 200 from
        // gradient() and the tolerance judges colour alone.
        if (c.format == Format::DXT1 || c.format == Format::X8R8G8B8)
            for (size_t i = 3; i < level0.size(); i += 4)
                level0[i] = 200; // no alpha stored
        EXPECT_LE(maxDifference(level0, rgba), c.tolerance);
    }
}

TEST(ImageWriter, CubeMapsKeepTheirFaceOrder)
{
    std::vector<std::vector<uint8_t>> faces;
    std::span<const uint8_t> spans[6];
    for (uint8_t f = 0; f < 6; ++f) {
        faces.emplace_back(4 * 4 * 4, uint8_t(f * 40));
    }
    // The spans borrow from faces, which therefore has to stay alive and unresized until
    // encodeDdsCube has returned.
    for (int f = 0; f < 6; ++f)
        spans[f] = faces[size_t(f)];
    Image image;
    ASSERT_TRUE(decodeImage(encodeDdsCube(spans, 4, DdsEncoding::A8R8G8B8), image, nullptr));
    EXPECT_EQ(image.kind, TextureKind::Cube);
    // Each face is filled with its own value, 0, 40, 80 up to 200, so two exchanged faces cannot
    // pass.
    for (uint32_t f = 0; f < 6; ++f)
        EXPECT_EQ(image.bytes(f, 0)[0], f * 40);
}

} // namespace
