// The deferred frame after the geometry buffer, on the recording device with
// the game's own effects and light-volume mesh: the order of every target,
// clear and draw of one frame as one golden log (glow buffer, blur, shadows
// mix and copy, specular and light volumes, final mix, fog slot, bloom,
// post chain, last pass, menu page, present), the god rays only while the
// sun is on screen, the values the light volumes and the mixes receive, and
// passes whose variants never came.

#include "engine/config/ConfigValues.h"
#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"
#include "platform/gpu/NullDevice.h"
#include "render/device/ContextRender.h"
#include "render/device/ScreenTargets.h"
#include "render/frame/CameraView.h"
#include "render/frame/Effect.h"
#include "render/frame/MenuPage.h"
#include "render/frame/RenderLight.h"
#include "render/frame/RenderLoading.h"
#include "render/frame/RenderNimbrel.h"
#include "resources/LoadManager.h"
#include "resources/XMLImporterShaders.h"
#include "tests/support/RenderConfig.h"
#include "tests/support/TempFolder.h"
#include "tests/support/RendererReadback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

// Joins a text and a number for the log: "step" and 3 give step3, and " x" and 2 give the count of
// a run.
std::string numbered(const char* prefix, size_t n)
{
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

// Answers that all loading work is done, so a test can go straight to drawing frames.
class DoneLoading : public RenderLoading {
public:
    DoneLoading() : RenderLoading(64, 48, nullptr) { }
    unsigned uploadPending() override { return 0; }
    bool drawLogos() override { return true; }
    bool drawLoading() override { return true; }
    bool drawFadeOut() override { return true; }
};

// A light with values the test can read back. The colour is returned by reference and the
// renderer's set holds plain pointers, so a light has to outlive the frames that draw it.
class PointLight : public RenderLight {
public:
    PointLight(Vector3 p, float full, float end) : position(p), radiusFull(full), radiusEnd(end) { }
    Vector3 getPosition() const override { return position; }
    const Vector3& getColor() const override { return color; }
    float getRadiusFull() const override { return radiusFull; }
    float getRadiusEnd() const override { return radiusEnd; }
    float getIntensity() const override { return intensity; }
    Vector3 position;
    Vector3 color{1.0f, 0.5f, 0.25f};
    float radiusFull;
    float radiusEnd;
    float intensity = 2.0f;
};

// Marks where in the device's record it drew.
class MarkPage : public MenuPage {
public:
    explicit MarkPage(gpu::NullDevice* device) : device_(device) { }
    void draw(ContextRender*) override
    {
        // The number of calls recorded so far, which is also the index of the first call after the
        // page. frameLog uses it to place the menu line, since the page itself makes no device
        // call.
        at = device_->calls().size();
        inScene = device_->inScene();
    }
    void handleInput() override { }
    size_t at = 0;
    bool inScene = false;

private:
    gpu::NullDevice* device_;
};

// A screen effect of the post chain, or the god-ray slot: one quad.
class QuadEffect : public Effect {
public:
    void render(ContextRender*, float, const Matrix&, RenderToTexture* source, float w, float h) override
    {
        // Keeps the picture the renderer handed in, so a test can tell which target the pass read
        // from. The quad then goes into whichever target is current.
        sources.push_back(source);
        ContextRender::drawScreenQuad(-1, -1, 1, 1, uint32_t(w), uint32_t(h));
    }
    bool isSunOnScreen() const override { return sunOnScreen; }
    bool sunOnScreen = false;
    std::vector<RenderToTexture*> sources;
};

// Gives every test the real effects on the recording device. SetUp queues the effects, make builds
// the renderer and serves the queue, and frameLog draws one frame and turns the record into text
// that the other helpers can be used alongside.
class DeferredFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // The importer and the renderer read their data through relative paths, so the effects and
        // the light mesh are copied into place before anything is parsed.
        folder_ = std::make_unique<testsupport::TempFolder>("nimbrels_deferred", true);
        fs::create_directories("data/meshes");
        fs::copy(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", "data/shaders");
        fs::copy_file(fs::path(NIMBRELS_GAME_DIR) / "data" / "meshes" / "lightSphere.mesh",
                      "data/meshes/lightSphere.mesh");
        FileBuffer::setSleepFunction([](uint32_t) {});
        // Width and height differ, so a pass that swaps them gives other values than the tests
        // expect.
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, 64, 48, false}, gpu::Backend::Null));
        // The cast holds only because the context was created with the Null backend just above.
        device = static_cast<gpu::NullDevice*>(context.getDevice());
        ConfigValues::getInstance().clear();
        testsupport::setRenderConfig();
        XMLImporterShaders shaders(LoadManager::getInstance(), nullptr);
        ASSERT_TRUE(shaders.parseFile(".\\data\\shaders\\shaders.xml"));
        releaseScreenTargets();
    }
    void TearDown() override
    {
        // The renderer goes first, while the targets and resources it uses still exist. The
        // context is a member and therefore outlives this whole function.
        render.reset();
        releaseScreenTargets();
        LoadManager::getInstance().clear();
        ConfigValues::getInstance().clear();
        FileBuffer::setSleepFunction(nullptr);
        folder_.reset();
    }
    static void runTasks() { testsupport::runLoadTasks(); }
    // The renderer in its frame state, every upload served, looking down -z.
    void make()
    {
        render = std::make_unique<RenderNimbrel>(64, 48, std::make_unique<DoneLoading>());
        render->init(&context);
        // Serves what the parsing in SetUp and the renderer's init have queued.
        runTasks();
        // Finished tasks can leave uploads that need further tasks, so the two alternate. Ten
        // rounds at most keep a missing resource from hanging the test.
        for (int i = 0; i < 10 && render->uploadPending() > 0; ++i)
            runTasks();
        // A failed assertion leaves this helper but not the test that called it. The renderer is
        // then still without its frame state and its camera.
        ASSERT_EQ(render->uploadPending(), 0u);
        render->changeState("render");
        render->setCamera(&camera);
    }
    std::map<uint32_t, std::string> surfaceNames()
    {
        std::map<uint32_t, std::string> names;
        // The order has to follow the Target enumeration of the renderer, because the loop below
        // uses the target's number as the index into this list.
        const char* targets[] = {"diffuse", "depth", "normals", "light", "specular", "glow", "godRays"};
        for (int t = 0; t < RenderNimbrel::kTargetCount; ++t)
            names[render->getTarget(RenderNimbrel::Target(t))->getSurface().id] = targets[t];
        // Targets A and B are shared by several passes, so in the log the same letter stands for
        // different pictures as the frame goes on.
        names[screenTargetA()->getSurface().id] = "A";
        names[screenTargetB()->getSurface().id] = "B";
        names[device->backBuffer().id] = "back";
        names[render->getBlur().getTarget().getSurface().id] = "blurMid";
        for (int i = 0; i < GlowChain::kSteps; ++i)
            names[render->getGlow().getStep(i).target.getSurface().id] = numbered("step", size_t(i));
        return names;
    }
    // One frame as text: targets begun, clears, draws (runs of draws into
    // one target counted), the frame's own scenes, the menu, the present.
    std::string frameLog(MarkPage* page = nullptr)
    {
        // The record is emptied first, so the text describes a single frame even when a test draws
        // several.
        device->clearCalls();
        render->render();
        // The names are collected after the frame, so a target that was first made during it is
        // known as well.
        std::map<uint32_t, std::string> names = surfaceNames();
        // A surface without a name shows up as a question mark and its id, which makes an
        // unexpected target visible in the log.
        auto name = [&](uint32_t id) { return names.count(id) ? names[id] : numbered("?", id); };
        std::ostringstream out;
        std::string lastDraw;
        int drawRun = 0;
        // Draws are held back and counted until something else has to be written. Two draws in a
        // row into the light target give the line "draw light x2", and a single draw has no count.
        auto flush = [&] {
            if (drawRun)
                out << "draw " << lastDraw << (drawRun > 1 ? numbered(" x", size_t(drawRun)) : std::string()) << "\n";
            drawRun = 0;
        };
        const auto& calls = device->calls();
        bool inTarget = false;
        for (size_t i = 0; i < calls.size(); ++i) {
            const gpu::NullCall& call = calls[i];
            // The menu line goes in front of the first call made after the page. This relies on a
            // later call existing, which the end of the scene and the present provide.
            if (page && i == page->at) {
                flush();
                out << "menu\n";
            }
            std::string line;
            switch (call.op) {
            case gpu::NullOp::BeginRenderToSurface:
                line = "begin " + name(call.index);
                // While a target is begun, its scene calls and extra render targets belong to that
                // target and are left out. The flag is what tells them from the frame's own.
                inTarget = true;
                break;
            case gpu::NullOp::EndRenderToSurface:
                line = "end";
                inTarget = false;
                break;
            case gpu::NullOp::BeginScene: // a target's own scene is not the frame's
                if (!inTarget)
                    line = "scene";
                break;
            case gpu::NullOp::EndScene:
                if (!inTarget)
                    line = "endScene";
                break;
            case gpu::NullOp::Present: line = "present"; break;
            case gpu::NullOp::Clear: {
                std::ostringstream c;
                // The letters c, z and s stand for the cleared colour, depth and stencil, followed
                // by the colour in hexadecimal. The stencil value is added only if the stencil was
                // cleared, as in "clear back s 0 stencil 128".
                c << "clear " << name(call.id) << " " << ((call.a & gpu::kClearTarget) ? "c" : "")
                  << ((call.a & gpu::kClearZBuffer) ? "z" : "") << ((call.a & gpu::kClearStencil) ? "s" : "") << " "
                  << std::hex << call.b << std::dec;
                if (call.a & gpu::kClearStencil)
                    c << " stencil " << call.c;
                line = c.str();
                break;
            }
            case gpu::NullOp::SetRenderTarget:
                // Slot 0 is left out because the draw lines already name the target they go to. An
                // extra slot reads "rt1 specular" when it is set and "rt1 none" when it is
                // released.
                if (call.index > 0 && !inTarget)
                    line = numbered("rt", call.index) + " " + (call.id ? name(call.id) : std::string("none"));
                break;
            case gpu::NullOp::DrawUP:
            case gpu::NullOp::DrawIndexed:
                // The run goes on as long as the target stays the same. Calls that write no line,
                // such as uniforms, come between draws without breaking it.
                if (drawRun && lastDraw == name(call.index)) {
                    ++drawRun;
                } else {
                    flush();
                    lastDraw = name(call.index);
                    drawRun = 1;
                }
                // Goes on with the next call of the loop. Falling through to the end would not
                // write a line either, but the draw is already accounted for in the run.
                continue;
            default: break;
            }
            if (!line.empty()) {
                // The waiting draws have to be written before the new line, or the log would show
                // them after a later event.
                flush();
                out << line << "\n";
            }
        }
        // Writes a run that is still waiting when the record ends.
        flush();
        return out.str();
    }
    // The last value of a float uniform of the program.
    std::vector<float> floats(uint32_t program, const std::string& uniform)
    {
        // The device keeps the raw bytes of the uniform. If there are none the result is empty,
        // and the copy is skipped.
        const std::vector<uint8_t> bytes = device->uniformValue(gpu::ProgramHandle{program}, uniform);
        std::vector<float> out(bytes.size() / sizeof(float));
        if (!out.empty())
            std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
        return out;
    }
    // The program of the n-th draw into the named target.
    uint32_t programDrawing(const std::string& target, int n = 0)
    {
        std::map<uint32_t, std::string> names = surfaceNames();
        // The counter goes down only for draws into the named target, because the conditions
        // before it are tested first. With n = 2 the third such draw is the answer, and 0 means
        // there were not that many.
        for (const gpu::NullCall& call : device->calls())
            if ((call.op == gpu::NullOp::DrawUP || call.op == gpu::NullOp::DrawIndexed) &&
                names[call.index] == target && n-- == 0)
                return call.id;
        return 0;
    }

    std::unique_ptr<testsupport::TempFolder> folder_;
    ContextRender context;
    gpu::NullDevice* device = nullptr;
    std::unique_ptr<RenderNimbrel> render;
    // The eye is at z = 10 and looks along -z, so a point's depth in view space is its z minus 10.
    // The renderer gets a pointer to this member.
    CameraView camera{75.0f, 64, 48, 0.1f, 3950.0f, {0, 2, 10}, {0, 2, 0}, {0, 1, 0}};
};

} // namespace

TEST_F(DeferredFrameTest, OneFrameDrawsItsPassesInOrderAndPresentsOnce)
{
    make();
    PointLight light({0, 1, 0}, 1.0f, 4.0f);
    // The set takes a plain pointer, so the light must stay alive for as long as frames are
    // rendered.
    render->getNearSet().lights.push_back(&light);
    auto post = std::make_unique<QuadEffect>();
    QuadEffect* effect = post.get();
    render->addEffect("quad", std::move(post));
    // Adding the effect hands over its ownership, and activating it puts it into the post chain.
    // The raw pointer taken before the move remains usable while the renderer lives.
    render->activateEffect(effect);
    render->addMenu(1, std::make_unique<MarkPage>(device));
    render->setCurrentMenu(1);
    auto* page = static_cast<MarkPage*>(render->getCurrentMenu());

    // One light gives "draw light x2", its two passes. The bloom's last pass begins A without
    // clearing it, because it adds to the picture composed there, whereas the earlier passes clear
    // their target first. The one active effect reads A and writes B, and the last pass takes that
    // result to the back buffer. The menu comes after this draw but before endScene, so it lies on
    // top of the picture in the same present.
    const std::string golden = "begin glow\n"
                               "clear glow c 0\n"
                               "end\n"
                               // The shadow term blurred in place.
                               "begin blurMid\n"
                               "clear blurMid c 0\n"
                               "draw blurMid\n"
                               "end\n"
                               "begin normals\n"
                               "clear normals c 0\n"
                               "draw normals\n"
                               "end\n"
                               // Shadows mix, then its copy back into the light.
                               "begin A\n"
                               "clear A c 0\n"
                               "draw A\n"
                               "end\n"
                               "begin light\n"
                               "clear light c 0\n"
                               "draw light\n"
                               "end\n"
                               // Specular pre-pass, then the light volumes.
                               "begin specular\n"
                               "clear specular c 0\n"
                               "end\n"
                               "scene\n"
                               "clear back s 0 stencil 128\n"
                               "rt1 specular\n"
                               "draw light x2\n"
                               "rt1 none\n"
                               "endScene\n"
                               // Final mix, the fog slot (empty: a copy), the bloom.
                               "begin B\n"
                               "clear B c 0\n"
                               "draw B\n"
                               "end\n"
                               "begin A\n"
                               "clear A c ff000000\n"
                               "draw A\n"
                               "end\n"
                               "begin step0\nclear step0 c ff000000\ndraw step0\nend\n"
                               "begin step1\nclear step1 c ff000000\ndraw step1\nend\n"
                               "begin step2\nclear step2 c ff000000\ndraw step2\nend\n"
                               "begin step3\nclear step3 c ff000000\ndraw step3\nend\n"
                               "begin step4\nclear step4 c ff000000\ndraw step4\nend\n"
                               "begin step5\nclear step5 c ff000000\ndraw step5\nend\n"
                               "begin step6\nclear step6 c ff000000\ndraw step6\nend\n"
                               "begin step7\nclear step7 c ff000000\ndraw step7\nend\n"
                               "begin step8\nclear step8 c ff000000\ndraw step8\nend\n"
                               "begin step9\nclear step9 c ff000000\ndraw step9\nend\n"
                               "begin A\n"
                               "draw A\n"
                               "end\n"
                               // The post chain, the last pass of its result, the menu.
                               "begin B\n"
                               "clear B czs 0 stencil 0\n"
                               "draw B\n"
                               "end\n"
                               "scene\n"
                               "clear back c ff000000\n"
                               "draw back\n"
                               "menu\n"
                               "endScene\n"
                               "present\n";
    // From the glow buffer on (the shadow maps and the geometry buffer before
    // it have their own log test).
    const std::string log = frameLog(page);
    // Without this check a missing glow pass would make substr throw, and the log would not be
    // shown.
    ASSERT_NE(log.find("begin glow"), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.find("begin glow")), golden);
    // The flag was taken inside the page's draw, so it tells whether a scene was open at that
    // moment.
    EXPECT_TRUE(page->inScene) << "the menu page is drawn in the last pass's scene";
    ASSERT_EQ(effect->sources.size(), 1u);
    EXPECT_EQ(effect->sources[0], screenTargetA()) << "the post chain starts from the composed picture";
    EXPECT_EQ(device->ruleViolations(), 0u);
}

TEST_F(DeferredFrameTest, TheSunOnScreenAddsTheGodRayBufferAndTheRays)
{
    make();
    auto rays = std::make_unique<QuadEffect>();
    QuadEffect* godRays = rays.get();
    render->setGodRaysEffect(std::move(rays));
    // With the sun off screen neither the buffer is begun nor the effect called. The next frame
    // uses the same renderer and changes nothing but the flag.
    const std::string off = frameLog();
    EXPECT_EQ(off.find("godRays"), std::string::npos) << off;
    EXPECT_TRUE(godRays->sources.empty());

    godRays->sunOnScreen = true;
    const std::string on = frameLog();
    // A search that finds nothing gives the largest size_t, so a missing buffer fails the second
    // comparison below even though it passes the first.
    const size_t buffer = on.find("begin godRays\nclear godRays c 0\nend\n");
    EXPECT_LT(on.find("begin glow"), buffer) << on;
    EXPECT_LT(buffer, on.find("begin blurMid")) << on;
    ASSERT_EQ(godRays->sources.size(), 1u);
    EXPECT_EQ(godRays->sources[0], render->getTarget(RenderNimbrel::kGodRays));
    // The rays go onto A after the bloom's final pass and before the last pass.
    const size_t bloom = on.find("begin step9");
    // The search starts at the last bloom step. The first of the two A passes is the bloom's own
    // and the second is the rays. Neither clears A, so both add to what is there. Without the rays
    // one such pass would stand alone and the text would not match.
    const size_t raysDrawn = on.find("begin A\ndraw A\nend\nbegin A\ndraw A\nend\n", bloom);
    EXPECT_NE(raysDrawn, std::string::npos) << on;
    EXPECT_LT(raysDrawn, on.find("scene\nclear back c"));
}

TEST_F(DeferredFrameTest, EveryLightVolumeReceivesItsValuesBeforeEachPass)
{
    make();
    PointLight near({0, 1, 0}, 1.0f, 4.0f);
    // Both radii are 2.5, so one over their difference would be a division by zero.
    PointLight flat({3, 0, -2}, 2.5f, 2.5f); // no falloff: a finite step
    PointLight behind({0, 0, 500}, 1.0f, 3.0f);
    for (PointLight* light : {&near, &flat, &behind})
        render->getNearSet().lights.push_back(light);
    // Called for the frame it draws. The text is not needed, as the test reads the device's record
    // directly.
    frameLog();

    // Every draw into the light target after the copy back is a light
    // volume pass: two passes per light, each after its six values.
    std::map<uint32_t, std::string> names = surfaceNames();
    std::vector<std::map<std::string, std::vector<float>>> atDraw;
    // Holds the latest value of each light uniform, and every draw stores a copy of it. Values
    // stay until they are set again, so a uniform skipped for one light would show up with the
    // number of the light before it.
    std::map<std::string, std::vector<float>> current;
    bool inVolumes = false;
    for (const gpu::NullCall& call : device->calls()) {
        // The stencil clear to 128 marks where the volumes begin, which leaves out the earlier
        // copy into the same light target.
        if (call.op == gpu::NullOp::Clear && (call.a & gpu::kClearStencil) && call.c == 128)
            inVolumes = true; // the light volumes' stencil clear
        if (!inVolumes)
            continue;
        // rfind with position 0 tests whether the name starts with the prefix.
        if (call.op == gpu::NullOp::SetUniform && call.name.rfind("light_", 0) == 0) {
            std::vector<float> v(call.bytes.size() / sizeof(float));
            std::memcpy(v.data(), call.bytes.data(), call.bytes.size());
            current[call.name] = v;
        } else if (call.op == gpu::NullOp::DrawIndexed) {
            EXPECT_EQ(names[call.index], "light");
            atDraw.push_back(current);
        } else if (call.op == gpu::NullOp::EndScene) {
            // The volumes share one scene, so its end closes the part of the frame that is of
            // interest.
            break;
        }
    }
    ASSERT_EQ(atDraw.size(), 6u) << "every light is drawn, also the one behind the camera";
    // Three lights with two passes each give six draws, in the order in which the lights were put
    // into the set.
    const PointLight* lights[] = {&near, &near, &flat, &flat, &behind, &behind};
    for (size_t i = 0; i < atDraw.size(); ++i) {
        SCOPED_TRACE(i);
        const PointLight& l = *lights[i];
        const Vector3 view = vec3TransformCoord(l.position, camera.getView());
        auto& values = atDraw[i];
        EXPECT_EQ(values["light_pos_world_space"], (std::vector<float>{l.position.x, l.position.y, l.position.z}));
        ASSERT_EQ(values["light_pos_view_space"].size(), 3u);
        // The depths in view space are -10, -12 and 490. The last is positive, which means behind
        // the camera.
        EXPECT_FLOAT_EQ(values["light_pos_view_space"][2], view.z);
        EXPECT_EQ(values["light_max_radius"], std::vector<float>{l.radiusEnd});
        EXPECT_EQ(values["light_intensity"], std::vector<float>{2.0f});
        EXPECT_EQ(values["light_color"], (std::vector<float>{1.0f, 0.5f, 0.25f}));
        // The expected steps are 1 / (4 - 1) = 0.333 for the first light and 1 / (3 - 1) = 0.5 for
        // the last. The light with equal radii gets the fixed 10000 in place of the division. The
        // call to at throws if the uniform never arrived.
        const float inv = values["light_inv_delta_radius"].at(0);
        EXPECT_TRUE(std::isfinite(inv));
        EXPECT_FLOAT_EQ(inv, l.radiusEnd > l.radiusFull ? 1.0f / (l.radiusEnd - l.radiusFull) : 1e4f);
    }
    // The first draw into the light target is the copy of the shadows mix, so number 1 is the
    // first light volume.
    const uint32_t volumes = programDrawing("light", 1);
    EXPECT_EQ(floats(volumes, "resolution"), (std::vector<float>{64.0f, 48.0f, 0.0f}));
    const float t = std::tan(camera.getFov() / 2);
    const std::vector<float> fov = floats(volumes, "camera_tan_half_fov");
    ASSERT_EQ(fov.size(), 3u);
    // The three values describe a corner of the far plane in view space. Half the height is
    // tan(37.5 degrees) * 3950, about 3031, and half the width is 4/3 of that, about 4041. The y
    // value is negative, as is z, which points forward.
    EXPECT_FLOAT_EQ(fov[0], camera.getAspect() * t * 3950.0f);
    EXPECT_FLOAT_EQ(fov[1], -t * 3950.0f);
    EXPECT_FLOAT_EQ(fov[2], -3950.0f);
}

TEST_F(DeferredFrameTest, TheMixesReceiveTheAmbientLightAndTheBloomItsWeights)
{
    make();
    frameLog();
    // Draw 0 into A is the shadows mix and draw 1 is the copy that fills the empty fog slot. Draw
    // 2, used below, is the final pass of the bloom. A pass added before them would shift these
    // numbers.
    EXPECT_EQ(floats(programDrawing("A", 0), "ambientLight"), (std::vector<float>{0.3f, 0.3f, 0.35f}));
    const uint32_t bloom = programDrawing("A", 2);
    EXPECT_EQ(floats(bloom, "w3"), std::vector<float>{0.4f});
    EXPECT_EQ(floats(bloom, "w4"), std::vector<float>{0.6f});
}

TEST_F(DeferredFrameTest, PassesWithoutVariantsAreSkippedAndTheFrameStillPresents)
{
    // No effects at all: nothing can be drawn, yet the frame is presented.
    LoadManager::getInstance().clear();
    // Set up by hand instead of with make, which would run load tasks and insist that every upload
    // has been served.
    render = std::make_unique<RenderNimbrel>(64, 48, std::make_unique<DoneLoading>());
    render->init(&context);
    render->changeState("render");
    render->setCamera(&camera);
    PointLight light({0, 1, 0}, 1.0f, 4.0f);
    render->getNearSet().lights.push_back(&light);
    const std::string log = frameLog();
    // Both kinds of draw call are counted, so neither a screen quad nor a light volume may slip
    // through, although a light is in the set.
    EXPECT_EQ(device->count(gpu::NullOp::DrawUP) + device->count(gpu::NullOp::DrawIndexed), 0u) << log;
    // The present does not depend on any pass having drawn, so the window still gets its frame
    // while effects are absent.
    EXPECT_EQ(device->count(gpu::NullOp::Present), 1u);
    EXPECT_EQ(device->ruleViolations(), 0u);
}
