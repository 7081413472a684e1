#include "gameplay/camera/CameraManager.h"

bool CameraManager::addController(const std::string& name, std::unique_ptr<CameraController> controller)
{
    if (!controller || controllers_.count(name) || (active_ && name == activeName_))
        return false;
    controllers_.emplace(name, std::move(controller));
    return true;
}

bool CameraManager::addRandomController(const std::string& name, std::unique_ptr<CameraController> controller)
{
    CameraController* raw = controller.get();
    if (!addController(name, std::move(controller)))
        return false;
    random_.push_back(raw);
    return true;
}

CameraController* CameraManager::getController(const std::string& name) const
{
    if (active_ && name == activeName_)
        return active_.get();
    auto it = controllers_.find(name);
    return it == controllers_.end() ? nullptr : it->second.get();
}

void CameraManager::setActiveController(const std::string& name)
{
    const bool isActive = active_ && name == activeName_;
    auto it = controllers_.find(name);
    if (it == controllers_.end() && !isActive)
        return;
    if (isActive)
        return; // back into the map and out again: the same state
    std::unique_ptr<CameraController> next = std::move(it->second);
    controllers_.erase(it);
    if (active_)
        controllers_.emplace(activeName_, std::move(active_));
    active_ = std::move(next);
    activeName_ = name;
}

void CameraManager::clear()
{
    random_.clear();
    controllers_.clear();
    active_.reset();
    activeName_.clear();
    camera_.reset();
    cinematicActive_ = false;
}
