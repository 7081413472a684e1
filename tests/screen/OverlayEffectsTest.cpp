// The screen effects made at load over the recording device: the fourteen
// of the load sequence with their variants served, the parameters each one
// sends for a frame, the fade timing through the post chain, the warning's
// strength, the tutorial sheet's steps, the lens flare's visibility and
// occlusion, and the fog's and god rays' values.

#include "gameplay/objects/InterfaceWorldObject.h"
#include "gameplay/triggers/Trigger.h"
#include "platform/core/Log.h"
#include "render/effects/FogTextureEffect.h"
#include "render/effects/GodRaysEffect.h"
#include "render/effects/LensFlareEffect.h"
#include "render/effects/MenuEffect.h"
#include "render/effects/ScreenEffects.h"
#include "render/effects/ShowColorEffect.h"
#include "render/effects/ShowTextureEffect2D.h"
#include "render/effects/TutorialEffect.h"
#include "render/effects/WarningEffect.h"
#include "render/effects/XFAAEffect.h"
#include "render/frame/CameraView.h"
#include "tests/screen/ScreenFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace screentest;

namespace {

// Draws the screen effects on a device that records its calls, then checks the recorded draws and
// shader parameters against numbers worked out by hand. A test builds its effects on the fixture's
// renderer, calls serve() so that their queued shader requests are answered, and draws a frame
// with drawOnce(), which clears the record first. The program id of the recorded draw is then the
// key for reading parameters back by name. Point plays the sun or the girl, and placeOnScreen()
// runs the camera's projection backwards, so a test can pick a screen position and get the world
// position behind it.
class Point : public InterfaceWorldObject {
public:
    explicit Point(const Vector3& p = {}) : p_(p) { }
    Vector3 getPosition() const override { return p_; }
    void setPosition(const Vector3& p) override { p_ = p; }

private:
    Vector3 p_;
};

// Where a point must stand to be projected at (x, y negated, z) by the camera.
Vector3 placeOnScreen(const CameraView& camera, float x, float yDown, float z)
{
    // The inverse takes a projected position back to world space, including the divide by w that
    // undoes the perspective. The projection has y upwards while the effects count it downwards,
    // so the sign changes here: a yDown of 0.5 goes in as -0.5.
    Matrix inverse;
    EXPECT_TRUE(matrixInverse(camera.getViewProjection(), inverse));
    return vec3TransformCoord(Vector3(x, -yDown, z), inverse);
}

// Adds a camera at the origin looking along -z, with near plane 1 and far plane 1000. The renderer
// gets a bare pointer to it; the base TearDown drops the renderer before the fixture's members are
// destroyed, so the camera outlives it.
class OverlayTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        camera = std::make_unique<CameraView>(60.0f, kWidth, kHeight, 1.0f, 1000.0f, Vector3(0, 0, 0),
                                              Vector3(0, 0, -1), Vector3(0, 1, 0));
        render->setCamera(camera.get());
    }
    // The program of the one draw of the last frame.
    uint32_t onlyDraw()
    {
        // A count other than one fails the test without stopping it, so the empty case has to
        // return 0 instead of indexing an empty vector.
        const std::vector<gpu::NullCall> drawn = draws();
        EXPECT_EQ(drawn.size(), 1u);
        return drawn.empty() ? 0 : drawn[0].id;
    }
    std::unique_ptr<CameraView> camera;
    Picture picture{gpu::TextureHandle{7}};
};

} // namespace

// Builds the whole set twice, with and without anti-aliasing, and follows the shader requests from
// queued to served.
TEST_F(OverlayTest, TheLoadMakesEveryEffectAndEveryRequestIsServed)
{
    platform::LogCapture trace;
    Point sun(Vector3(0, 0, -500));
    for (bool fxaa : {true, false}) {
        SCOPED_TRACE(fxaa);
        // A new renderer for each pass keeps the first pass's effects and requests out of the
        // second's counts. It gets no camera, as nothing is drawn here.
        render = std::make_unique<ScreenRender>(kWidth, kHeight);
        render->init(&context);
        ScreenEffectsSetup setup;
        setup.sun = &sun;
        setup.aspectClass = 1;
        setup.fxaa = fxaa;
        createScreenEffects(*render, setup);
        using namespace screeneffects;
        for (const char* name : {kColor, kTexture, kWarning, kTutorialAnimations, kTutorialControls, kLensFlare, kMenu,
                                 kPlot, kPlotShadow, kTutorialPlot, kTutorialPlotShadow})
            EXPECT_NE(render->getEffect(name), nullptr) << name;
        EXPECT_EQ(render->getEffect(kXfaa) != nullptr, fxaa);
        ASSERT_NE(render->getFogEffect(), nullptr);
        ASSERT_NE(render->getGodRaysEffect(), nullptr);
        // Active from the start: the flare, then the anti-aliasing pass.
        std::vector<Effect*> active{render->getEffect(kLensFlare)};
        if (fxaa)
            active.push_back(render->getEffect(kXfaa));
        // Comparing the vectors checks the order too, so the flare has to come before the
        // anti-aliasing pass.
        EXPECT_EQ(render->getActiveEffects(), active);
        EXPECT_EQ(render->getEffect(kLensFlare)->getDuration(), Effect::kEndless);
        // Counted before serve(), which empties the queue. The anti-aliasing effect accounts for
        // the one extra request.
        EXPECT_EQ(render->getShaderRequestCount(), fxaa ? 15u : 14u);
        serve();
        EXPECT_EQ(render->getShaderRequestCount(), 0u);
        EXPECT_FALSE(trace.contains("never drawn")) << "every technique resolves";
        EXPECT_NE(static_cast<LensFlareEffect*>(render->getEffect(kLensFlare))->getCopyVariant(), nullptr);
        EXPECT_NE(static_cast<FogTextureEffect*>(render->getFogEffect())->getVariant(), nullptr);
        EXPECT_NE(static_cast<GodRaysEffect*>(render->getGodRaysEffect())->getVariant(), nullptr);
    }
}

TEST_F(OverlayTest, ColourPictureAndMenuSendTheirValuesOncePictureIsUploaded)
{
    ShowColorEffect fade(render.get());
    ShowTextureEffect2D overlay(render.get());
    MenuEffect menu(render.get());
    serve();
    fade.setColor(1.0f, 0.5f, 0.25f);
    drawOnce(fade, 0.75f);
    uint32_t program = onlyDraw();
    EXPECT_EQ(floats(program, "color"), (std::vector<float>{1.0f, 0.5f, 0.25f}));
    EXPECT_EQ(floats(program, "delta"), std::vector<float>{0.75f});

    // The handle is set and only the loaded and uploaded flags are false, so it is the picture's
    // state that holds the draws back, not a missing handle.
    Picture waiting(gpu::TextureHandle{9}, false);
    overlay.setTexture(&waiting);
    menu.setTexture(&waiting);
    drawOnce(overlay, 1.0f);
    EXPECT_TRUE(draws().empty()) << "nothing before the picture is uploaded";
    drawOnce(menu, 1.0f);
    EXPECT_TRUE(draws().empty());
    overlay.setTexture(&picture);
    menu.setTexture(&picture);
    drawOnce(overlay, 0.4f);
    program = onlyDraw();
    EXPECT_EQ(floats(program, "delta"), std::vector<float>{0.4f});
    // The same 0.4 that the overlay passed on comes back as 1.0, since the menu ignores the
    // strength of the frame.
    drawOnce(menu, 0.4f);
    EXPECT_EQ(floats(onlyDraw(), "delta"), std::vector<float>{1.0f}) << "the backdrop is always at full strength";
}

TEST_F(OverlayTest, AFadeOfThreeSecondsRunsThroughTheChainAndEndsOnce)
{
    int ended = 0;
    createScreenEffects(*render, [&ended] { ++ended; });
    serve();
    auto* fade = static_cast<ShowColorEffect*>(render->getEffect(screeneffects::kColor));
    // The flare is active from its creation and would add draws of its own; without it each frame
    // has exactly one. Taking it out by hand does not run the callback, as ended is still 0 at 2.9
    // s.
    render->deactivateEffect(render->getEffect(screeneffects::kLensFlare));
    fade->setColor(1, 1, 1);
    // Three seconds in all, one of them fading in and one fading out. At 0.5 s the strength is 0.5
    // / 1, at 1.5 s it is full, and at 2.5 s it is (3 - 2.5) / 1 = 0.5.
    fade->setTimes(3.0f, 1.0f, 1.0f);
    ASSERT_TRUE(render->activateEffect(fade));
    const struct {
        float at;
        float alpha;
    } frames[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {2.5f, 0.5f}};
    float clock = 0.0f;
    for (const auto& f : frames) {
        // update() takes the time passed since the last call, so the loop hands over the
        // differences 0.5, 1.0 and 1.0.
        render->update(f.at - clock);
        clock = f.at;
        device().clearCalls();
        render->applyPostEffects();
        const std::vector<gpu::NullCall> drawn = draws();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_NEAR(floats(drawn[0].id, "delta")[0], f.alpha, 1e-4) << f.at;
    }
    render->update(0.4f);
    EXPECT_EQ(ended, 0) << "3.0 s is not past the end yet... 2.9 s";
    // 2.5 + 0.4 + 0.2 = 3.1 s is past the end, so the callback runs once and the effect leaves the
    // active list.
    render->update(0.2f);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(render->getActiveEffects().empty());
}

// The strength follows (distance - start) / (range - start), held between 0 and 1. With start 2
// and range 10, x = 16 is 6 from the centre and gives 4 / 8 = 0.5; x = 30 stops at 1, and x = 11,
// nearer than the start, stops at 0.
TEST_F(OverlayTest, TheWarningGrowsFromTheStartDistanceToTheZonesHalfDiagonal)
{
    Matrix at = matrixTranslation(10, 0, 0);
    // A box of diagonal 20 around (10, 0, 0): range 10.
    Trigger zone(Vector3(10.0f / std::sqrt(3.0f), 10.0f / std::sqrt(3.0f), 10.0f / std::sqrt(3.0f)),
                 Vector3(-10.0f / std::sqrt(3.0f), -10.0f / std::sqrt(3.0f), -10.0f / std::sqrt(3.0f)), "zone", at,
                 "ERROR", "ERROR", true);
    Point girl(Vector3(12, 0, 0));
    WarningEffect warning(render.get());
    warning.setObject(&girl);
    warning.setZone(&zone);
    // Takes the start distance from where the girl stands now, 12 - 10 = 2, so the object and the
    // zone must be set first. Later moves change the strength but not the start.
    warning.updateDistance();
    EXPECT_NEAR(warning.getRange(), 10.0f, 1e-4);
    EXPECT_NEAR(warning.getStartDistance(), 2.0f, 1e-5);
    const struct {
        float x;
        float strength;
    } cases[] = {{12, 0}, {16, 0.5f}, {20, 1}, {30, 1}, {11, 0}};
    for (const auto& c : cases) {
        girl.setPosition(Vector3(c.x, 0, 0));
        EXPECT_NEAR(warning.getStrength(), c.strength, 1e-5) << c.x;
    }
    // Starting at the half diagonal (or beyond) would divide by zero or invert.
    girl.setPosition(Vector3(20, 0, 0));
    // Start and range are now both 10, which leaves no span to grow over, so the strength stays 0
    // even 15 away from the centre.
    warning.updateDistance();
    girl.setPosition(Vector3(25, 0, 0));
    EXPECT_EQ(warning.getStrength(), 0.0f);

    serve();
    warning.setTexture(&picture);
    // Brings the start back to 2. At x = 18 the distance is 8 and the strength (8 - 2) / (10 - 2)
    // = 0.75, well apart from the 0.1 given for the frame.
    girl.setPosition(Vector3(12, 0, 0));
    warning.updateDistance();
    girl.setPosition(Vector3(18, 0, 0));
    drawOnce(warning, 0.1f);
    EXPECT_NEAR(floats(onlyDraw(), "delta")[0], 0.75f, 1e-5) << "the strength, not the fade";
}

TEST_F(OverlayTest, ATutorialSheetSendsItsFrameStepsAndCorners)
{
    TutorialEffect tutorial(render.get());
    serve();
    auto frame = std::make_shared<int>(5);
    // Two rows and four columns give steps of 1 / 2 down and 1 / 4 across, as fractions of the
    // sheet. The position is a fraction of the screen: 0.5 * 320 = 160 and 0.25 * 180 = 45.
    tutorial.setSpriteAnimation(-1.0f, 0.5f, 0.5f, 64.0f, 64.0f, 2, 4, 2.0f, Vector2(0.5f, 0.25f), frame);
    EXPECT_EQ(tutorial.getFrameStepAcross(), 0.25f);
    EXPECT_EQ(tutorial.getFrameStepDown(), 0.5f);
    drawOnce(tutorial, 1.0f);
    EXPECT_TRUE(draws().empty()) << "no sheet yet";
    tutorial.setTexture(&picture);
    *frame = 6;
    // The frame went from 5 to 6 after setSpriteAnimation(), so the effect has to read it through
    // the pointer at draw time and not keep a copy.
    drawOnce(tutorial, 0.5f);
    const uint32_t program = onlyDraw();
    EXPECT_EQ(intValue(program, "currentFrame"), 6) << "read through the shared frame";
    EXPECT_EQ(intValue(program, "rows"), 2);
    EXPECT_EQ(intValue(program, "columns"), 4);
    EXPECT_EQ(floats(program, "frameWidth"), std::vector<float>{0.25f});
    EXPECT_EQ(floats(program, "frameHeight"), std::vector<float>{0.5f});
    // 64 px frames at scale 2 around (160, 45).
    EXPECT_EQ(floats(program, "topLeftCorner"), (std::vector<float>{96.0f, -19.0f}));
    // Half of 64 * 2 is 64, so the corners are 160 and 45 less 64, then plus 64. The top of -19
    // shows that a sheet reaching off the screen is not clamped.
    EXPECT_EQ(floats(program, "bottomRightCorner"), (std::vector<float>{224.0f, 109.0f}));
    EXPECT_EQ(floats(program, "delta"), std::vector<float>{0.5f});

    TutorialEffect empty(render.get());
    // The null frame pointer has to be accepted as well and reads as frame 0.
    empty.setSpriteAnimation(1.0f, 0, 0, 0.0f, 0.0f, 2, 4, 1.0f, Vector2(), nullptr);
    EXPECT_EQ(empty.getFrameStepAcross(), 0.0f) << "no frame size: no step, never NaN";
    EXPECT_EQ(empty.getCurrentFrame(), 0);
}

TEST_F(OverlayTest, TheFlareShowsWhileTheSunIsOnScreenAndNothingHidesIt)
{
    Point sun;
    LensFlareEffect flare(render.get(), &sun);
    int rays = 0;
    bool blocked = false;
    // The callback captures by reference, so changing blocked later changes its answer without
    // setting it again.
    flare.setRayTest([&](const Vector3& from, const Vector3&) {
        ++rays;
        EXPECT_EQ(vec3Length(from - camera->getEye()), 0.0f) << "rays start at the camera";
        return blocked;
    });
    flare.setTexture(&picture);
    serve();
    // The screen ends at 1 and -1, but the flare has a margin beyond that: 1.05 still shows and
    // 1.15 does not.
    const struct {
        float x, y, z;
        bool visible;
    } cases[] = {
        {1.05f, 0.0f, 0.5f, true},
        {1.15f, 0.0f, 0.5f, false},
        {0.3f, -1.05f, 0.5f, true},
        {0.3f, 1.15f, 0.5f, false},
    };
    for (const auto& c : cases) {
        sun.setPosition(placeOnScreen(*camera, c.x, c.y, c.z));
        Vector3 p;
        // The projected position is written even when the answer is false, and the checks below
        // rely on that for the hidden cases.
        EXPECT_EQ(flare.isFlareVisible(&p), c.visible) << c.x << " " << c.y;
        EXPECT_NEAR(p.x, c.x, 1e-3);
        EXPECT_NEAR(p.y, c.y, 1e-3) << "y is negated";
    }
    // Projected, this point lands at x = 0, y = 0, the middle of the screen, so limits on x and y
    // alone would let it through.
    sun.setPosition(Vector3(0, 0, 50)); // behind the camera
    EXPECT_FALSE(flare.isFlareVisible());

    sun.setPosition(placeOnScreen(*camera, 0.5f, 0.5f, 0.9f));
    // Only the rays cast by the next draw are to be counted.
    rays = 0;
    drawOnce(flare, 1.0f);
    std::vector<gpu::NullCall> drawn = draws();
    EXPECT_EQ(rays, 5) << "the sun and four corners (one ray each)";
    ASSERT_EQ(drawn.size(), 1u + LensFlareEffect::kElements) << "the copy, then eight sprites";
    // A parameter keeps the last value it was given, so what is read below belongs to the last
    // sprite.
    const uint32_t program = drawn.back().id;
    EXPECT_EQ(intValue(program, "indexTex"), 7);
    EXPECT_EQ(floats(program, "aplha"), std::vector<float>{1.0f});
    const std::vector<float> pos = floats(program, "pos");
    ASSERT_EQ(pos.size(), 2u);
    // 0.5 - 2.5 = -2.0 on both axes: the sprite lies on the line from the sun through the middle
    // of the screen, well past the opposite corner.
    EXPECT_NEAR(pos[0], 0.5f + 2.5f * -1.0f, 1e-3);
    EXPECT_NEAR(pos[1], 0.5f + 2.5f * -1.0f, 1e-3);
    // The sun stands on the diagonal, so the angle is 45 degrees, here -0.785 radians.
    EXPECT_NEAR(floats(program, "spin")[0], -std::acos(std::sqrt(0.5f)), 1e-3);

    blocked = true;
    drawOnce(flare, 1.0f);
    EXPECT_EQ(draws().size(), 1u) << "any hit: only the copy";
    flare.setSun(nullptr);
    drawOnce(flare, 1.0f);
    EXPECT_EQ(draws().size(), 1u) << "a world without a sun: only the copy";
}

TEST_F(OverlayTest, FogGodRaysAndAntiAliasingSendTheirValues)
{
    // 0.866 is 0.5 / tan(30 degrees), with half the view angle in the tangent. An angle of 0 makes
    // that tangent 0, which is why it needs an answer of its own.
    EXPECT_NEAR(FogTextureEffect::viewDistance(60.0f * CameraView::kDegreesToRadians), 0.866f, 1e-3);
    EXPECT_EQ(FogTextureEffect::viewDistance(0.0f), 0.0f) << "an orthographic camera never divides by zero";
    // The margin is wider than the flare's: 1.3 is still on screen and 1.35 is not. A depth of
    // exactly 1.0 counts, while 1.01 lies beyond the far plane.
    const struct {
        Vector3 p;
        bool on;
    } suns[] = {{{1.2f, 0.5f, 0.9f}, true},
                {{1.35f, 0.5f, 0.9f}, false},
                {{0.0f, 0.0f, 1.01f}, false},
                {{-1.3f, -1.3f, 1.0f}, true}};
    for (const auto& s : suns)
        EXPECT_EQ(GodRaysEffect::isOnScreen(s.p), s.on) << s.p.x << " " << s.p.z;

    FogTextureEffect fog(render.get());
    Point sun;
    GodRaysEffect rays(render.get(), &sun);
    XFAAEffect xfaa(render.get());
    serve();
    RenderToTexture depth;
    depth.create(&context, kWidth, kHeight, gpu::Format::R32F, gpu::Format::Unknown, false);
    fog.setDepthInput(&depth);
    drawOnce(fog, 1.0f);
    uint32_t program = onlyDraw();
    EXPECT_NEAR(floats(program, "view_d")[0], 0.866f, 1e-3);
    EXPECT_NEAR(floats(program, "aspect_ratio")[0], float(kWidth) / kHeight, 1e-4);
    EXPECT_EQ(floats(program, "zFar"), std::vector<float>{1000.0f});
    EXPECT_EQ(floats(program, "front"), (std::vector<float>{0, 0, -1}));
    // Read before the next drawOnce(), which clears the record. One of the bound textures has to
    // be the depth target; the slot is not checked.
    const std::vector<gpu::NullCall> textures = device().callsOf(gpu::NullOp::SetTexture);
    bool depthBound = false;
    for (const gpu::NullCall& t : textures)
        depthBound = depthBound || t.id == depth.getTexture().id;
    EXPECT_TRUE(depthBound) << "the depth target the renderer handed over";

    sun.setPosition(placeOnScreen(*camera, 0.25f, -0.5f, 0.8f));
    EXPECT_TRUE(rays.isSunOnScreen());
    drawOnce(rays, 1.0f);
    program = onlyDraw();
    // placeOnScreen() took y downwards, so getting -0.5 back shows that the light's y is sent in
    // that same sense.
    const std::vector<float> light = floats(program, "ScreenLightPos");
    ASSERT_EQ(light.size(), 3u);
    EXPECT_NEAR(light[0], 0.25f, 1e-3);
    EXPECT_NEAR(light[1], -0.5f, 1e-3);
    EXPECT_NEAR(floats(program, "Density")[0], 0.99f, 1e-6);
    EXPECT_NEAR(floats(program, "Exposure")[0], 0.03f, 1e-6);
    // Without a sun the rays draw nothing at all, whereas the flare still draws its copy.
    rays.setSun(nullptr);
    EXPECT_FALSE(rays.isSunOnScreen());
    drawOnce(rays, 1.0f);
    EXPECT_TRUE(draws().empty());

    drawOnce(xfaa, 0.3f);
    program = onlyDraw();
    EXPECT_EQ(floats(program, "widthWindow"), std::vector<float>{float(kWidth)});
    EXPECT_EQ(floats(program, "heightWindow"), std::vector<float>{float(kHeight)});
}
