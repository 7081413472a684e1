// The facade's screen effects, texture upload, render quality and section
// render modes, called from Lua on a world with the game's named effects.
#include "ScreenWorld.h"

#include "render/device/Texture.h"
#include "resources/LoadManager.h"

namespace {

using ScreenApiTest = ScreenWorldTest;

// Traces one fade by the renderer's clock, which moves 0.25 per step. It starts at 1 with a
// duration of 3; at 1.5 its duration becomes 2 but its start stays 1, so the end moves from 4 to
// 3.
TEST_F(ScreenApiTest, AColourFadeTakesNewValuesWithoutRestartingAndEndsByItself)
{
    auto* fade = effect<ShowColorEffect>(screeneffects::kColor);
    ASSERT_NE(fade, nullptr);
    renderSteps(4); // clock 1
    // The plot flag is raised first, so that its clearing at the end of the fade can be seen.
    run("lm:setEffectsActive(true)\n"
        "lm:activeFadeToColor(1, 0.5, 0.25, 3, 1, 1)");
    ASSERT_TRUE(active(screeneffects::kColor));
    EXPECT_FLOAT_EQ(fade->getStart(), 1.0f);
    renderSteps(2); // clock 1.5
    run("lm:activeFadeToColor(0, 0, 1, 2, 0.5, 0.5)");
    EXPECT_FLOAT_EQ(fade->getStart(), 1.0f) << "a running fade keeps its start";
    EXPECT_FLOAT_EQ(fade->getDuration(), 2.0f);
    EXPECT_FLOAT_EQ(fade->getFadeIn(), 0.5f);
    EXPECT_FLOAT_EQ(fade->getColor()[2], 1.0f);
    EXPECT_FLOAT_EQ(fade->getColor()[0], 0.0f);

    // Six steps lead from 1.5 to exactly 3, as 0.25 adds up without rounding error. The end test
    // is strict, so the fade is still active at 3 and goes at 3.25.
    renderSteps(6); // clock 3: the end, not yet past it
    EXPECT_TRUE(active(screeneffects::kColor));
    EXPECT_TRUE(LogicManager::getInstance().isPlotActive());
    renderSteps(1);
    EXPECT_FALSE(active(screeneffects::kColor));
    EXPECT_FALSE(LogicManager::getInstance().isPlotActive()) << "a fade that ends by itself clears the flag";
}

// A duration of -1 means no end: 400 steps are 100 seconds of clock time. The end action installed
// by the fixture clears the plot flag only when a fade runs out, so a script that removes a fade
// must lower the flag itself.
TEST_F(ScreenApiTest, RemovingAnEndlessFadeLeavesThePlotFlag)
{
    run("lm:setEffectsActive(true)\n"
        "lm:activeFadeToColor(1, 1, 1, -1, 0, 0)");
    renderSteps(400);
    EXPECT_TRUE(active(screeneffects::kColor)) << "an endless fade stays";
    run("lm:removeFade()");
    EXPECT_FALSE(active(screeneffects::kColor));
    EXPECT_TRUE(LogicManager::getInstance().isPlotActive()) << "no end action when removed";
    run("lm:removeFade()"); // not active: nothing
}

// Covers the durations 0 (ignored), 3 (timed) and -1 (shown), together with names that are empty,
// cached under another extension, or not cached.
TEST_F(ScreenApiTest, ShowTextureTakesTheCachedPictureAndIgnoresAZeroDuration)
{
    LoadManager& cache = LoadManager::getInstance();
    // This call creates the cache entry that showTexture later finds from the bare file name, so
    // it has to come before the scripts.
    Texture* title = cache.getTexture(nullptr, ".\\data\\materials\\additional textures\\titulo.dds");
    auto* overlay = effect<ShowTextureEffect2D>(screeneffects::kTexture);
    ASSERT_NE(overlay, nullptr);

    run("lm:showTexture('titulo.dds', 0, 1, 1)\n"
        "lm:showTexture('', 3, 1, 1)");
    EXPECT_FALSE(active(screeneffects::kTexture)) << "an empty name or a duration of 0 does nothing";

    run("lm:showTexture('titulo.tga', 3, 1, 0.5)"); // the cache drops the extension
    ASSERT_TRUE(active(screeneffects::kTexture));
    EXPECT_EQ(overlay->getTexture(), title);
    EXPECT_FLOAT_EQ(overlay->getDuration(), 3.0f);
    EXPECT_FLOAT_EQ(overlay->getFadeOut(), 0.5f);

    // The name passed to removeTexture does not have to match the picture on show.
    run("lm:removeTexture('anything')");
    EXPECT_FALSE(active(screeneffects::kTexture));
    run("lm:showTexture('notCached.dds', -1, 0, 0)");
    EXPECT_TRUE(active(screeneffects::kTexture)) << "shown without a picture";
    EXPECT_EQ(overlay->getTexture(), nullptr);
    // The overlay holds no texture by now, so emptying the shared cache leaves it with no stale
    // pointer.
    cache.clear();
}

// uploadTexture returns true only for the call that does the upload. The other three calls return
// false for different reasons: not read yet, already uploaded, and not in the cache.
TEST_F(ScreenApiTest, UploadTextureUploadsACachedTextureOnce)
{
    LoadManager& cache = LoadManager::getInstance();
    Texture* sheet = cache.getTexture(nullptr, ".\\data\\materials\\additional textures\\tutoPlaneo.dds");
    // Four backslashes in the C++ literal become two in the Lua source and one in the Lua string,
    // which then equals the path used to fill the cache.
    run("a = lm:uploadTexture('.\\\\data\\\\materials\\\\additional textures\\\\tutoPlaneo.dds')");
    EXPECT_EQ(global("a"), "false") << "its file is still being read";
    sheet->setLoaded(); // the read finished (without bytes)
    run("b = lm:uploadTexture('.\\\\data\\\\materials\\\\additional textures\\\\tutoPlaneo.dds')\n"
        "c = lm:uploadTexture('.\\\\data\\\\materials\\\\additional textures\\\\tutoPlaneo.dds')\n"
        "d = lm:uploadTexture('.\\\\data\\\\materials\\\\additional textures\\\\none.dds')");
    EXPECT_EQ(global("b"), "true");
    EXPECT_TRUE(sheet->isUploaded());
    EXPECT_EQ(global("c"), "false") << "already uploaded";
    EXPECT_EQ(global("d"), "false") << "not cached: no load starts";
    // The failed lookup must not leave an entry behind.
    EXPECT_EQ(cache.findTexture(".\\data\\materials\\additional textures\\none.dds"), nullptr);
    cache.clear();
}

TEST_F(ScreenApiTest, RenderQualityAndSectionModes)
{
    NodeSceneRender* node = section_->getRenderNode();
    ASSERT_EQ(node->getRenderModeMask(), NodeSceneRender::kInitialRenderModeMask);
    // Cleared here so that the changed mark checked below has to come from the script calls.
    node->setChanged(false);

    run("lm:activeModeRenderByScene('" + std::string(kSection) + "', 1.9)");
    EXPECT_EQ(node->getRenderModeMask(), 7u) << "1.9 sets bit 0 only";
    // Clears bits 1 and 2 together: 7 without 6 leaves 1.
    run("lm:disactiveModeRenderByScene('" + std::string(kSection) + "', 6)");
    EXPECT_EQ(node->getRenderModeMask(), 1u);
    // Bit 3 would turn the mask into 9 if an unknown section name fell back to some existing
    // section.
    run("lm:activeModeRenderByScene('noSuchSection', 8)");
    EXPECT_EQ(node->getRenderModeMask(), 1u);

    run("lm:setInLowQualityScene('" + std::string(kSection) + "', false)");
    EXPECT_FALSE(node->isLowQuality());
    EXPECT_TRUE(node->isChanged());

    run("lm:setHighQualityRender(true, 750)");
    // The distance is kept squared: 750 * 750 = 562500. Switching high quality off stores 0,
    // whatever distance is passed.
    EXPECT_FLOAT_EQ(render_->getFullDetailDistance(), 562500.0f);
    EXPECT_FLOAT_EQ(render_->getSplitDistance(), RenderNimbrel::kHighQualitySplit);
    run("lm:setHighQualityRender(false, 750)");
    EXPECT_FLOAT_EQ(render_->getFullDetailDistance(), 0.0f);
    EXPECT_FLOAT_EQ(render_->getSplitDistance(), RenderNimbrel::kNormalSplit);
}

// A Lua error in one of the calls would end the script before its last line, so the global done
// proves that all of them returned. The fixture owns the renderer apart from the world, which is
// why its effect list can still be read.
TEST_F(ScreenApiTest, WithoutAWorldTheCallsDoNothing)
{
    setCurrentMultiScene(nullptr);
    platform::LogCapture log;
    run("lm:activeFadeToColor(1, 1, 1, 1, 0, 0)\n"
        "lm:removeFade()\n"
        "lm:showTexture('titulo.dds', 1, 0, 0)\n"
        "lm:removeTexture('')\n"
        "lm:setHighQualityRender(true, 10)\n"
        "lm:setInLowQualityScene('x', true)\n"
        "done = true");
    EXPECT_EQ(global("done"), "true");
    EXPECT_TRUE(render_->getActiveEffects().empty());
}

} // namespace
