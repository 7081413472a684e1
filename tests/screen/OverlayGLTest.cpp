// The overlays' techniques of the game's own "postEffects" on the OpenGL
// device: each composes the image so far with what it lays over it, since
// every effect of the chain draws into a cleared target.

#include "render/effects/ShowColorEffect.h"
#include "render/effects/TutorialEffect.h"
#include "tests/screen/ScreenFixture.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {

// Runs two effects on an OpenGL device and checks the colours that come out. SetUp loads the
// shaders, fills a source image with blue and makes a target of the same size; apply() then draws
// one effect from the source into the target and reads the pixels back. Each test constructs its
// effect before calling uploadPending(), because that call answers the shader requests already
// queued, and draws only afterwards.
constexpr uint32_t kW = 64, kH = 32;

class OverlayGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        // For Mesa's software rasteriser, 0 threads means drawing on the calling thread. It is set
        // before the device is created, and the last argument keeps a value already in the
        // environment.
        setenv("LP_NUM_THREADS", "0", 0);
        namespace fs = std::filesystem;
        folder_ = std::make_unique<testsupport::TempFolder>("nimbrels_overlay_gl", true);
        // copy() creates the last folder of its target but not the parents, so data has to exist
        // first.
        fs::create_directories("data");
        fs::copy(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", "data/shaders");
        FileBuffer::setSleepFunction([](uint32_t) {});
        std::string error;
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, kW, kH, false}, gpu::Backend::GL, &error)) << error;
        XMLImporterShaders shaders(LoadManager::getInstance(), nullptr);
        ASSERT_TRUE(shaders.parseFile(".\\data\\shaders\\shaders.xml"));
        LoadManager& cache = LoadManager::getInstance();
        while (auto task = cache.getPendingQueue().pop()) {
            task->run();
            task->finish();
        }
        render = std::make_unique<ScreenRender>(kW, kH);
        render->init(&context);
        ASSERT_TRUE(source.create(&context, kW, kH, gpu::Format::A8R8G8B8, gpu::Format::Unknown, false));
        ASSERT_TRUE(target.create(&context, kW, kH, gpu::Format::A8R8G8B8, gpu::Format::Unknown, false));
        source.fill(&context, 0xFF0000FF); // blue
    }
    void TearDown() override
    {
        render.reset();
        LoadManager::getInstance().clear();
        FileBuffer::setSleepFunction(nullptr);
    }
    // One pass of the chain: the target cleared, the effect over the source.
    std::vector<uint32_t> apply(Effect& effect, float alpha)
    {
        target.begin(&context);
        // Cleared to transparent black, so a blue pixel afterwards can only come from the effect
        // drawing the source image itself.
        context.clear(0, 1.0f, 0, true, false, false);
        effect.render(&context, alpha, matrixOrthoOffCenterRH(-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f), &source,
                      float(kW), float(kH));
        target.end(&context);
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(context.getDevice()->readSurface(target.getSurface(), pixels, w, h));
        return pixels;
    }
    static void expectNear(uint32_t argb, uint32_t want, const char* what)
    {
        // Compares blue, green and red and leaves alpha out. A difference of up to 3 in 255 allows
        // for rounding.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((argb >> shift) & 0xFF), int((want >> shift) & 0xFF), 3) << what << std::hex << " " << argb;
    }

    // Members are destroyed in reverse order, so the surfaces go before the context and the folder
    // goes last.
    std::unique_ptr<testsupport::TempFolder> folder_;
    ContextRender context;
    std::unique_ptr<ScreenRender> render;
    RenderToTexture source, target;
};

} // namespace

TEST_F(OverlayGL, AColourFadeMixesTheImageTowardsItsColour)
{
    ShowColorEffect fade(render.get());
    render->uploadPending();
    ASSERT_NE(fade.getVariant(), nullptr);
    fade.setColor(1.0f, 0.0f, 0.0f);
    const std::vector<uint32_t> pixels = apply(fade, 0.5f);
    ASSERT_EQ(pixels.size(), size_t(kW) * kH);
    // Half of 255 is 127.5, close to 0x80 = 128, for both red and blue; green stays 0.
    expectNear(pixels[0], 0xFF800080, "half way from blue to red");
    expectNear(pixels[kW * kH / 2 + 7], 0xFF800080, "everywhere");
}

TEST_F(OverlayGL, ATutorialFrameLiesInItsRectangleOverTheImage)
{
    // A sheet of two 4 x 4 frames: red, then green.
    gpu::Device* device = context.getDevice();
    const gpu::TextureHandle sheetTexture = device->createTexture(8, 4, 1, gpu::Format::A8R8G8B8);
    std::vector<uint32_t> texels(8 * 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            texels[y * 8 + x] = x < 4 ? 0xFFFF0000 : 0xFF00FF00;
    device->updateTexture(sheetTexture, 0, 0, 0, 8, 4, texels.data(), 8 * 4);
    Picture sheet(sheetTexture);
    TutorialEffect tutorial(render.get());
    render->uploadPending();
    // The centre is 0.25 * 64 = 16 across and 0.5 * 32 = 16 down. The 16 x 16 is the size on the
    // image, not the sheet's 4 x 4 texels, and frame 1 of two columns is the right half of the
    // sheet.
    tutorial.setSpriteAnimation(-1.0f, 0, 0, 16.0f, 16.0f, 1, 2, 1.0f, Vector2(0.25f, 0.5f), std::make_shared<int>(1));
    tutorial.setTexture(&sheet);
    const std::vector<uint32_t> pixels = apply(tutorial, 1.0f);
    // The frame covers pixels 8..24 across and 8..24 down.
    expectNear(pixels[16 * kW + 16], 0xFF00FF00, "the second frame, green");
    expectNear(pixels[16 * kW + 40], 0xFF0000FF, "the image around it");
    expectNear(pixels[2 * kW + 16], 0xFF0000FF, "above the rectangle");
    // Picture only holds the handle, so the test releases the texture itself, after the last draw
    // and while the device still exists.
    device->releaseTexture(sheetTexture);
}
