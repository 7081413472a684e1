#include "render/effects/ScreenEffects.h"

#include "render/effects/ShowTextureEffect2D.h"
#include "render/effects/TextPlotEffect.h"
#include "render/effects/TutorialEffect.h"
#include "render/frame/Render.h"

#include <memory>

void createScreenEffects(Render& render, ShowColorEffect::EndAction onFadeEnd)
{
    using namespace screeneffects;
    auto fade = std::make_unique<ShowColorEffect>(&render);
    fade->setEndAction(std::move(onFadeEnd));
    render.addEffect(kColor, std::move(fade));
    render.addEffect(kTexture, std::make_unique<ShowTextureEffect2D>(&render));
    render.addEffect(kTutorialAnimations, std::make_unique<TutorialEffect>(&render));
    render.addEffect(kTutorialControls, std::make_unique<TutorialEffect>(&render));
    for (const char* name : {kPlot, kPlotShadow, kTutorialPlot, kTutorialPlotShadow})
        render.addEffect(name, std::make_unique<TextPlotEffect>(&render));
}
