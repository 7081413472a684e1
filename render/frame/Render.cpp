#include "render/frame/Render.h"

#include "render/frame/Effect.h"
#include "render/frame/NodeSceneRenderNimbrel.h"

#include <algorithm>

Render::Render() = default;
Render::~Render() = default;

void Render::update(float dt)
{
    clock_ += dt;
    if (activeEffects_.empty())
        return;
    // Noted first, ended after the walk; an end action may switch effects.
    ended_.clear();
    for (Effect* effect : activeEffects_) {
        if (effect->getDuration() >= 0.0f && clock_ > effect->getEnd())
            ended_.push_back(effect);
    }
    for (Effect* effect : ended_)
        effect->onEnd();
    for (Effect* effect : ended_)
        deactivateEffect(effect);
}

bool Render::addEffect(const std::string& name, std::unique_ptr<Effect> effect)
{
    if (!effect || effects_.count(name) != 0)
        return false;
    effects_.emplace(name, std::move(effect));
    return true;
}

Effect* Render::getEffect(const std::string& name) const
{
    auto found = effects_.find(name);
    return found == effects_.end() ? nullptr : found->second.get();
}

bool Render::activateEffect(Effect* effect)
{
    if (!effect || isEffectActive(effect))
        return false;
    effect->setStart(clock_);
    activeEffects_.push_back(effect);
    return true;
}

void Render::deactivateEffect(Effect* effect)
{
    auto found = std::find(activeEffects_.begin(), activeEffects_.end(), effect);
    if (found != activeEffects_.end())
        activeEffects_.erase(found);
}

void Render::deactivateEffectById(int id)
{
    auto found = std::find_if(activeEffects_.begin(), activeEffects_.end(),
                              [id](const Effect* effect) { return effect->getId() == id; });
    if (found != activeEffects_.end())
        activeEffects_.erase(found);
}

bool Render::isEffectActive(const Effect* effect) const
{
    return std::find(activeEffects_.begin(), activeEffects_.end(), effect) != activeEffects_.end();
}

RenderNimbrel::RenderNimbrel() = default;
RenderNimbrel::~RenderNimbrel() = default;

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
