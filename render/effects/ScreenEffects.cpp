/*
 * Builds the screen effects and hands their ownership to the renderer, most under a name and the
 * fog and god rays through their own setters. Each effect is configured while it is still held
 * here, then moved. The lens flare and the optional anti-aliasing pass are also activated at once;
 * the others are left for later code to start. The steps follow a fixed order, with the caller's
 * hook run between the god rays and the anti-aliasing.
 */
#include "render/effects/ScreenEffects.h"

#include "platform/core/Log.h"
#include "render/effects/FogTextureEffect.h"
#include "render/effects/GodRaysEffect.h"
#include "render/effects/LensFlareEffect.h"
#include "render/effects/MenuEffect.h"
#include "render/effects/ShowTextureEffect2D.h"
#include "render/effects/TextPlotEffect.h"
#include "render/effects/TutorialEffect.h"
#include "render/effects/WarningEffect.h"
#include "render/effects/XFAAEffect.h"
#include "render/frame/Render.h"
#include "resources/LoadManager.h"

#include <memory>

namespace {

// The cached picture; a missing one is said (the overlay then draws nothing).
InterfaceTexture* picture(const char* path)
{
    InterfaceTexture* texture = LoadManager::getInstance().findTexture(path);
    if (!texture)
        debugLog("screen effects: %s is not in the extra-texture list\n", path);
    return texture;
}

} // namespace

void createScreenEffects(Render& render, const ScreenEffectsSetup& setup)
{
    using namespace screeneffects;
    auto fade = std::make_unique<ShowColorEffect>(&render);
    fade->setEndAction(setup.onFadeEnd);
    render.addEffect(kColor, std::move(fade));
    render.addEffect(kTexture, std::make_unique<ShowTextureEffect2D>(&render));
    auto warning = std::make_unique<WarningEffect>(&render);
    // Looked up directly rather than through picture(), so a missing warning picture is not
    // logged.
    warning->setTexture(LoadManager::getInstance().findTexture(kWarningPicture));
    render.addEffect(kWarning, std::move(warning));
    render.addEffect(kTutorialAnimations, std::make_unique<TutorialEffect>(&render));
    render.addEffect(kTutorialControls, std::make_unique<TutorialEffect>(&render));

    auto flare = std::make_unique<LensFlareEffect>(&render, setup.sun);
    flare->setTexture(picture(kLensFlarePicture));
    flare->setTimes(Effect::kEndless, 0.0f, 0.0f);
    // The pointer is taken before the move, which leaves flare empty. It is used only if addEffect
    // succeeds, since otherwise the effect may no longer exist.
    Effect* flareEffect = flare.get();
    if (render.addEffect(kLensFlare, std::move(flare)))
        render.activateEffect(flareEffect);

    auto menu = std::make_unique<MenuEffect>(&render);
    // Any class other than 1 falls back to the 4:3 picture.
    menu->setTexture(picture(setup.aspectClass == 1 ? kMenuPicture16x9 : kMenuPicture4x3));
    // Endless with no fades, but not activated here: the backdrop waits until it is switched on.
    menu->setTimes(Effect::kEndless, 0.0f, 0.0f);
    render.addEffect(kMenu, std::move(menu));

    auto fog = std::make_unique<FogTextureEffect>(&render);
    fog->setCubeTexture(picture(kFogCube));
    fog->setTimes(Effect::kEndless, 0.0f, 0.0f);
    render.setFogEffect(std::move(fog));
    auto rays = std::make_unique<GodRaysEffect>(&render, setup.sun);
    rays->setTimes(Effect::kEndless, 0.0f, 0.0f);
    render.setGodRaysEffect(std::move(rays));
    // An empty std::function throws when called, so the hook is tested first.
    if (setup.beforeAntiAliasing)
        setup.beforeAntiAliasing();

    if (setup.fxaa) {
        auto xfaa = std::make_unique<XFAAEffect>(&render);
        xfaa->setTimes(Effect::kEndless, 0.0f, 0.0f);
        Effect* xfaaEffect = xfaa.get();
        if (render.addEffect(kXfaa, std::move(xfaa)))
            render.activateEffect(xfaaEffect);
    }
    // These start without a font or text; until setText and setString are called they just copy
    // the image.
    for (const char* name : {kPlot, kPlotShadow, kTutorialPlot, kTutorialPlotShadow})
        render.addEffect(name, std::make_unique<TextPlotEffect>(&render));
}

void createScreenEffects(Render& render, ShowColorEffect::EndAction onFadeEnd)
{
    // The fields left alone keep their defaults: no sun, aspect class 0, no anti-aliasing and no
    // hook.
    ScreenEffectsSetup setup;
    setup.onFadeEnd = std::move(onFadeEnd);
    createScreenEffects(render, setup);
}
