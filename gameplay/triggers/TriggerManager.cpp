#include "gameplay/triggers/TriggerManager.h"

#include "engine/util/ProcessService.h"

TriggerManager& TriggerManager::getInstance() { return ProcessService<TriggerManager>::get(); }

TriggerManager::~TriggerManager()
{
    detached_.clear();
    triggers_.clear();
}

Trigger* TriggerManager::addTrigger(const Trigger& trigger)
{
    auto [it, inserted] = triggers_.try_emplace(trigger.getName(), trigger);
    if (!inserted)
        return nullptr;
    ++changes_;
    return &it->second;
}

Trigger* TriggerManager::getTrigger(const std::string& name)
{
    auto it = triggers_.find(name);
    return it == triggers_.end() ? nullptr : &it->second;
}

void TriggerManager::setTriggerEnable(const std::string& name, bool on)
{
    if (Trigger* trigger = getTrigger(name))
        trigger->setEnable(on);
}

void TriggerManager::removeTrigger(const Trigger* trigger)
{
    if (!trigger)
        return;
    // The trigger may be the one the name is read from: look it up first.
    auto it = triggers_.find(trigger->getName());
    if (it != triggers_.end())
        detach(it);
}

void TriggerManager::detach(Map::iterator it)
{
    ++changes_;
    Map::node_type node = triggers_.extract(it);
    if (walking_ > 0)
        detached_.push_back(std::move(node)); // the node, and so the trigger, does not move
}

void TriggerManager::update(const Vector3& point)
{
    ++walking_;
    auto it = triggers_.begin();
    while (it != triggers_.end()) {
        // The key lives in its node, which a removal during the test keeps
        // alive until the walk ends.
        const std::string& name = it->first;
        const unsigned before = changes_;
        if (it->second.isEnable())
            it->second.test(point);
        it = changes_ == before ? std::next(it) : triggers_.upper_bound(name);
    }
    if (--walking_ == 0)
        detached_.clear();
}

void TriggerManager::initTriggers()
{
    for (auto& [name, trigger] : triggers_)
        trigger.init();
}

void TriggerManager::resetTriggers()
{
    for (auto& [name, trigger] : triggers_)
        trigger.reset();
}

void TriggerManager::clear()
{
    if (walking_ == 0) {
        triggers_.clear();
        ++changes_;
        return;
    }
    while (!triggers_.empty())
        detach(triggers_.begin());
}
