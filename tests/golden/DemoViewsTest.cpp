// Golden frames of the demo: the real game, in this process, loads the
// shipped demo data (GL offscreen, no sound) in a copy of its folder, and
// four fixed views of it are rendered and compared with their stored
// pictures. Everything that moves between runs is held still: the game's
// clock is a fake one advanced by exactly one step per pass, the world
// waits in menu mode while it loads, the random generator is reseeded at
// every step of the load (so the step that finishes it starts from one
// seed) and again for each view, and each view runs the same number of
// steps (animation, particles, the turning sky) before its picture is
// taken. Views follow one another in a fixed order from one load.
// NIMBRELS_UPDATE_GOLDEN=1 rewrites the stored pictures that no longer
// match (=towerTop,bridge only those).

#include "app/Game.h"
#include "app/LoadReaders.h"
#include "app/Services.h"
#include "app/Window.h"
#include "engine/config/ConfigValues.h"
#include "engine/loading/ThreadsManager.h"
#include "gameplay/objects/WorldObject.h"
#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/window/Video.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/frame/CameraView.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/SceneRenderQueue.h"
#include "render/menu/MenuManager.h"
#include "scene/import/XMLImporterMap.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiSceneNimbrel.h"
#include "tests/support/GameProcess.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWidth = 320, kHeight = 180;
constexpr uint32_t kStepMs = 16;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kLoadSteps = 20000; // far more than a load takes: then it hangs
constexpr int kViewSteps = 45;    // each view runs this long before its picture
constexpr int kFramesEvery = 3;   // a frame every few steps while it runs
constexpr uint32_t kLoadSeed = 1;
constexpr uint32_t kViewSeed = 12345;

struct View {
    const char* name;
    Vector3 eye;
    Vector3 target;
};

// Fixed cameras over the demo's sections (world coordinates).
const View kViews[] = {
    {"startIsland", {14.0f, 7.0f, -16.0f}, {-2.0f, 1.5f, 8.0f}},
    {"golemIsland", {-3.0f, 4.5f, 245.0f}, {2.0f, 2.2f, 258.0f}},
    {"bridge", {16.0f, 9.0f, 355.0f}, {0.0f, 1.0f, 400.0f}},
    {"towerTop", {0.0f, 96.0f, 490.0f}, {0.0f, 80.0f, 520.0f}}, // the tower's own top camera
};

// Tolerance of the views against their stored pictures. llvmpipe (one
// thread) draws a view bit for bit the same from run to run; a rock of the
// start island left out changes about a hundred pixels by far more than
// the channel tolerance, and this lets through at most 28 (0.05 %).
constexpr testsupport::GoldenTolerance kTolerance{24, 0.0005};

std::string reference(const View& view) { return std::string("tests/golden/pictures/") + view.name + ".tga"; }

// The techniques the renderer's object queue draws a sky piece with in one
// pass's list.
std::vector<std::string> techniquesOf(const RenderEntryList& list, const WorldObject* piece)
{
    std::vector<std::string> out;
    for (const RenderEntry& entry : list)
        if (piece && entry.renderObject == piece->getRenderInstance() && entry.variant)
            out.push_back(entry.variant->getTechnique());
    return out;
}

// The world's skybox draws in the geometry buffer with the sky's effect,
// its two cloud domes in the four transparent passes with its twins.
void expectSkyDrawn(const MultiSceneNimbrel& world, RenderNimbrel& renderer)
{
    const SceneRenderQueue& queue = renderer.getObjectQueue();
    using Names = std::vector<std::string>;
    EXPECT_EQ(techniquesOf(queue.getOpaque(), world.getSkybox()), Names{"skybox"});
    EXPECT_TRUE(techniquesOf(queue.getAlphaColor(), world.getSkybox()).empty());
    for (const WorldObject* dome : {world.getCloudDome1(), world.getCloudDome2()}) {
        EXPECT_TRUE(techniquesOf(queue.getOpaque(), dome).empty());
        EXPECT_EQ(techniquesOf(queue.getAlphaColor(), dome), Names{"AlphaColorskybox"});
        EXPECT_EQ(techniquesOf(queue.getAlphaLight(), dome), Names{"AlphaLightskybox"});
        EXPECT_EQ(techniquesOf(queue.getAlphaDepth(), dome), Names{"AlphaDepthskybox"});
        EXPECT_EQ(techniquesOf(queue.getAlphaNormals(), dome), Names{"AlphaNormalsskybox"});
    }
}

// The top of every view is sky: blue, well above the grey ambient light
// that shows where nothing is drawn.
void expectSkyOnTop(const std::vector<uint32_t>& picture)
{
    constexpr uint32_t rows = 10;
    uint64_t red = 0, blue = 0;
    for (uint32_t i = 0; i < rows * kWidth; ++i) {
        red += (picture[i] >> 16) & 0xFF;
        blue += picture[i] & 0xFF;
    }
    red /= rows * kWidth;
    blue /= rows * kWidth;
    EXPECT_GT(blue, 180u) << "red " << red;
    EXPECT_GT(blue, red + 40) << "red " << red;
}

// The game as the entry function makes it, driven pass by pass.
class DemoSession {
public:
    explicit DemoSession(const fs::path& folder) : previous_(fs::current_path())
    {
        fs::current_path(folder);
        platform::setClock(&clock_);
    }
    ~DemoSession()
    {
        if (game_) {
            MenuManager::getInstance().setGame(nullptr);
            MenuManager::getInstance().setScriptDoor(nullptr);
            readers_.reset();
            game_.reset();
            setGame(nullptr);
        }
        platform::setClock(nullptr);
        std::error_code ec;
        fs::current_path(previous_, ec);
    }

    // The configuration, the loader thread, the game, its window and
    // device, and the load sequence started.
    void start()
    {
        ConfigValues& config = ConfigValues::getInstance();
        std::string error;
        ASSERT_TRUE(config.loadAndCheck(".\\data\\config.xml", error)) << error;
        ThreadsManager::getInstance().createThreads();
        ThreadsManager::getInstance().startThreads();
        game_ = std::make_unique<Game>();
        setGame(game_.get());
        MenuManager::getInstance().setGame(game_.get());
        MenuManager::getInstance().setScriptDoor(game_->getMenuScriptDoor());
        auto window = std::make_unique<Window>(kWidth, kHeight);
        ASSERT_TRUE(window->create(&error)) << error;
        ASSERT_TRUE(game_->init(std::move(window), &error)) << error;
        readers_ = std::make_unique<LoadReaders>();
        game_->load(*readers_);
    }

    // One pass of the main loop: the clock moves one step, the step runs,
    // and (when asked) a frame is drawn and presented.
    void pass(bool draw = true)
    {
        clock_.advance(kStepMs);
        game_->update(kStep);
        if (draw)
            game_->render();
    }

    MultiSceneNimbrel* world() const { return static_cast<MultiSceneNimbrel*>(getCurrentMultiScene()); }
    RenderNimbrel* renderer() const { return static_cast<RenderNimbrel*>(game_->getRender()); }

    // Until the world has finished loading and the renderer draws frames.
    // The world waits in menu mode meanwhile: nothing moves while the
    // loads arrive, however many steps they take.
    bool load()
    {
        for (int i = 0; i < kLoadSteps; ++i) {
            game_->setMenuMode(true);
            // Whatever the loads drew from the generator so far, the step
            // that finishes loading starts from the same seed.
            engineSeed(kLoadSeed);
            pass();
            if (world() && world()->isFinishedLoading() && renderer()->getStateName() == "render") {
                // The main menu and its camera go: the views are the game's.
                MenuManager::getInstance().closeAll();
                return true;
            }
        }
        return false;
    }

    // The view's picture after its run, read back from the presented frame.
    std::vector<uint32_t> render(const View& view)
    {
        engineSeed(kViewSeed);
        camera_ = std::make_unique<CameraView>(XMLImporterMap::kCameraFov, kWidth, kHeight, XMLImporterMap::kCameraNear,
                                               XMLImporterMap::kCameraFar, view.eye, view.target, Vector3(0, 1, 0));
        renderer()->setCamera(camera_.get());
        for (int i = 1; i <= kViewSteps; ++i)
            pass(i % kFramesEvery == 0 || i == kViewSteps);
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        gpu::Device* device = game_->getContext()->getDevice();
        EXPECT_TRUE(device->readSurface(device->backBuffer(), pixels, w, h));
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        return pixels;
    }

private:
    fs::path previous_;
    platform::FakeClock clock_{1000};
    std::unique_ptr<Game> game_;
    std::unique_ptr<LoadReaders> readers_;
    std::unique_ptr<CameraView> camera_;
};

TEST(DemoViews, TheFourViewsMatchTheirGoldenPictures)
{
    const auto began = std::chrono::steady_clock::now();
    // Headless and silent, whoever starts it; llvmpipe on one thread.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("NIMBRELS_AUDIO", "null", 1);
    setenv("LP_NUM_THREADS", "0", 0);
    testsupport::GameFolder folder;
    {
        Services services;
        {
            DemoSession demo(folder.path());
            demo.start();
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            ASSERT_TRUE(demo.load()) << "the demo did not finish loading";
            expectSkyDrawn(*demo.world(), *demo.renderer());
            for (const View& view : kViews) {
                SCOPED_TRACE(view.name);
                const std::vector<uint32_t> picture = demo.render(view);
                ASSERT_EQ(picture.size(), size_t(kWidth) * kHeight);
                expectSkyOnTop(picture);
                testsupport::expectMatchesGolden(picture, kWidth, kHeight, reference(view), kTolerance);
            }
        }
        platform::shutdownVideo();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("demo views: %.1f s\n", seconds);
}

} // namespace
