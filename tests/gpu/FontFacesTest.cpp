// The private font registry over FreeType: installing font files from
// memory, choosing a face by family, weight and italic flag, sizes, glyphs,
// and the thin createFont of the render context.

#include "platform/core/FileSystem.h"
#include "platform/gpu/FontFaces.h"
#include "render/device/ContextRender.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using namespace gpu;

namespace {

// The DejaVu faces of the Debian package fonts-dejavu-core (scripts/deps.sh).
const char* const kRegularFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A file that can't be read is reported with its path but does not stop the test, because ASSERT
// macros need a function returning void. The caller goes on with whatever was read.
std::vector<uint8_t> fileBytes(const char* path)
{
    std::vector<char> bytes;
    EXPECT_TRUE(platform::readWholeFile(path, bytes)) << path;
    return {bytes.begin(), bytes.end()};
}

// Installs both faces for one test and uninstalls them after.
struct Installed {
    // The tests here share this one registry, so a face left installed by one would change which
    // face the next one gets.
    FontFaces& faces = FontFaces::instance();
    FontResourceHandle regular, bold;
    Installed()
    {
        uint32_t count = 0;
        regular = faces.addMemoryFont(fileBytes(kRegularFile), &count);
        // Each file holds a single face, so one install must report exactly one.
        EXPECT_EQ(count, 1u);
        bold = faces.addMemoryFont(fileBytes(kBoldFile));
    }
    // A test may already have removed a face itself, as the lifetimes test does with regular; the
    // result of the second removal is ignored.
    ~Installed()
    {
        faces.removeMemoryFont(regular);
        faces.removeMemoryFont(bold);
    }
};

} // namespace

TEST(FontFaces, FilesThatAreNoFontsAreRefused)
{
    FontFaces& faces = FontFaces::instance();
    const size_t before = faces.installedFaceCount();
    const std::vector<uint8_t> junk(200, 0x41);
    // Starts at a value no refusal would give, so the 0 below proves that a refused install writes
    // the count.
    uint32_t count = 7;
    EXPECT_FALSE(faces.addMemoryFont(junk, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(faces.addMemoryFont({}));
    // Unlike the junk, these 64 bytes start as a real font does: the 12-byte TrueType header and
    // three whole 16-byte table records, with the tables themselves gone. The refusal has to come
    // from the missing data.
    std::vector<uint8_t> cut = fileBytes(kRegularFile);
    cut.resize(64);
    EXPECT_FALSE(faces.addMemoryFont(cut));
    // Compared with the count taken at the start, not with a fixed number, so the check holds
    // whatever was installed before.
    EXPECT_EQ(faces.installedFaceCount(), before);
    EXPECT_FALSE(faces.removeMemoryFont(FontResourceHandle{}));
}

TEST(FontFaces, TheFaceIsChosenByFamilyThenItalicThenWeight)
{
    // Declared first and so destroyed last: the faces are uninstalled after the loop has released
    // its fonts.
    Installed fonts;
    // Both faces are needed for the rows to mean anything. Weight 650, for instance, is 50 away
    // from bold and 250 from regular, and would give 400 if bold were absent.
    ASSERT_TRUE(fonts.regular);
    ASSERT_TRUE(fonts.bold);
    struct Case {
        const char* name;
        const char* family;
        int weight;
        bool italic;
        bool found;
        int chosenWeight;
    } cases[] = {
        {"regular", "DejaVu Sans", 400, false, true, 400},
        {"bold", "DejaVu Sans", 700, false, true, 700},
        {"nearest to semi-bold is bold", "DejaVu Sans", 650, false, true, 700},
        {"weight 0 is regular", "DejaVu Sans", 0, false, true, 400},
        {"letter case is ignored", "dejavu sans", 400, false, true, 400},
        {"no italic face: the nearest weight", "DejaVu Sans", 400, true, true, 400},
        {"unknown family: the default family", "verdana", 700, false, true, 700},
        {"a system font is not installed: the default", "DejaVu Serif", 400, false, true, 400},
    };
    for (const Case& c : cases) {
        FontHandle font = fonts.faces.createFont(24, c.weight, c.italic, c.family);
        EXPECT_EQ(bool(font), c.found) << c.name;
        FontInfo info;
        if (!font)
            continue;
        ASSERT_TRUE(fonts.faces.fontInfo(font, info)) << c.name;
        // The same name is expected in each row, since an unknown family falls back to this one
        // and a lower-case request still reports the name as the face spells it.
        EXPECT_EQ(info.family, "DejaVu Sans") << c.name;
        EXPECT_EQ(info.weight, c.chosenWeight) << c.name;
        fonts.faces.releaseFont(font);
    }
}

// Installs the regular face alone instead of using Installed, which would bring in the bold face
// and leave nothing to make up.
TEST(FontFaces, WhatAFamilyLacksIsMadeUp)
{
    FontFaces& faces = FontFaces::instance();
    FontResourceHandle regular = faces.addMemoryFont(fileBytes(kRegularFile));
    ASSERT_TRUE(regular);
    FontHandle plain = faces.createFont(40, 400, false, "Arial");
    FontHandle heavy = faces.createFont(40, 700, false, "Arial");
    FontHandle slanted = faces.createFont(40, 400, true, "Arial");
    ASSERT_TRUE(plain && heavy && slanted) << "an unknown family falls back to the default one";
    FontInfo info;
    ASSERT_TRUE(faces.fontInfo(heavy, info));
    // The info gives the weight that was asked for, although the glyphs come from the regular
    // face.
    EXPECT_EQ(info.weight, 700);
    ASSERT_TRUE(faces.fontInfo(slanted, info));
    EXPECT_TRUE(info.italic);
    // Sums the coverage bytes of an 'l', a plain stem whose ink grows as it thickens. The starting
    // 0 is an int, so the sum is not cut to a byte.
    const auto ink = [&](FontHandle font) {
        FontGlyph glyph;
        EXPECT_TRUE(faces.renderGlyph(font, 'l', glyph));
        return std::accumulate(glyph.coverage.begin(), glyph.coverage.end(), 0);
    };
    EXPECT_GT(ink(heavy), ink(plain) * 5 / 4) << "bold without a bold face is emboldened";
    FontGlyph upright, sheared;
    ASSERT_TRUE(faces.renderGlyph(plain, 'l', upright));
    ASSERT_TRUE(faces.renderGlyph(slanted, 'l', sheared));
    // The margin of 2 pixels keeps a single extra column of soft edge from passing as a slant.
    EXPECT_GT(sheared.width, upright.width + 2) << "italic without an italic face is sheared";
    for (FontHandle f : {plain, heavy, slanted})
        faces.releaseFont(f);
    faces.removeMemoryFont(regular);
    // Holds only while no other face is installed, so it depends on the other tests undoing their
    // installs.
    EXPECT_FALSE(faces.createFont(40, 400, false, "Arial")) << "nothing to fall back to";
}

TEST(FontFaces, HeightsGlyphsAndLifetimes)
{
    Installed fonts;
    FontFaces& faces = fonts.faces;
    // A positive height is the cell (ascender + descender), a negative one the em.
    FontHandle cell = faces.createFont(32, 400, false, "DejaVu Sans");
    FontHandle em = faces.createFont(-32, 400, false, "DejaVu Sans");
    ASSERT_TRUE(cell);
    ASSERT_TRUE(em);
    FontInfo cellInfo, emInfo;
    ASSERT_TRUE(faces.fontInfo(cell, cellInfo));
    ASSERT_TRUE(faces.fontInfo(em, emInfo));
    // The descender counts as a positive distance below the baseline, so the sum is the cell
    // height. Rounding to whole pixels may cost one.
    EXPECT_NEAR(cellInfo.ascender + cellInfo.descender, 32, 1);
    EXPECT_GT(emInfo.ascender + emInfo.descender, 32) << "DejaVu's cell is taller than its em";
    // Zero is neither a cell nor an em height, and one above kMaxHeight is out of range; both give
    // an empty handle.
    EXPECT_FALSE(faces.createFont(0, 400, false, "DejaVu Sans"));
    EXPECT_FALSE(faces.createFont(FontFaces::kMaxHeight + 1, 400, false, "DejaVu Sans"));

    FontGlyph glyph;
    ASSERT_TRUE(faces.renderGlyph(cell, 'H', glyph));
    EXPECT_GT(glyph.width, 0u);
    EXPECT_GT(glyph.height, 0u);
    // One byte per pixel with no padding between rows, which is what lets rowSum step by width.
    EXPECT_EQ(glyph.coverage.size(), size_t(glyph.width) * glyph.height);
    EXPECT_GT(glyph.top, 0);
    EXPECT_GT(glyph.advance, 0);
    EXPECT_EQ(*std::max_element(glyph.coverage.begin(), glyph.coverage.end()), 255) << "the stems are solid";
    // Somewhere is the crossbar of the H, a full row; the top row has only the stems.
    const auto rowSum = [&](uint32_t row) {
        return std::accumulate(glyph.coverage.begin() + ptrdiff_t(row * glyph.width),
                               glyph.coverage.begin() + ptrdiff_t((row + 1) * glyph.width), 0);
    };
    int widest = 0;
    for (uint32_t row = 0; row < glyph.height; ++row)
        widest = std::max(widest, rowSum(row));
    // The top row crosses two stems and the crossbar fills the gap between them, so the fullest
    // row must hold more than twice as much ink.
    EXPECT_GT(widest, 2 * rowSum(0));
    // The glyph still holds the H, so this also shows that a blank character clears the old
    // coverage while keeping an advance to move the pen.
    ASSERT_TRUE(faces.renderGlyph(cell, ' ', glyph));
    EXPECT_TRUE(glyph.coverage.empty());
    EXPECT_GT(glyph.advance, 0);

    // A font outlives the file it was made from being uninstalled.
    ASSERT_TRUE(faces.removeMemoryFont(fonts.regular));
    EXPECT_TRUE(faces.renderGlyph(cell, 'A', glyph));
    // Taken while both fonts live. Three releases follow but only two fonts go, so a repeated
    // release must not lower the count again.
    const size_t live = faces.liveFontCount();
    faces.releaseFont(cell);
    faces.releaseFont(em);
    faces.releaseFont(cell); // twice: nothing
    EXPECT_EQ(faces.liveFontCount(), live - 2);
    // A released handle is refused from then on by renderGlyph and fontInfo alike.
    EXPECT_FALSE(faces.renderGlyph(cell, 'A', glyph));
    EXPECT_FALSE(faces.fontInfo(cell, cellInfo));
}

TEST(FontFaces, TheContextMakesFontsOnceItsDeviceIsOpen)
{
    Installed fonts;
    ContextRender context;
    // The faces are installed by now, so the refusal can only come from the context having no
    // device.
    EXPECT_FALSE(context.createFont(20, 700, false, "DejaVu Sans")) << "no device yet";
    // The null backend is enough here, as making a font needs an open device but no drawing.
    ASSERT_TRUE(context.createDevice(DeviceWindow{nullptr, 16, 16, false}, Backend::Null));
    FontHandle font = context.createFont(20, 700, false, "DejaVu Sans");
    ASSERT_TRUE(font);
    FontInfo info;
    // The context hands out handles of the shared registry, so the font is queried and released
    // there.
    ASSERT_TRUE(fonts.faces.fontInfo(font, info));
    EXPECT_EQ(info.weight, 700);
    fonts.faces.releaseFont(font);
}
