// The facade's screen effects, render quality and section render modes,
// through the current world's renderer.
#include "logic/facade/LogicManager.h"

#include "logic/facade/ScriptNumbers.h"
#include "render/device/InterfaceTexture.h"
#include "render/effects/ScreenEffects.h"
#include "render/effects/ShowTextureEffect2D.h"
#include "render/frame/NodeSceneRender.h"
#include "render/frame/Render.h"
#include "resources/LoadManager.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiScene.h"
#include "scene/world/Scene.h"

namespace {

using facade::truncated;
using screeneffects::kColor;
using screeneffects::kTexture;
// The trailing separator matters because the file name is appended directly.
constexpr const char* kPictureFolder = ".\\data\\materials\\additional textures\\";

Render* currentRender()
{
    MultiScene* world = getCurrentMultiScene();
    return world ? world->getRenderer() : nullptr;
}

// Gives null when there is no renderer, no effect of that name, or an effect of another class. A
// non-null result therefore proves that the renderer exists, which is why callers use it without a
// test of their own.
template <class T> T* findEffect(Render* render, const char* name)
{
    return render ? dynamic_cast<T*>(render->getEffect(name)) : nullptr;
}

NodeSceneRender* sectionNode(const std::string& section)
{
    MultiScene* world = getCurrentMultiScene();
    Scene* scene = world ? world->getSceneByName(section) : nullptr;
    return scene ? scene->getRenderNode() : nullptr;
}

} // namespace

void LogicManager::activeFadeToColor(float red, float green, float blue, float duration, float fadeIn, float fadeOut)
{
    Render* render = currentRender();
    auto* fade = findEffect<ShowColorEffect>(render, kColor);
    if (!fade)
        return;
    // Times and colour are set before activation, so the effect does not start with the values of
    // an earlier fade.
    fade->setTimes(duration, fadeIn, fadeOut);
    fade->setColor(red, green, blue);
    render->activateEffect(fade);
}

void LogicManager::removeFade()
{
    Render* render = currentRender();
    if (Effect* fade = findEffect<ShowColorEffect>(render, kColor))
        render->deactivateEffectById(fade->getId());
}

void LogicManager::showTexture(const std::string& file, float duration, float fadeIn, float fadeOut)
{
    // Only a duration of exactly 0 is refused; a negative one is passed on to the effect.
    if (file.empty() || duration == 0.0f)
        return;
    Render* render = currentRender();
    auto* overlay = findEffect<ShowTextureEffect2D>(render, kTexture);
    if (!overlay)
        return;
    overlay->setTimes(duration, fadeIn, fadeOut);
    // The lookup result is set even when it is null, so a picture from an earlier call is not
    // shown under the new request.
    overlay->setTexture(LoadManager::getInstance().findTexture(kPictureFolder + file));
    render->activateEffect(overlay);
}

void LogicManager::removeTexture(const std::string& /*ignored*/)
{
    Render* render = currentRender();
    // The effect is looked up only for its id, and the name a script passes plays no part:
    // whichever picture is showing is removed.
    if (Effect* overlay = findEffect<ShowTextureEffect2D>(render, kTexture))
        render->deactivateEffectById(overlay->getId());
}

bool LogicManager::uploadTexture(const std::string& path)
{
    InterfaceTexture* texture = LoadManager::getInstance().findTexture(path);
    // A second call for an uploaded texture also returns false, so a script cannot read false as a
    // missing file.
    if (!texture || texture->isUploaded())
        return false;
    Render* render = currentRender();
    return texture->upload(render ? render->getContext() : nullptr);
}

void LogicManager::setHighQualityRender(bool on, float distance)
{
    // Squaring lets the limit be compared with squared distances: 50 becomes 2500. The sign of a
    // negative distance is lost.
    if (Render* render = currentRender())
        render->setHighQuality(on, distance * distance);
}

void LogicManager::activeModeRenderByScene(const std::string& section, float mask)
{
    // Bits already set are kept: a mask of 1 combined with 4 gives 5. As a float, the script's
    // number holds every whole mask exactly only up to 16777216.
    if (NodeSceneRender* node = sectionNode(section))
        node->setRenderModeMask(node->getRenderModeMask() | static_cast<uint32_t>(truncated(mask)));
}

void LogicManager::disactiveModeRenderByScene(const std::string& section, float mask)
{
    // Clears just the given bits: 5 with a mask of 4 leaves 1. A mask of -1 converts to all bits
    // set and so clears the whole mask.
    if (NodeSceneRender* node = sectionNode(section))
        node->setRenderModeMask(node->getRenderModeMask() & ~static_cast<uint32_t>(truncated(mask)));
}

void LogicManager::setInLowQualityScene(const std::string& section, bool on)
{
    if (NodeSceneRender* node = sectionNode(section))
        node->setLowQuality(on); // also marks the node changed
}
