// The glow chain and the blur filter with the game's own "glow" and "blur"
// effects: on the recording device the step sizes, the direction each step
// blurs along, which targets are cleared, the weights of the final pass and
// the blur in place; on the OpenGL device the bloom lands around the glowing
// pixels and nowhere else, and matches its golden picture.

#include "platform/gpu/NullDevice.h"
#include "render/device/InstanceShader.h"
#include "render/device/ScreenTargets.h"
#include "render/frame/GlowChain.h"
#include "tests/screen/ScreenFixture.h"
#include "tests/support/GoldenPicture.h"

#include <algorithm>
#include <cstring>
#include <utility>

using screentest::ScreenRender;
using screentest::ScreenTest;

namespace {

// Reads a recorded uniform's raw bytes back as floats, so 12 bytes give three values. The division
// rounds down, so trailing bytes that don't fill a float are dropped.
std::vector<float> floatsOf(const gpu::NullCall& call)
{
    std::vector<float> out(call.bytes.size() / sizeof(float));
    // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!out.empty())
        std::memcpy(out.data(), call.bytes.data(), out.size() * sizeof(float));
    return out;
}

class GlowChainTest : public ScreenTest {
protected:
    void SetUp() override
    {
        releaseScreenTargets(); // made at this screen's size
        ScreenTest::SetUp();
    }
    void TearDown() override
    {
        // The chain was initialised with the fixture's render and context, so it goes before the
        // base class tears down.
        glow.reset();
        ScreenTest::TearDown();
        releaseScreenTargets();
    }
    // The chain over a screen of the given size, its variants served.
    void make(uint32_t width, uint32_t height)
    {
        // A fresh chain replaces the previous one, so a test can call make again with another
        // size.
        glow = std::make_unique<GlowChain>();
        glow->init(render.get(), width, height, &context);
        glow->setWeights(0.1f, 0.1f, 0.1f, 0.4f, 0.6f);
        serve();
    }
    std::unique_ptr<GlowChain> glow;
};

} // namespace

// Even steps halve the width and odd steps the height, so two steps make one level. Each halving
// works on the already rounded size, and the remainder is lost: 45 rows become 22.
TEST_F(GlowChainTest, StepsHalveTheWidthThenTheHeightByIntegerDivision)
{
    const std::pair<uint32_t, uint32_t> sizes1280[] = {{640, 720}, {640, 360}, {320, 360}, {320, 180}, {160, 180},
                                                       {160, 90},  {80, 90},   {80, 45},   {40, 45},   {40, 22}};
    make(1280, 720);
    EXPECT_EQ(glow->getLevelCount(), 5);
    EXPECT_EQ(glow->getWidth(), 1280.0f);
    for (int i = 0; i < GlowChain::kSteps; ++i) {
        const GlowTarget& step = glow->getStep(i);
        EXPECT_EQ(step.vertical, i % 2) << i;
        EXPECT_EQ(step.width, float(sizes1280[i].first)) << i;
        EXPECT_EQ(step.height, float(sizes1280[i].second)) << i;
        EXPECT_EQ(step.target.getWidth(), sizes1280[i].first) << i;
        EXPECT_EQ(step.target.getHeight(), sizes1280[i].second) << i;
        EXPECT_EQ(step.target.getDepthFormat(), gpu::Format::Unknown);
        EXPECT_FALSE(step.target.getKeepMainDepth());
        EXPECT_TRUE(bool(step.target.getTexture()));
    }
    make(1366, 768);
    // Each width is half the one before, rounded down: 1366 / 2 = 683, 683 / 2 = 341, then 170, 85
    // and 42. Step 2 * level is the one that halves the width for that level.
    const float widths1366[] = {683, 341, 170, 85, 42};
    for (int level = 0; level < GlowChain::kLevels; ++level)
        EXPECT_EQ(glow->getStep(2 * level).width, widths1366[level]) << level;
    EXPECT_NE(glow->getCutoffShader(), nullptr) << "requested with the others";
    EXPECT_NE(glow->getBlurShader(), nullptr);
    EXPECT_NE(glow->getFinalShader(), nullptr);
    EXPECT_EQ(glow->getBlurShader()->getTechnique(), "glowTech");
    EXPECT_EQ(glow->getFinalShader()->getTechnique(), "glowFinalPassTech");
}

// One frame of the chain: every step clears its own target to opaque black
// and blurs along the axis of its source's size; the final pass draws into
// screenTargetA without clearing it and receives the weights and the
// vertical image of every level.
TEST_F(GlowChainTest, TheChainClearsEveryStepButNotTheScreenAndSendsTheWeights)
{
    make(kWidth, kHeight);
    RenderToTexture input;
    input.create(&context, kWidth, kHeight, gpu::Format::A8R8G8B8, gpu::Format::D24S8, true);
    // Drops the calls made while creating the chain and the input, so the log below holds just the
    // one frame.
    device().clearCalls();
    glow->render(&input, &context, kWidth, kHeight);

    std::vector<uint32_t> stepSurfaces;
    for (int i = 0; i < GlowChain::kSteps; ++i)
        stepSurfaces.push_back(glow->getStep(i).target.getSurface().id);
    const uint32_t screen = screenTargetA()->getSurface().id;

    std::vector<uint32_t> cleared, drawnInto;
    std::vector<std::vector<float>> directions; // the value each step drew with
    // A uniform keeps its value until it is set again, so the latest glow_dir seen is the one in
    // effect at the next draw.
    std::vector<float> direction;
    uint32_t finalProgram = 0;
    // The fields of a recorded call depend on its kind. A clear has the surface in id, the flags
    // in a and the colour in b; a draw has the program in id and the surface drawn into in index.
    for (const gpu::NullCall& call : device().calls()) {
        if (call.op == gpu::NullOp::Clear) {
            cleared.push_back(call.id);
            EXPECT_EQ(call.b, 0xFF000000u);
            EXPECT_EQ(call.a, gpu::kClearTarget) << "colour only";
        } else if (call.op == gpu::NullOp::DrawUP) {
            drawnInto.push_back(call.index);
            // Overwritten at every draw, so after the loop it holds the program of the last one,
            // the final pass.
            finalProgram = call.id;
            // The size is tested after the push, so draws one to ten store a direction and the
            // eleventh, the final pass, does not.
            if (drawnInto.size() <= size_t(GlowChain::kSteps))
                directions.push_back(direction);
        } else if (call.op == gpu::NullOp::SetUniform && call.name == "glow_dir") {
            direction = floatsOf(call);
        }
    }
    // Comparing the whole list also proves that the screen was not cleared, since its surface
    // would be an extra entry.
    EXPECT_EQ(cleared, stepSurfaces);
    std::vector<uint32_t> expectedDraws = stepSurfaces;
    expectedDraws.push_back(screen);
    EXPECT_EQ(drawnInto, expectedDraws) << "ten steps and the final pass, in order";

    // The direction of a step comes from its source: the screen first, then
    // the step before.
    ASSERT_EQ(directions.size(), 10u);
    // Tracks the size of the image that each step samples. On a 1280x720 screen step 0 reads
    // 1280x720 and expects (1/1280, 0, 0), step 1 reads 640x720 and expects (0, 1/720, 0), and
    // step 2 reads 640x360 and expects (1/640, 0, 0).
    float sourceW = float(kWidth), sourceH = float(kHeight);
    for (int i = 0; i < GlowChain::kSteps; ++i) {
        const GlowTarget& step = glow->getStep(i);
        const std::vector<float> expected =
            step.vertical ? std::vector<float>{0.0f, 1.0f / sourceH, 0.0f} : std::vector<float>{1.0f / sourceW, 0, 0};
        EXPECT_EQ(directions[size_t(i)], expected) << i;
        sourceW = step.width;
        sourceH = step.height;
    }

    const float weights[] = {0.1f, 0.1f, 0.1f, 0.4f, 0.6f};
    const char* names[] = {"w0", "w1", "w2", "w3", "w4"};
    for (int level = 0; level < GlowChain::kLevels; ++level)
        EXPECT_EQ(floats(finalProgram, names[level]), std::vector<float>{weights[level]}) << names[level];
    // The five level images are bound for the final draw.
    std::vector<uint32_t> bound;
    // True only between the draw into the last step's surface and the draw after it, so just the
    // textures bound for the final pass are collected. Calls with id 0 bind no texture and are
    // skipped.
    bool afterLastStep = false;
    for (const gpu::NullCall& call : device().calls()) {
        if (call.op == gpu::NullOp::DrawUP)
            afterLastStep = call.index == stepSurfaces.back();
        else if (afterLastStep && call.op == gpu::NullOp::SetTexture && call.id)
            bound.push_back(call.id);
    }
    // The odd step 2 * level + 1 holds a level's image blurred both ways: steps 1, 3, 5, 7 and 9.
    // The check asks that each is bound, not in which slot.
    for (int level = 0; level < GlowChain::kLevels; ++level)
        EXPECT_NE(std::find(bound.begin(), bound.end(), glow->getStep(2 * level + 1).target.getTexture().id),
                  bound.end())
            << level;
}

// Rendering must be a quiet no-op in two states: initialised but with its shaders not yet served,
// and never initialised at all.
TEST_F(GlowChainTest, AChainWithoutVariantsDrawsNothing)
{
    glow = std::make_unique<GlowChain>();
    glow->init(render.get(), kWidth, kHeight, &context); // never served
    EXPECT_EQ(glow->getBlurShader(), nullptr);
    device().clearCalls();
    glow->render(&source, &context, kWidth, kHeight);
    EXPECT_EQ(device().count(gpu::NullOp::DrawUP), 0u);
    EXPECT_EQ(device().ruleViolations(), 0u);

    // Without init there are no levels and the weights read as zero. The call log is not cleared
    // in between, so the last count covers both chains.
    GlowChain unmade;
    EXPECT_EQ(unmade.getLevelCount(), 0);
    EXPECT_EQ(unmade.getWeight(4), 0.0f);
    unmade.render(&source, &context, kWidth, kHeight);
    EXPECT_EQ(device().count(gpu::NullOp::DrawUP), 0u);
}

// Blurring a target into itself: pass one reads it into the intermediate
// image, pass two reads that and writes the target; both clear to 0 first.
TEST_F(GlowChainTest, TheBlurInPlaceReadsTheTargetThenWritesIt)
{
    BlurFilter blur;
    blur.init(render.get(), kWidth, kHeight, &context);
    serve();
    ASSERT_NE(blur.getShader(), nullptr);
    EXPECT_EQ(blur.getWidth(), kWidth);
    RenderToTexture normals;
    normals.create(&context, kWidth, kHeight, gpu::Format::A8R8G8B8, gpu::Format::D24S8, true);
    device().clearCalls();
    blur.render(&normals, &normals, &context, kWidth, kHeight);

    std::vector<std::pair<uint32_t, uint32_t>> passes; // (target drawn into, texture bound last)
    std::vector<uint32_t> cleared;
    uint32_t lastTexture = 0;
    uint32_t program = 0;
    for (const gpu::NullCall& call : device().calls()) {
        // Unbinding, recorded as id 0, is ignored so that it cannot hide the texture a pass really
        // read.
        if (call.op == gpu::NullOp::SetTexture && call.id)
            lastTexture = call.id;
        else if (call.op == gpu::NullOp::DrawUP) {
            passes.emplace_back(call.index, lastTexture);
            program = call.id;
        } else if (call.op == gpu::NullOp::Clear) {
            cleared.push_back(call.id);
            EXPECT_EQ(call.b, 0u);
        }
    }
    const uint32_t mid = blur.getTarget().getSurface().id;
    const uint32_t own = normals.getSurface().id;
    // The intermediate image is what makes blurring in place possible: a pass that sampled the
    // surface it was drawing into would have undefined results.
    EXPECT_EQ(passes, (std::vector<std::pair<uint32_t, uint32_t>>{{mid, normals.getTexture().id},
                                                                  {own, blur.getTarget().getTexture().id}}));
    EXPECT_EQ(cleared, (std::vector<uint32_t>{mid, own}));
    // Read from the program of the last draw. The first two components are the size of one pixel
    // in texture coordinates, and the third stays zero.
    EXPECT_EQ(floats(program, "invResolutions"), (std::vector<float>{1.0f / kWidth, 1.0f / kHeight, 0.0f}));
}

// ---- on the OpenGL device ----

namespace {

class GlowChainGLTest : public ::testing::Test {
protected:
    static constexpr uint32_t kSize = 256;
    static constexpr uint32_t kBase = 0xFF202020; // what the frame holds before the bloom

    void SetUp() override
    {
        namespace fs = std::filesystem;
        // Makes Mesa's software rasteriser work without worker threads. It has to be set before
        // the device is created, and the last argument keeps a value already present in the
        // environment.
        setenv("LP_NUM_THREADS", "0", 0);
        folder_ = std::make_unique<testsupport::TempFolder>("nimbrels_glowgl", true);
        fs::create_directories("data");
        fs::copy(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", "data/shaders");
        // File loading then never really waits. The hook is static and outlives the test, so
        // TearDown puts it back with nullptr.
        FileBuffer::setSleepFunction([](uint32_t) {});
        std::string error;
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, kSize, kSize, false}, gpu::Backend::GL, &error))
            << error;
        XMLImporterShaders shaders(LoadManager::getInstance(), nullptr);
        ASSERT_TRUE(shaders.parseFile(".\\data\\shaders\\shaders.xml"));
        // Runs the load tasks on this thread until the queue is empty, including tasks that were
        // queued by earlier ones while the loop was going.
        while (auto task = LoadManager::getInstance().getPendingQueue().pop()) {
            task->run();
            task->finish();
        }
        // Targets left from another test may have another size, so they go before the renderer for
        // this screen is made.
        releaseScreenTargets();
        render = std::make_unique<ScreenRender>(kSize, kSize);
        render->init(&context);
    }
    void TearDown() override
    {
        render.reset();
        releaseScreenTargets();
        LoadManager::getInstance().clear();
        FileBuffer::setSleepFunction(nullptr);
        folder_.reset();
    }
    std::vector<uint32_t> read(const RenderToTexture& target)
    {
        std::vector<uint32_t> pixels;
        uint32_t w = 0, h = 0;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The caller checks the pixel count, which catches a failed read.
        EXPECT_TRUE(context.getDevice()->readSurface(target.getSurface(), pixels, w, h));
        return pixels;
    }
    // Returned as a signed int so that tests can add margins to it and compare; kBase gives 0x20,
    // which is 32.
    static int red(uint32_t argb) { return int((argb >> 16) & 0xFF); }

    std::unique_ptr<testsupport::TempFolder> folder_;
    ContextRender context;
    std::unique_ptr<ScreenRender> render;
};

} // namespace

TEST_F(GlowChainGLTest, TheBloomBrightensOnlyAroundTheGlowingPixels)
{
    GlowChain glow;
    glow.init(render.get(), kSize, kSize, &context);
    glow.setWeights(0.1f, 0.1f, 0.1f, 0.4f, 0.6f);
    // Must follow init, which requests the shader variants; the two checks below need them to be
    // ready.
    render->uploadPending();
    ASSERT_NE(glow.getBlurShader(), nullptr);
    ASSERT_NE(glow.getFinalShader(), nullptr);

    // A glow buffer black but for a white square in the upper left quarter.
    RenderToTexture glowBuffer;
    glowBuffer.create(&context, kSize, kSize, gpu::Format::A8R8G8B8, gpu::Format::Unknown, false);
    glowBuffer.fill(&context, 0xFF000000);
    const std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu);
    // The square covers pixels 24 to 39 both ways, with rows of 16 * 4 = 64 bytes. So (32, 32)
    // lies inside it, and (44, 32) lies five pixels beyond its last white column.
    context.getDevice()->updateTexture(glowBuffer.getTexture(), 0, 24, 24, 16, 16, white.data(), 16 * 4);
    // A known, uniform background lets the checks below tell untouched pixels from brightened ones
    // exactly.
    screenTargetA()->fill(&context, kBase);
    glow.render(&glowBuffer, &context, kSize, kSize);
    const std::vector<uint32_t> frame = read(*screenTargetA());
    ASSERT_EQ(frame.size(), size_t(kSize * kSize));

    const auto at = [&](uint32_t x, uint32_t y) { return frame[y * kSize + x]; };
    // The base red is 32, so the square must come out above 72, well clear of rounding.
    EXPECT_GT(red(at(32, 32)), red(kBase) + 40) << "the glowing square itself";
    EXPECT_GT(red(at(44, 32)), red(kBase)) << "the halo just beside it";
    EXPECT_EQ(at(248, 248), kBase) << "the far corner is left as it was";
    EXPECT_EQ(at(248, 8), kBase);
    EXPECT_EQ(at(8, 248), kBase);
    // ASSERT stops at the first darker pixel instead of reporting up to 65536 of them.
    for (uint32_t pixel : frame)
        ASSERT_GE(red(pixel), red(kBase)) << "the bloom only adds";
    // The picture comparison comes last, so a broken bloom is first reported by the more telling
    // checks above.
    testsupport::expectMatchesGolden(frame, kSize, kSize, "tests/frame/golden/bloom.tga");
}
