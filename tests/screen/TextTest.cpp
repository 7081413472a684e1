// Fonts and text: the font files' installation and removal, the font list
// reader, the subtitle effect's copy pass and text over the recording
// device, and text drawn from the glyph atlas on the OpenGL device.

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/gpu/FontFaces.h"
#include "render/device/FontTTF.h"
#include "render/device/Font.h"
#include "render/device/GlyphAtlasFont.h"
#include "render/effects/TextPlotEffect.h"
#include "render/effects/XMLImporterFonts.h"
#include "tests/screen/ScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

using namespace screentest;

namespace {

// Follows a font from its file to pixels. A FontTTF is given its bytes, marked loaded and
// uploaded, which puts the face in a registry shared by the whole process until the object is
// destroyed. The list reader is tested by the requests it leaves with the renderer and the cache.
// The subtitle effect is drawn on the recording device, where its draws and vertices can be
// counted, and Font is drawn on OpenGL, where the lit pixels are measured against the rectangle.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A failed load is recorded as a test failure, but the buffer is still returned and the caller
// carries on with it.
std::unique_ptr<FileBuffer> bytesOf(const std::string& path)
{
    auto buffer = std::make_unique<FileBuffer>(path);
    EXPECT_TRUE(buffer->load()) << path;
    return buffer;
}

// DejaVu Sans installed for one test.
struct InstalledDejaVu {
    FontTTF file{kDejaVu};
    InstalledDejaVu()
    {
        // The bytes and the loaded mark come before upload(), which refuses a font that is not
        // loaded. The face is uninstalled with this object, so tests declare it ahead of whatever
        // draws with it.
        file.setFileBuffer(bytesOf(kDejaVu));
        file.setLoaded();
        EXPECT_TRUE(file.upload());
    }
};

} // namespace

TEST(FontTTF, InstallsOnceItsBytesArriveAndUninstallsWhenDestroyed)
{
    gpu::FontFaces& faces = gpu::FontFaces::instance();
    // Other fonts may already be installed in the shared registry, so the counts are compared with
    // this number and not with zero.
    const size_t before = faces.installedFaceCount();
    platform::LogCapture trace;
    {
        FontTTF font(kDejaVu);
        EXPECT_FALSE(font.upload()) << "not loaded yet";
        font.setFileBuffer(bytesOf(kDejaVu));
        font.setLoaded();
        EXPECT_TRUE(font.upload());
        EXPECT_TRUE(font.isInstalled());
        EXPECT_TRUE(font.upload()) << "once installed it stays so";
        EXPECT_EQ(faces.installedFaceCount(), before + 1);
        EXPECT_EQ(font.getFileBuffer(), nullptr) << "the registry keeps its own copy";
    }
    EXPECT_EQ(faces.installedFaceCount(), before) << "the destructor uninstalls it";

    testsupport::TempFolder folder("nimbrels_fontttf");
    const std::string junk = (folder.path() / "junk.ttf").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // bytesOf() reads it.
    std::ofstream(junk) << "no font in here";
    FontTTF refused(junk), empty("empty.ttf");
    refused.setFileBuffer(bytesOf(junk));
    refused.setLoaded();
    empty.setLoaded(); // a failed read
    EXPECT_FALSE(refused.upload());
    EXPECT_FALSE(empty.upload());
    EXPECT_FALSE(refused.isInstalled());
    // Each refused font leaves one line in the log that names its file.
    EXPECT_EQ(trace.count("junk.ttf"), 1u);
    EXPECT_EQ(trace.count("empty.ttf"), 1u);
}

TEST(XMLImporterFonts, EachFontInsideTheListIsRequestedAndQueued)
{
    testsupport::TempFolder folder("nimbrels_fontlist", true);
    std::filesystem::create_directories("data/fonts");
    std::ofstream("data/fonts/fonts.xml") << R"(<?xml version="1.0"?>
<fonts>
  <font file="DejaVuSans.ttf"/>
  <font file="Other.ttf"/>
  <font file="DejaVuSans.ttf"/>
  <font/>
</fonts>
<font file="Late.ttf"/>
)";
    ScreenRender render(64, 64);
    LoadManager& cache = LoadManager::getInstance();
    XMLImporterFonts reader(cache, nullptr, &render);
    // A trailing element after the root is not well-formed XML: the reader
    // stops there, and a "font" after "fonts" would be ignored anyway.
    reader.parseFile(XMLImporterFonts::kListPath);
    // Four elements stand inside the list: two different files, a repeat of the first and one with
    // no file. The repeat and the nameless one are counted too; Late.ttf, after the closing tag,
    // is not.
    EXPECT_EQ(reader.getFontCount(), 4u);
    EXPECT_EQ(render.getPendingFontCount(), 4u);
    // The same path gives the same object both times, so the repeated entry does not make a second
    // font.
    EXPECT_EQ(cache.getFont(nullptr, ".\\data\\fonts\\DejaVuSans.ttf"),
              cache.getFont(nullptr, ".\\data\\fonts\\DejaVuSans.ttf"));
    EXPECT_NE(cache.getFont(nullptr, ".\\data\\fonts\\ERROR"), nullptr) << "a font without a file asks for ERROR";
    // The cache is one instance for the whole process, so what this test put there has to go
    // before the next one runs.
    cache.clear();
}

// Adds nothing to ScreenTest; it gives the tests below a suite name of their own.
class TextEffectTest : public ScreenTest { };

TEST_F(TextEffectTest, TheCopyPassAloneWhileTheTextIsEmptyThenTheTextInOneBatch)
{
    InstalledDejaVu dejaVu;
    TextPlotEffect plot(render.get());
    EXPECT_EQ(plot.getVariant(), nullptr);
    drawOnce(plot, 1.0f);
    EXPECT_TRUE(draws().empty()) << "no variant yet: nothing is drawn";
    serve();
    ASSERT_NE(plot.getVariant(), nullptr) << "postEffects/PlainTechnique is served";

    // Sets the times, style and rectangle but no string, so the text is still empty for the next
    // draw.
    plot.setText(3.0f, 0.5f, 0.5f, 0xFFFFFFFF, "verdana", 32, 700, 0, false, TextRect{0, 0, 320, 180});
    drawOnce(plot, 0.25f);
    std::vector<gpu::NullCall> drawn = draws();
    ASSERT_EQ(drawn.size(), 1u) << "an empty text draws only the copy";
    EXPECT_EQ(floats(drawn[0].id, "delta"), std::vector<float>{0.25f});

    // One byte per character: F3 is the accented o in Latin-1, and the escape ends there because s
    // is not a hex digit. The line break leaves no ink, which makes 4 + 5 = 9 glyphs.
    plot.setString("Hola\nadi\xF3s");
    drawOnce(plot, 1.0f);
    drawn = draws();
    ASSERT_EQ(drawn.size(), 2u) << "the copy, then the whole text in one draw";
    EXPECT_NE(drawn[1].id, drawn[0].id) << "the text has its own program";
    // "Hola" and "adiós": 9 glyphs with ink, two triangles each.
    EXPECT_EQ(drawn[1].b, 18u);
}

TEST_F(TextEffectTest, SubtitleLinesBreakOnlyAtTheTextsLineBreaks)
{
    InstalledDejaVu dejaVu;
    TextPlotEffect plot(render.get());
    serve();
    // A rectangle far too narrow for the line: no wrapping, the rest is clipped.
    plot.setText(-1.0f, 0.0f, 0.0f, 0xFFFFFFFF, "DejaVu Sans", 20, 400, 0, false, TextRect{10, 10, 60, 170});
    plot.setString("first line is long\nsecond");
    drawOnce(plot, 1.0f);
    // Holds the vertices of the last draw, which is the text because the copy goes first. This is
    // a reference, so the data is copied out before anything else is drawn.
    const std::vector<uint8_t>& bytes = device().lastUserVertices();
    ASSERT_FALSE(bytes.empty());
    std::vector<QuadVertex> vertices(bytes.size() / sizeof(QuadVertex));
    std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(QuadVertex));
    // Back to pixels: the text's vertices are in clip space.
    std::set<int> rows;
    float right = 0.0f;
    for (const QuadVertex& v : vertices) {
        // Clip space runs from -1 to 1 with y upwards, hence the flip of y. An x of -0.625 becomes
        // 0.375 * 0.5 * 320 = 60, the right edge of the rectangle.
        const float x = (v.x + 1.0f) * 0.5f * kWidth, y = (1.0f - v.y) * 0.5f * kHeight;
        right = std::max(right, x);
        rows.insert(int(y) / 20);
    }
    EXPECT_LE(right, 60.0f + 0.01f) << "clipped to the rectangle";
    int bands = 0;
    // The 180 pixels of height make nine bands of 20. Two lines starting at y = 10 straddle the
    // band edges, so they may touch three; wrapping into the 50 pixel width would spread over
    // more.
    for (int r = 0; r < 9; ++r)
        bands += rows.count(r) ? 1 : 0;
    EXPECT_GE(bands, 2);
    EXPECT_LE(bands, 3) << "two lines, each within its own band of the line height";
}

TEST(GlyphAtlasFontGL, AWordCoversPixelsWithinItsBoxAndNoneOutside)
{
    setenv("LP_NUM_THREADS", "0", 0);
    InstalledDejaVu dejaVu;
    ContextRender context;
    std::string error;
    ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, 128, 64, false}, gpu::Backend::GL, &error)) << error;
    gpu::Device* device = context.getDevice();
    struct Case {
        const char* name;
        TextRect rect;
        int format;
    } cases[] = {
        {"left top", {4, 4, 124, 60}, 0},
        {"centred", {0, 0, 128, 64}, kTextCenter | kTextVCenter},
        {"right bottom", {0, 0, 120, 60}, kTextRight | kTextBottom},
        {"clipped", {4, 4, 30, 60}, 0},
    };
    Font font(0xFFFFFFFF, 24, "DejaVu Sans", 400, 0, false);
    ASSERT_TRUE(font.create(context));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from black, so ink from the one before is not measured.
        device->setRenderTarget(0, device->backBuffer());
        device->clear(gpu::kClearTarget, 0xFF000000, 1.0f, 0);
        font.setFormat(c.format);
        font.drawText("Hm", c.rect);
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(device->readSurface(device->backBuffer(), pixels, w, h));
        // The start values lie outside the 128 x 64 picture, so maxX stays at -1 when no pixel is
        // lit.
        int minX = 1000, minY = 1000, maxX = -1, maxY = -1;
        // The text is white on black, so the blue byte alone tells ink from background. The
        // threshold of 64 leaves out the faintest edge pixels.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                if ((pixels[y * w + x] & 0xFF) > 64) {
                    minX = std::min(minX, int(x)), maxX = std::max(maxX, int(x));
                    minY = std::min(minY, int(y)), maxY = std::max(maxY, int(y));
                }
        ASSERT_GE(maxX, 0) << "the word left pixels";
        EXPECT_GE(minX, c.rect.left);
        // Right and bottom are exclusive: with a right edge of 124 the last column allowed is 123.
        EXPECT_LT(maxX, c.rect.right);
        EXPECT_GE(minY, c.rect.top);
        EXPECT_LT(maxY, c.rect.bottom);
        if (c.format & kTextCenter) {
            EXPECT_NEAR((minX + maxX) / 2, 64, 4);
            // The tolerance is wider than across, because "Hm" has no descender and its ink does
            // not sit evenly in the line height.
            EXPECT_NEAR((minY + maxY) / 2, 32, 6);
        }
        if (c.format & kTextRight) {
            EXPECT_GT(maxX, 110);
        }
        if (c.format & kTextBottom) {
            // The bottom edge is 60, and the room under the baseline keeps the ink some way above
            // it.
            EXPECT_GT(maxY, 44);
        }
        if (std::string(c.name) == "clipped") {
            // Column 29 is the last inside an exclusive edge of 30, so a letter is cut at the edge
            // and not dropped whole.
            EXPECT_EQ(maxX, 29) << "the word runs on to the rectangle's edge";
        }
    }
}
