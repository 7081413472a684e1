// The loading screen: the logo timing to the frame, the still chosen by the
// window's shape, the dots, its uploads and techniques (missing ones never
// hold it back), the drawings on the recording device, and on the OpenGL
// device the still followed, after a second, by the dots.

#include "platform/core/Log.h"
#include "render/device/FontTTF.h"
#include "render/frame/RenderLoading.h"
#include "tests/screen/ScreenFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace screentest;

namespace {

const char* const kStillWide = ".\\data\\materials\\additional textures\\screenshotDesenfocado_16_9.dds";
// Prefix of the names the cache is asked for. It keeps backslashes, while the copies on disk are
// made with forward slashes.
const char* const kFolder = ".\\data\\materials\\additional textures\\";

// The game's pictures of the loading screen, registered in the cache as the
// extra-texture list would, and read.
void registerPictures(bool withLogos = true)
{
    namespace fs = std::filesystem;
    // The path is relative, so the pictures land under the working directory of the moment; a
    // caller must be in its scratch folder before this runs.
    fs::create_directories("data/materials/additional textures");
    const fs::path from = fs::path(NIMBRELS_GAME_DIR) / "data" / "materials" / "additional textures";
    std::vector<std::string> files = {"screenshotDesenfocado_16_9.dds", "screenshotDesenfocado_4_3.dds",
                                      "loadingCirculo.dds"};
    if (withLogos)
        files.insert(files.end(), {"fmod.dds", "bullet.dds", "cal3d.dds", "tarrowin.dds", "logo.dds"});
    LoadManager& cache = LoadManager::getInstance();
    for (const std::string& f : files) {
        // Overwriting lets a second call in the same folder succeed; without it copy_file throws
        // when the file exists.
        fs::copy_file(from / f, fs::path("data/materials/additional textures") / f,
                      fs::copy_options::overwrite_existing);
        // This only queues the read. The file has to be in place by now, and the picture arrives
        // once the pending tasks have been run.
        cache.getTexture(nullptr, kFolder + f);
    }
}

} // namespace

// The timing functions are static and take the clock or window size as arguments, so no device,
// cache or folder is needed.
TEST(RenderLoadingTimes, LogosDotsAndTheStillForTheWindow)
{
    // Each logo has four seconds, with half a second of fade at both ends: 0.25 / 0.5 gives 0.5,
    // and at 19.9 the fifth logo has 0.1 s left, so 0.1 / 0.5 gives 0.2.
    const struct {
        float clock;
        int index;
        float opacity;
    } logos[] = {{0.25f, 0, 0.5f}, {2.0f, 0, 1.0f}, {3.75f, 0, 0.5f}, {4.0f, 1, 0.0f}, {19.9f, 4, 0.2f}, {20.0f, 5, 0}};
    for (const auto& l : logos) {
        // Starts at a value no row expects, so a call that failed to write its out parameter would
        // show.
        int index = -1;
        const float opacity = RenderLoading::logoOpacity(l.clock, index);
        EXPECT_EQ(index, l.index) << l.clock;
        // At 20.0 the index is past the last logo, where opacity has no meaning and goes
        // unchecked.
        if (index < RenderLoading::kLogoCount) {
            EXPECT_NEAR(opacity, l.opacity, 1e-3) << l.clock;
        }
    }
    EXPECT_EQ(RenderLoading::dots(0.5f), nullptr);
    EXPECT_EQ(RenderLoading::dots(1.0f), nullptr) << "only after the first second";
    // The text grows to four dots and then wraps: 2.15 shows four, 2.45 is back to one.
    const struct {
        float clock;
        const char* text;
    } dots[] = {{1.30f, "."}, {1.65f, ".."}, {1.80f, "..."}, {2.15f, "...."}, {2.45f, "."}};
    for (const auto& d : dots)
        EXPECT_STREQ(RenderLoading::dots(d.clock), d.text) << d.clock;
    // The wide still is not for 16:9 alone: 1440 / 900 is 1.6 and takes it, 1024 / 768 is 1.33 and
    // does not. A height of zero must still give a path.
    const struct {
        uint32_t w, h;
        bool wide;
    } windows[] = {{1280, 720, true}, {1440, 900, true}, {1024, 768, false}, {1280, 1024, false}, {800, 0, false}};
    for (const auto& w : windows)
        EXPECT_EQ(std::string(RenderLoading::backgroundPath(w.w, w.h)).find("16_9") != std::string::npos, w.wide)
            << w.w << "x" << w.h;
}

class LoadingTest : public ScreenTest { };

TEST_F(LoadingTest, TheLogosEndOnFrame1201AndDrawEachPictureFadedWithTheLoadingTechnique)
{
    RenderLoading loading(kWidth, kHeight, render.get());
    loading.init(&context); // before the extra-texture list, as the game does
    registerPictures();
    runTasks();
    EXPECT_EQ(loading.uploadPending(), 0u) << "every picture arrived and lastPass is loaded";
    ASSERT_NE(loading.getBackground(), nullptr) << "found at the first upload";
    ASSERT_NE(loading.getLogo(4), nullptr);
    int frames = 0;
    int drawn = 0;
    // The cap turns a phase that never ends into a failed count instead of a hang.
    while (!loading.phaseDone && frames < 2000) {
        ++frames;
        // Updating comes before drawing, so frame n is drawn at about n / 60 s; frame 15 is
        // therefore at 0.25 s.
        loading.update(1.0f / 60.0f);
        // Emptied every frame, so that draws() holds this frame's calls only and the sum counts
        // each once.
        device().clearCalls();
        loading.drawLogos();
        drawn += int(draws().size());
        if (frames == 15) { // 0.25 s: the first logo half faded in
            ASSERT_EQ(draws().size(), 1u);
            EXPECT_NEAR(floats(draws()[0].id, "delta")[0], 0.5f, 0.02f);
        }
    }
    EXPECT_EQ(frames, 1201) << "1/60 s steps in float reach 20 s on frame 1201";
    EXPECT_EQ(drawn, 1200) << "the frame that ends the phase draws nothing";
    EXPECT_EQ(loading.getClock(), 0.0f) << "the clock starts again for the loading dots";

    // The logos left phaseDone true; it is cleared so that the check after drawLoading means
    // something.
    loading.resetPhaseDone();
    // The still fades in over half a second too: 0.25 / 0.5 is the exact 0.5 expected in delta.
    loading.setClock(0.25f);
    device().clearCalls();
    EXPECT_TRUE(loading.drawLoading());
    EXPECT_FALSE(loading.phaseDone);
    ASSERT_EQ(draws().size(), 1u) << "the still alone before the first second";
    EXPECT_EQ(floats(draws()[0].id, "delta"), std::vector<float>{0.5f});
    loading.setClock(2.2f);
    loading.drawFadeOut();
    EXPECT_TRUE(loading.phaseDone) << "a long upload ends the fade at once";
}

TEST_F(LoadingTest, MissingPicturesAndTechniquesNeverHoldTheScreenBack)
{
    // Capturing starts before init and the uploads, so that their messages are caught.
    platform::LogCapture trace;
    registerPictures(false); // no logos in the list
    RenderLoading loading(kWidth, kHeight, render.get());
    loading.init(&context);
    EXPECT_EQ(loading.uploadPending(), 1u) << "the pictures listed are still being read";
    runTasks();
    EXPECT_EQ(loading.uploadPending(), 0u);
    EXPECT_EQ(loading.getLogo(0), nullptr);
    EXPECT_TRUE(trace.contains("not in the texture cache"));
    // One second in, the first logo would be at full opacity, so an empty frame can only come from
    // the missing picture.
    loading.setClock(1.0f);
    device().clearCalls();
    loading.drawLogos();
    EXPECT_TRUE(draws().empty()) << "a missing logo draws nothing";

    // An effect file without the two unused techniques: traced by name, ready.
    LoadManager::getInstance().clear();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // shader list is parsed. The cache was cleared first so that the effect is read anew.
    std::ofstream("data/shaders/lastPass.fx", std::ios::trunc) << R"FX(
float4x4 viewProjection;
float delta = 1.0;
texture2D diffuseTexture { filter = linear; mipFilter = none; address = clamp; }
vertex vs { in vec3 p : POSITION; in vec2 t : TEXCOORD0; out vec2 uv; void main() { uv = t; gl_Position = viewProjection * vec4(p, 1); } }
fragment fs { in vec2 uv; out vec4 c : COLOR0; void main() { c = texture(diffuseTexture, uv) * delta; } }
technique loadingtechnique { pass { vertex = vs; fragment = fs; } }
)FX";
    XMLImporterShaders shaders(LoadManager::getInstance(), nullptr);
    ASSERT_TRUE(shaders.parseFile(".\\data\\shaders\\shaders.xml"));
    RenderLoading second(kWidth, kHeight, render.get());
    second.init(&context);
    EXPECT_EQ(second.uploadPending(), 1u) << "lastPass is still being read";
    runTasks();
    EXPECT_EQ(second.uploadPending(), 0u);
    EXPECT_TRUE(trace.contains("\"LineTechnique\""));
    EXPECT_TRUE(trace.contains("\"loadingbackGroundTechnique\""));
}

TEST(RenderLoadingGL, TheStillThenAfterASecondTheDots)
{
    // The final 0 keeps a value already set in the environment. It has to precede the creation of
    // the device.
    setenv("LP_NUM_THREADS", "0", 0);
    testsupport::TempFolder folder("nimbrels_loading_gl", true);
    namespace fs = std::filesystem;
    // The parent must exist, since fs::copy creates only the last folder of its target.
    fs::create_directories("data");
    fs::copy(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", "data/shaders");
    // Waits in file reads become no-ops; the setting is global, so the end of the test puts it
    // back.
    FileBuffer::setSleepFunction([](uint32_t) {});
    ContextRender context;
    std::string error;
    ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, 320, 180, false}, gpu::Backend::GL, &error)) << error;
    XMLImporterShaders shaders(LoadManager::getInstance(), nullptr);
    ASSERT_TRUE(shaders.parseFile(".\\data\\shaders\\shaders.xml"));
    registerPictures();
    FontTTF dejaVu("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    auto bytes = std::make_unique<FileBuffer>(dejaVu.getPath());
    ASSERT_TRUE(bytes->load());
    dejaVu.setFileBuffer(std::move(bytes));
    dejaVu.setLoaded();
    ASSERT_TRUE(dejaVu.upload());
    {
        LoadManager& cache = LoadManager::getInstance();
        // Runs every queued read here, on this thread, until the queue gives back nothing.
        while (auto task = cache.getPendingQueue().pop()) {
            task->run();
            task->finish();
        }
    }
    RenderLoading loading(320, 180, nullptr);
    loading.init(&context);
    ASSERT_EQ(loading.uploadPending(), 0u);
    ASSERT_NE(loading.getBackground(), nullptr);
    ASSERT_TRUE(loading.getBackground()->getTexture()) << "the wide still is a real picture";
    gpu::Device* device = context.getDevice();
    const auto frame = [&](float clock) {
        loading.setClock(clock);
        device->setRenderTarget(0, device->backBuffer());
        // Magenta marks what the drawing leaves uncovered; the test counts the pixels that keep
        // it.
        device->clear(gpu::kClearTarget, 0xFFFF00FF, 1.0f, 0);
        loading.drawLoading();
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(device->readSurface(device->backBuffer(), pixels, w, h));
        return pixels;
    };
    // 0.9 s is past the fade-in and before the first dot, so the frame at 1.3 s differs from it by
    // the dots alone.
    const std::vector<uint32_t> still = frame(0.9f);
    size_t magenta = 0;
    for (uint32_t p : still)
        magenta += (p & 0xFFFFFF) == 0xFF00FF ? 1 : 0;
    EXPECT_EQ(magenta, 0u) << "the still covers the whole screen";
    const std::vector<uint32_t> dots = frame(1.3f);
    ASSERT_EQ(dots.size(), still.size());
    size_t changed = 0, outside = 0;
    for (size_t i = 0; i < dots.size(); ++i) {
        if (dots[i] == still[i])
            continue;
        ++changed;
        // Rows are 320 pixels wide, so the remainder is the column; only the leftmost 40 columns
        // may change.
        const size_t x = i % 320;
        if (x >= 40)
            ++outside;
    }
    EXPECT_GT(changed, 20u) << "a dot of 80 px text";
    EXPECT_EQ(outside, 0u) << "one dot at the top left";
    // The cache is shared and outlives the test, so its textures go while the context still
    // exists.
    LoadManager::getInstance().clear();
    FileBuffer::setSleepFunction(nullptr);
}
