#include "render/frame/Render.h"

#include "render/frame/Effect.h"
#include "render/frame/NodeSceneRenderNimbrel.h"

#include <algorithm>

Render::Render() = default;
Render::~Render() = default;

void Render::update(float dt)
{
    clock += dt;
    if (activeEffects.empty())
        return;
    // Noted first, ended after the walk; an end action may switch effects.
    ended_.clear();
    for (Effect* effect : activeEffects) {
        if (effect->getDuration() >= 0.0f && clock > effect->getEnd())
            ended_.push_back(effect);
    }
    for (Effect* effect : ended_)
        effect->onEnd();
    for (Effect* effect : ended_)
        deactivateEffect(effect);
}

bool Render::addEffect(const std::string& name, std::unique_ptr<Effect> effect)
{
    return effect && effects.try_emplace(name, std::move(effect)).second;
}

Effect* Render::getEffect(const std::string& name) const
{
    const auto it = effects.find(name);
    return it == effects.end() ? nullptr : it->second.get();
}

bool Render::activateEffect(Effect* effect)
{
    if (!effect || std::find(activeEffects.begin(), activeEffects.end(), effect) != activeEffects.end())
        return false;
    effect->setStart(clock);
    activeEffects.push_back(effect);
    return true;
}

void Render::deactivateEffect(Effect* effect)
{
    const auto it = std::find(activeEffects.begin(), activeEffects.end(), effect);
    if (it != activeEffects.end())
        activeEffects.erase(it);
}

void Render::deactivateEffectById(int id)
{
    const auto it = std::find_if(activeEffects.begin(), activeEffects.end(),
                                 [id](const Effect* effect) { return effect->getId() == id; });
    if (it != activeEffects.end())
        activeEffects.erase(it);
}

bool Render::isEffectActive(const Effect* effect) const
{
    return std::find(activeEffects.begin(), activeEffects.end(), effect) != activeEffects.end();
}

void Render::addMenu(int id, std::unique_ptr<MenuPage> page)
{
    if (page)
        menus.try_emplace(id, std::move(page));
}

void Render::setCurrentMenu(int id)
{
    if (MenuPage* page = getMenu(id))
        currentMenu = page;
}

MenuPage* Render::getMenu(int id) const
{
    const auto it = menus.find(id);
    return it == menus.end() ? nullptr : it->second.get();
}

RenderNimbrel::RenderNimbrel() = default;
RenderNimbrel::~RenderNimbrel() = default;

void RenderNimbrel::update(float dt)
{
    Render::update(dt);
    if (currentMenu)
        currentMenu->handleInput();
}

NodeSceneRender* RenderNimbrel::newNodeSceneRender(const InterfaceRenderSection& section)
{
    nodes_.push_back(std::make_unique<NodeSceneRenderNimbrel>(section));
    return nodes_.back().get();
}

void RenderNimbrel::addRenderObject(RenderObject* record)
{
    if (record && std::find(dynamicRecords_.begin(), dynamicRecords_.end(), record) == dynamicRecords_.end())
        dynamicRecords_.push_back(record);
}

void RenderNimbrel::setHighQuality(bool on, float squaredDistance)
{
    splitDistance_ = on ? kHighQualitySplit : kNormalSplit;
    fullDetailDistance_ = on ? squaredDistance : 0.0f;
}

void RenderNimbrel::removeRenderObject(RenderObject* record)
{
    dynamicRecords_.erase(std::remove(dynamicRecords_.begin(), dynamicRecords_.end(), record), dynamicRecords_.end());
}
