// The game's renderer drawing whole frames on the OpenGL device with the
// game's own effects: an empty world presents its ambient light through
// every pass of the frame (shadows mix, light volumes, final mix, the
// bloom, the post chain, the last pass), and the current menu page is drawn
// over that picture in the same presented frame.

#include "engine/config/ConfigValues.h"
#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/ScreenTargets.h"
#include "render/frame/CameraView.h"
#include "render/frame/MenuPage.h"
#include "render/frame/RenderLight.h"
#include "render/frame/RenderLoading.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/ShaderRequest.h"
#include "resources/LoadManager.h"
#include "resources/XMLImporterShaders.h"
#include "tests/support/RenderConfig.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Reports every loading stage as finished and no uploads of its own, so the renderer is not held
// up by logos or a loading screen.
class DoneLoading : public RenderLoading {
public:
    DoneLoading(uint32_t w, uint32_t h) : RenderLoading(w, h, nullptr) { }
    unsigned uploadPending() override { return 0; }
    bool drawLogos() override { return true; }
    bool drawLoading() override { return true; }
    bool drawFadeOut() override { return true; }
};

// A page that covers the left half of the screen in white.
class HalfPage : public MenuPage {
public:
    void draw(ContextRender*) override
    {
        unsigned passes = 0;
        // The variant stays null until the renderer has served the request for it. Until then the
        // page draws nothing and drawn is not counted.
        if (!variant || !variant->begin(&passes))
            return;
        for (unsigned p = 0; p < passes; ++p) {
            variant->beginPass(p);
            variant->setMatrix("viewProjection", matrixOrthoOffCenterRH(-1, 1, 1, -1, -1, 1));
            variant->setFloat("delta", 1.0f);
            // The matrix and the float are set after beginPass, so they are committed before the
            // quad is drawn.
            variant->commitChanges();
            // The projection spans x from -1 to 1 and the quad runs from -1 to 0, which covers
            // columns 0 to 31 of the 64.
            ContextRender::drawScreenQuad(-1, -1, 0, 1, 64, 64);
            variant->endPass();
        }
        variant->end();
        ++drawn;
    }
    void handleInput() override { }
    // Filled in by the renderer through the address given to the ShaderRequest, so the page must
    // not move in memory after that.
    InstanceShader* variant = nullptr;
    int drawn = 0;
};

// For a pixel stored as ARGB, shift 16 gives red, 8 gives green and 0 gives blue.
int channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

} // namespace

TEST(DeferredFrameGL, AnEmptyWorldPresentsItsAmbientLightWithTheMenuPageOverIt)
{
    namespace fs = std::filesystem;
    constexpr uint32_t kSize = 64;
    // Tells Mesa's llvmpipe rasteriser to work without extra threads. It has to be set before the
    // device is created, and the last argument keeps a value that the environment already has.
    setenv("LP_NUM_THREADS", "0", 0);
    testsupport::TempFolder folder("nimbrels_deferred_gl", true);
    fs::create_directories("data/meshes");
    fs::copy(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", "data/shaders");
    fs::copy_file(fs::path(NIMBRELS_GAME_DIR) / "data" / "meshes" / "lightSphere.mesh", "data/meshes/lightSphere.mesh");
    // Makes the waits of the file loader return at once. The hook is global, so the end of the
    // test takes it out again.
    FileBuffer::setSleepFunction([](uint32_t) {});
    ConfigValues::getInstance().clear();
    testsupport::setRenderConfig();
    releaseScreenTargets();
    {
        // The nested blocks fix the order of destruction: the renderer goes first, then the screen
        // targets and loaded resources, and last the context whose device they were made on.
        ContextRender context;
        std::string error;
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, kSize, kSize, false}, gpu::Backend::GL, &error))
            << error;
        XMLImporterShaders shaders(LoadManager::getInstance(), nullptr);
        ASSERT_TRUE(shaders.parseFile(".\\data\\shaders\\shaders.xml"));
        // Drains the queue on this thread. A task that queues another one is covered too, because
        // the loop goes on until pop gives nothing.
        auto run = [] {
            while (auto task = LoadManager::getInstance().getPendingQueue().pop()) {
                task->run();
                task->finish();
            }
        };
        run();
        {
            RenderNimbrel render(kSize, kSize, std::make_unique<DoneLoading>(kSize, kSize));
            render.init(&context);
            auto page = std::make_unique<HalfPage>();
            HalfPage* menu = page.get();
            render.addShaderRequest(std::make_unique<ShaderRequest>("lastPass", "LineTechnique", &menu->variant));
            // Uploads may need several rounds of tasks. The limit of ten turns a resource that
            // never arrives into a failed assertion instead of an endless loop.
            for (int i = 0; i < 10 && render.uploadPending() > 0; ++i)
                run();
            ASSERT_EQ(render.uploadPending(), 0u);
            ASSERT_NE(render.getLastPassShader(), nullptr);
            ASSERT_NE(menu->variant, nullptr);
            render.changeState("render");
            CameraView camera(75.0f, kSize, kSize, 0.1f, 3950.0f, {0, 2, 10}, {0, 2, 0}, {0, 1, 0});
            render.setCamera(&camera);
            render.addMenu(1, std::move(page));

            // Without a page: the ambient colour (0.3, 0.3, 0.35) everywhere.
            render.render();
            std::vector<uint32_t> pixels;
            uint32_t w = 0, h = 0;
            ASSERT_TRUE(context.getDevice()->readSurface(context.getDevice()->backBuffer(), pixels, w, h));
            ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
            // Samples the first pixel, the centre and the last one. As bytes the ambient colour is
            // 0.3 * 255 = 76.5 and 0.35 * 255 = 89.25, and the tolerance of 3 leaves room for
            // rounding across the passes.
            for (uint32_t p : {pixels[0], pixels[kSize * kSize / 2 + kSize / 2], pixels.back()}) {
                EXPECT_NEAR(channel(p, 16), 77, 3) << std::hex << p;
                EXPECT_NEAR(channel(p, 8), 77, 3) << std::hex << p;
                EXPECT_NEAR(channel(p, 0), 89, 3) << std::hex << p;
            }

            render.setCurrentMenu(1);
            render.render();
            EXPECT_EQ(menu->drawn, 1);
            ASSERT_TRUE(context.getDevice()->readSurface(context.getDevice()->backBuffer(), pixels, w, h));
            // Both samples are in row 32: column 8 is under the page and column 56 is beside it.
            const uint32_t left = pixels[kSize * 32 + 8];
            const uint32_t right = pixels[kSize * 32 + 56];
            // The alpha byte is masked out. The left half must be pure white while the right one
            // keeps the ambient colour, so drawing the page does not clear the picture.
            EXPECT_EQ(left & 0x00FFFFFF, 0x00FFFFFFu) << std::hex << left;
            EXPECT_NEAR(channel(right, 16), 77, 3) << std::hex << right;
            EXPECT_NEAR(channel(right, 0), 89, 3) << std::hex << right;
        }
        releaseScreenTargets();
        LoadManager::getInstance().clear();
    }
    ConfigValues::getInstance().clear();
    FileBuffer::setSleepFunction(nullptr);
}
