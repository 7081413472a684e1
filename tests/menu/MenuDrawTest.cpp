// How the menu elements draw: the dark copy of every text, the value in the
// right half, the outlined labels, the corner picture mirrored into the four
// corners, and the pause page over a frame on the GL device.

#include "tests/menu/MenuFileSupport.h"

#include "engine/loading/FileBuffer.h"
#include "platform/core/FileSystem.h"
#include "platform/gpu/FontFaces.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/ImageWriter.h"
#include "platform/gpu/NullDevice.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/InterfaceTexture.h"
#include "render/device/Shader.h"
#include "render/menu/ImageMenu.h"
#include "tests/support/GLDrawTest.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using menutest::MenuFileTest;
using menutest::TextDraw;

constexpr uint32_t kShadow = 0xFF292C28;

// Keeps the order of the draws, so that one EXPECT_EQ checks how many rectangles there are, their
// order and their values.
std::vector<TextRect> rects(const std::vector<TextDraw>& draws)
{
    std::vector<TextRect> out;
    for (const TextDraw& d : draws)
        out.push_back(d.rect);
    return out;
}

std::vector<uint32_t> colours(const std::vector<TextDraw>& draws)
{
    std::vector<uint32_t> out;
    for (const TextDraw& d : draws)
        out.push_back(d.colour);
    return out;
}

// Window 1000 x 768; every element at x 0.5, y 0.5, 0.4 x 0.1: the
// rectangle (300, 346) 400 x 76.
constexpr const char* kPlace = R"(x="0.5" y="0.5" width="0.4" height="0.1")";
// Packed as ARGB the normal colour is 0xFFC8C8C8 (200 = 0xC8) and the selected one 0xFFFF0000.
constexpr const char* kColours =
    R"(<menu red="200" green="200" blue="200" alpha="255" SelectedRed="255" SelectedGreen="0" SelectedBlue="0" SelectedAlpha="255"/>)";

TEST_F(MenuFileTest, AButtonDrawsItsShadowThenItsCaption)
{
    // The width is 0.4 * 1000 = 400 and the left edge 500 - 200 = 300; the height 76.8 is cut to
    // 76 and the top is 384 - 38 = 346. TextRect holds edges, hence 700 and 422 below.
    auto page = read(std::string(kColours) + R"(<buttonFont label="Continue" format="center" )" + kPlace +
                         "/><buttonFont label=\"Exit\" " + kPlace + "/>",
                     1000, 768);
    page->draw(nullptr);
    ASSERT_EQ(draws.size(), 4u);
    // The shadow's rectangle is 2 pixels narrower: a centred caption lands
    // 1 pixel right and 2 down.
    EXPECT_EQ(rects(draws),
              (std::vector<TextRect>{
                  {302, 348, 700, 422}, {300, 346, 700, 422}, {302, 348, 700, 422}, {300, 346, 700, 422}}));
    // The first button is selected; the shadow is the normal font's, its
    // colour restored afterwards.
    EXPECT_EQ(colours(draws), (std::vector<uint32_t>{kShadow, 0xFFFF0000, kShadow, 0xFFC8C8C8}));
    // The recorded name is face and height, so the shadow of the selected button is compared here
    // with the normal caption of the other one.
    EXPECT_EQ(draws[0].font, draws[3].font);
    EXPECT_EQ(draws[0].format, 1);
    auto* first = dynamic_cast<ButtonFont*>(page->getButtons()[0].get());
    EXPECT_EQ(first->getFont()->getColour(), 0xFFC8C8C8u);
}

// Both kinds draw the shadow of the caption, the shadow of the value, then the caption and the
// value. Unlike a plain button's, these shadow rectangles keep their full width of 200 pixels and
// move 2 pixels right as a whole.
TEST_F(MenuFileTest, ValueElementsDrawTheirValueInTheRightHalf)
{
    struct Case {
        const char* element;
        const char* value;
    } cases[] = {
        {R"(<checkboxFont label="AA" categoryConfig="render" keyConfig="fxaa" )", "ON"},
        {R"(<splineFont label="Music" action="volumeGeneric" categoryConfig="system" keyConfig="volume" )", " < 5 >"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The log belongs to the fixture and keeps growing, so the first case's four draws must go
        // before the second case is counted.
        draws.clear();
        auto page = read(std::string(kColours) + c.element + kPlace + "/>", 1000, 768);
        page->draw(nullptr);
        ASSERT_EQ(draws.size(), 4u);
        // half = 200: the caption in 300..500, the value in 500..700.
        EXPECT_EQ(rects(draws),
                  (std::vector<TextRect>{
                      {302, 348, 502, 422}, {502, 348, 702, 422}, {300, 346, 500, 422}, {500, 346, 700, 422}}));
        EXPECT_EQ(draws[1].text, c.value);
        EXPECT_EQ(draws[3].text, c.value);
        // The element is the only button of its page and so the selected one: its front copies are
        // red.
        EXPECT_EQ(colours(draws), (std::vector<uint32_t>{kShadow, kShadow, 0xFFFF0000, 0xFFFF0000}));
    }
}

// The choice strings come from the file: a long pair is shown whole.
TEST_F(MenuFileTest, ASelectorShowsItsChoiceWhateverItsLength)
{
    // The pair does not match the configured 1024 x 768, so the selector falls back to its last
    // choice, here the only one. Both numbers exceed 32 bits, so a text rebuilt from 32-bit ints
    // would differ.
    auto page = read(std::string(R"(<doubleRadioFont label="Resolution" categoryConfig0="system" keyConfig0="width"
                     categoryConfig1="system" keyConfig1="height" )") +
                     kPlace + R"(><val val0="1234567890123" val1="9876543210987654"/></doubleRadioFont>)");
    page->draw(nullptr);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[3].text, " < 1234567890123X9876543210987654 >");
}

// The first label makes five draws (four dark copies, then the text), the one with border="0"
// makes two and the empty one none, which gives 7.
TEST_F(MenuFileTest, ALabelIsOutlinedWithThreeMoreCopies)
{
    auto page = read(std::string(kColours) + R"(<label label="NIMBRELS" )" + kPlace +
                         R"(/><label label="plain" border="0" )" + kPlace + R"(/><label label="" )" + kPlace + "/>",
                     1000, 768);
    page->draw(nullptr);
    ASSERT_EQ(draws.size(), 7u);
    // The dark copies shift the top left corner (300, 346) by (+2, +2), (+2, -2), (-2, +2) and
    // (-2, -2); the right and bottom edges stay at 702 and 422 in all seven draws.
    const std::vector<TextRect> expected = {{302, 348, 702, 422}, {302, 344, 702, 422}, {298, 348, 702, 422},
                                            {298, 344, 702, 422}, {300, 346, 702, 422}, {302, 348, 702, 422},
                                            {300, 346, 702, 422}};
    EXPECT_EQ(rects(draws), expected);
    EXPECT_EQ(colours(draws),
              (std::vector<uint32_t>{kShadow, kShadow, kShadow, kShadow, 0xFFC8C8C8, kShadow, 0xFFC8C8C8}));
    EXPECT_EQ(draws[6].text, "plain"); // an empty text draws nothing
}

// A texture that is uploaded, standing for one of the cache.
struct ReadyTexture : InterfaceTexture {
    // With both flags set from the start the picture is drawn without a file or a real upload; the
    // null device accepts the empty handle.
    ReadyTexture() { uploaded = loaded = true; }
    bool upload(ContextRender*) override { return true; }
    gpu::TextureHandle getTexture() const override { return {}; }
};

const char* const kPictureEffect = R"FX(
float4x4 viewProjection;
texture2D diffuseTexture;
vertex vs { in vec3 p : POSITION; in vec2 t : TEXCOORD0; out vec2 uv; void main() { gl_Position = viewProjection * vec4(p, 1); uv = t; } }
fragment fs { in vec2 uv; out vec4 c : COLOR0; void main() { c = texture(diffuseTexture, uv); } }
technique basicTechnique { pass { vertex = vs; fragment = fs; } }
)FX";

TEST_F(MenuFileTest, TheCornerPictureFillsTheFourCornersAndLeavesTheMiddle)
{
    ContextRender context;
    std::string error;
    // The picture follows the window of the world's renderer (16:9), not the
    // device's back buffer.
    ASSERT_TRUE(context.createDevice({nullptr, 800, 800, false}, gpu::Backend::Null, &error)) << error;
    // 900 / 1600 = 0.5625 is the ratio the quads must follow. The 800 x 800 back buffer has ratio
    // 1, so a picture sized from it would fail the checks on x below.
    RenderNimbrel wide(1600, 900);
    setCurrentMultiScene(std::make_unique<menutest::ControlledWorld>(&wide, &girl));
    ASSERT_TRUE(platform::writeFileAtomic("picture.fx", kPictureEffect));
    Shader shader;
    // The source is loaded before it is moved into the shader; after the move this pointer is
    // null.
    auto source = std::make_unique<FileBuffer>("picture.fx", true);
    ASSERT_TRUE(source->load());
    shader.setSource(std::move(source));
    shader.addUseMap("USE_BASICTECHNIQUE");
    shader.setLoaded();
    InstanceShader* variant = nullptr;
    ASSERT_TRUE(shader.getInstanceShader(&context, variant, "basicTechnique"));
    ASSERT_NE(variant, nullptr);
    auto* device = static_cast<gpu::NullDevice*>(context.getDevice());

    ReadyTexture texture;
    // A picture lacking either its texture or its shader issues no draw call.
    ImageMenu(0, 0, 0, 0, nullptr, variant).draw();
    ImageMenu(0, 0, 0, 0, &texture, nullptr).draw();
    EXPECT_EQ(device->count(gpu::NullOp::DrawUP), 0u);

    ImageMenu(0.5f, 0.5f, 1, 1, &texture, variant).draw();
    EXPECT_EQ(device->count(gpu::NullOp::DrawUP), 4u);
    // The last quad is the bottom left one: x 0 to r/2 = 0.28125 (r = 9/16),
    // so the middle 1 - 2 r/2 = 43.75 % of the width stays free; v runs from
    // 1 at the top to 0, shifted by half a texel.
    const std::vector<uint8_t>& bytes = device->lastUserVertices();
    ASSERT_EQ(bytes.size(), 4 * sizeof(QuadVertex));
    QuadVertex q[4];
    // The device hands back raw bytes, so they are copied into typed vertices instead of being
    // read through a cast pointer.
    std::memcpy(q, bytes.data(), sizeof q);
    const float du = 0.5f / 1600, dv = 0.5f / 900;
    const QuadVertex expected[4] = {
        {0, 0.5f, 0, du, 1 + dv}, {0, 1, 0, du, dv}, {0.28125f, 0.5f, 0, 1 + du, 1 + dv}, {0.28125f, 1, 0, 1 + du, dv}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(q[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(q[i].y, expected[i].y);
        EXPECT_FLOAT_EQ(q[i].u, expected[i].u);
        EXPECT_FLOAT_EQ(q[i].v, expected[i].v);
    }
    EXPECT_NEAR(1.0f - 2 * q[2].x, 0.4375f, 1e-6f);
    // The current world was given the address of the local `wide`, so it is released before that
    // renderer goes out of scope.
    setCurrentMultiScene(nullptr);
}

// ---- GL: the pause page over a frame ----

class MenuGLTest : public testsupport::GLDrawTest {
protected:
    // Side of the square target. The page is read for a window of this size too, so layout and
    // pixels coincide.
    static constexpr uint32_t kSize = 256;
    static constexpr uint32_t kFrameColour = 0xFF305078;

    MenuGLTest() : GLDrawTest(kSize) { }

    void SetUp() override
    {
        GLDrawTest::SetUp();
        // An ASSERT that fails in the base class only leaves that function, so its failure has to
        // be asked for here.
        if (HasFatalFailure())
            return;
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
            std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + file, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
            ASSERT_FALSE(bytes.empty()) << file;
            const gpu::FontResourceHandle font = gpu::FontFaces::instance().addMemoryFont(bytes);
            ASSERT_TRUE(font) << file;
            fonts.push_back(font);
        }
        ContextRender::setCurrentContext(&context);
    }
    void TearDown() override
    {
        // FontFaces has one shared instance, so fonts left registered would reach later tests.
        // TearDown also runs after a failed SetUp; the list then holds just the fonts added so
        // far.
        for (gpu::FontResourceHandle font : fonts)
            gpu::FontFaces::instance().removeMemoryFont(font);
    }

    std::vector<gpu::FontResourceHandle> fonts;
};

TEST_F(MenuGLTest, ThePausePageDrawsOverTheFrame)
{
    // The demo's pause page, read for a window of the target's size.
    ConfigValues::getInstance().clear();
    Menu page(nullptr);
    XMLImporterMenu reader;
    reader.setWindow(kSize, kSize);
    // Gives the fonts their device objects; without them nothing would be drawn and the
    // hasDeviceFont check below would fail.
    reader.setContext(&context);
    reader.setMenu(&page);
    ASSERT_TRUE(reader.parseFile(std::string(NIMBRELS_SOURCE_DIR) + "/data/menu/pauseMenu.xml"));
    ASSERT_EQ(page.getButtons().size(), 4u);
    auto* first = dynamic_cast<ButtonFont*>(page.getButtons()[0].get());
    ASSERT_TRUE(first->getFont()->hasDeviceFont());

    std::vector<uint32_t> frame;
    const std::vector<uint32_t> pixels = drawn([&] {
        context.clear(kFrameColour, 1.0f, 0, true, false, false);
        page.draw(&context);
    });
    ASSERT_EQ(pixels.size(), size_t{kSize} * kSize);

    // The frame shows wherever no text is; text covers some of it, and the
    // selected caption has the page's selected colour.
    size_t background = 0, text = 0;
    // The match is exact, so a blended edge pixel counts as text. Of the 65536 pixels more than
    // 49152 must be background and more than 500 text.
    for (uint32_t p : pixels)
        (p == kFrameColour ? background : text)++;
    EXPECT_GT(background, pixels.size() * 3 / 4);
    EXPECT_GT(text, 500u);
    const uint32_t selected = first->getSelectedFont()->getColour();
    bool selectedSeen = false;
    for (uint32_t p : pixels)
        selectedSeen |= (p & 0x00FFFFFF) == (selected & 0x00FFFFFF);
    EXPECT_TRUE(selectedSeen);

    // The golden picture, within a tolerance for rasteriser differences.
    const std::string golden = std::string(NIMBRELS_SOURCE_DIR) + "/tests/menu/golden/pauseMenu.tga";
    std::vector<uint8_t> rgba(pixels.size() * 4);
    // Each ARGB word becomes the bytes R, G, B, A: 0xFF305078 gives 30 50 78 FF in hex. Encoder
    // and comparison use the same bytes.
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgba[i * 4 + 0] = static_cast<uint8_t>(pixels[i] >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(pixels[i]);
        rgba[i * 4 + 3] = static_cast<uint8_t>(pixels[i] >> 24);
    }
    // The pointer is tested before a string is built from it, as getenv returns null for an unset
    // variable. After an update the comparison still runs, against the file just written.
    if (const char* update = std::getenv("NIMBRELS_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        const std::vector<uint8_t> tga = gpu::encodeTga(rgba, kSize, kSize);
        // The temporary stream closes at the end of the statement, so the file is complete when it
        // is read back below.
        std::ofstream(golden, std::ios::binary)
            .write(reinterpret_cast<const char*>(tga.data()), static_cast<std::streamsize>(tga.size()));
    }
    std::ifstream in(golden, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(file.empty()) << golden << " (NIMBRELS_UPDATE_GOLDEN=1 writes it)";
    gpu::Image image;
    std::string error;
    ASSERT_TRUE(gpu::decodeImage(file, image, &error)) << error;
    ASSERT_EQ(image.width, kSize);
    ASSERT_EQ(image.height, kSize);
    constexpr int kChannelTolerance = 48;
    size_t off = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // A pixel counts once however many of its channels differ, and alpha is left out. A
        // difference of 48 still passes, 49 does not.
        bool differs = false;
        for (int c = 0; c < 3; ++c)
            differs |= std::abs(int(image.data[i * 4 + size_t(c)]) - int(rgba[i * 4 + size_t(c)])) > kChannelTolerance;
        off += differs;
    }
    // 65536 / 100 = 655, so at most 654 pixels may be off.
    EXPECT_LT(off, pixels.size() / 100) << "pixels off the golden picture";
}

// The text font: a block aligned by its flags inside its rectangle, and
// nothing drawn outside it.
TEST_F(MenuGLTest, TextIsAlignedInItsRectangleAndClippedToIt)
{
    Font font(0xFFFFFFFFu, 20, "DejaVu Sans", 400, 0, false);
    ASSERT_TRUE(font.create(context));
    const TextRect rect{40, 60, 216, 196};
    // Starts inside out, so that the first inked pixel sets all four edges; right and bottom lie
    // one past the last pixel. If nothing is drawn, right stays -1.
    struct Box {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    };
    // Sets the format on every call, so no case inherits the alignment of the one before. Ink is
    // whatever differs from the clear colour.
    auto inked = [&](std::string_view text, int format, const TextRect& r) {
        font.setFormat(format);
        const std::vector<uint32_t> pixels = drawn([&] { font.drawText(text, r); });
        Box box;
        for (int y = 0; y < int(kSize); ++y)
            for (int x = 0; x < int(kSize); ++x)
                if (pixels[size_t(y) * kSize + size_t(x)] != kClearColour) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x + 1);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    };
    // The format is a set of bits: 1 centres, 2 aligns right, 4 centres vertically, 8 aligns to
    // the bottom, and 0 is left and top. So 5 = 1 + 4 and 10 = 2 + 8.
    struct Case {
        int format;
        const char* name;
    } cases[] = {{0, "left top"},       {1, "center top"},  {2, "right top"},    {4, "left vcenter"},
                 {5, "center vcenter"}, {8, "left bottom"}, {10, "right bottom"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Box b = inked("Menu\nOptions", c.format, rect);
        ASSERT_GE(b.right, 0) << "nothing drawn";
        EXPECT_GE(b.left, rect.left);
        EXPECT_LE(b.right, rect.right);
        EXPECT_GE(b.top, rect.top);
        EXPECT_LE(b.bottom, rect.bottom);
        const int middleX = (b.left + b.right) / 2, middleY = (b.top + b.bottom) / 2;
        // Glyphs have margins of their own, so the ink need not touch the edge it is aligned to; a
        // few pixels are allowed.
        if (c.format & 2)
            EXPECT_LE(rect.right - b.right, 4);
        else if (c.format & 1)
            EXPECT_NEAR(middleX, (rect.left + rect.right) / 2, 3);
        else
            EXPECT_LE(b.left - rect.left, 4);
        if (c.format & 8)
            EXPECT_LE(rect.bottom - b.bottom, 8);
        else if (c.format & 4)
            EXPECT_NEAR(middleY, (rect.top + rect.bottom) / 2, 4);
        else
            EXPECT_LE(b.top - rect.top, 8);
        // Two lines: the block is taller than one line of text.
        EXPECT_GT(b.bottom - b.top, 30);
    }
    // A text wider and taller than its rectangle stays inside it.
    const TextRect narrow{100, 100, 140, 110};
    const Box clipped = inked("A caption far too long to fit", 1, narrow);
    // An empty box would pass all four comparisons below, so something must have been drawn.
    ASSERT_GE(clipped.right, 0);
    EXPECT_GE(clipped.left, narrow.left);
    EXPECT_LE(clipped.right, narrow.right);
    EXPECT_GE(clipped.top, narrow.top);
    EXPECT_LE(clipped.bottom, narrow.bottom);
    // An empty text draws nothing.
    EXPECT_LT(inked("", 0, rect).right, 0);
}

} // namespace
