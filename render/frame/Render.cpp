#include "render/frame/Render.h"

#include "render/frame/NodeSceneRenderNimbrel.h"

#include <algorithm>

Render::~Render() = default;

void Render::addEffect(const std::string& name, std::unique_ptr<Effect> effect)
{
    if (effect)
        effects.try_emplace(name, std::move(effect));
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

void RenderNimbrel::removeRenderObject(RenderObject* record)
{
    dynamicRecords_.erase(std::remove(dynamicRecords_.begin(), dynamicRecords_.end(), record), dynamicRecords_.end());
}
