/*
 * Merges the poses of the held controllers into one view per step and hands it to the render
 * camera. A controller sits either in the name map or in the active slot, so a lookup by name
 * tries the slot first, and switching moves ownership between the two. The update blends the
 * controllers' poses and then smooths them against the eye and target it stored last, while a
 * forced pose overwrites that stored pair and makes the following update drop its result.
 */
#include "gameplay/camera/CameraManager.h"

#include "platform/core/Random.h"

void CameraManager::update(float dt, const Vector3& playerPosition)
{
    if (!active_)
        return;
    // The first enabled zone camera (by name) with a positive weight leads.
    float weight = 0.0f;
    CameraController* zone = nullptr;
    for (auto& entry : controllers_) {
        CameraController* controller = entry.second.get();
        if (!controller->isEnabled())
            continue;
        weight = controller->getWeight(playerPosition);
        if (weight > 0.0f) {
            zone = controller;
            zone->update(dt);
            // Leaving the loop at once also means the map is not walked further after the
            // controller's update, which may run a level script.
            break;
        }
    }
    // At full weight the zone replaces the pose entirely, so the active controller's update is
    // left out; its last pose is still read below but cancels out.
    if (weight < 1.0f)
        active_->update(dt);

    Vector3 position = active_->getPosition();
    Vector3 target = active_->getTarget();
    Vector3 up = active_->getUp();
    float keep = active_->getKeepFactor();
    float take = active_->getTakeFactor();
    if (zone) {
        // Linear blend: at weight 0.25 an active x of 0 and a zone x of 8 give 2.
        position = position + (zone->getPosition() - position) * weight;
        target = target + (zone->getTarget() - target) * weight;
        up = up + (zone->getUp() - up) * weight;
        keep = zone->getKeepFactor();
        take = zone->getTakeFactor();
    }
    // With take 0.1 and keep 0.9, an old x of 10 and a new x of 20 give 11. A pair that does not
    // add up to 1 would scale the position itself.
    const Vector3 eye = position * take + eye_ * keep;
    const Vector3 eyeTarget = target * take + target_ * keep;
    if (skipSmoothing_) {
        skipSmoothing_ = false;
        return;
    }
    if (camera_)
        camera_->lookAt(eye, eyeTarget, up);
    eye_ = eye;
    target_ = eyeTarget;
}

bool CameraManager::addController(const std::string& name, std::unique_ptr<CameraController> controller)
{
    if (!controller || controllers_.count(name) || (active_ && name == activeName_))
        return false;
    controllers_.emplace(name, std::move(controller));
    return true;
}

bool CameraManager::addRandomController(const std::string& name, std::unique_ptr<CameraController> controller)
{
    // Taken before the move empties the pointer; it is stored only on success, since a refused
    // controller is already deleted by then.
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
    if (active_ && name == activeName_)
        return; // back into the map and out again: the same state
    auto it = controllers_.find(name);
    if (it == controllers_.end())
        return;
    // Taken out before the erase, which would otherwise delete the controller. The object keeps
    // its address through these moves, so pointers in random_ stay valid.
    std::unique_ptr<CameraController> next = std::move(it->second);
    controllers_.erase(it);
    if (active_)
        controllers_.emplace(activeName_, std::move(active_));
    active_ = std::move(next);
    activeName_ = name;
}

bool CameraManager::setControllerActive(const std::string& name, bool on)
{
    CameraController* controller = getController(name);
    if (!controller)
        return false;
    controller->setActive(on);
    return true;
}

void CameraManager::resetController(const std::string& name)
{
    if (CameraController* controller = getController(name))
        controller->reset();
}

void CameraManager::shakeController(const std::string& name)
{
    if (CameraController* controller = getController(name))
        controller->setShake(true);
}

void CameraManager::forcePosition(CameraController* controller)
{
    if (!controller)
        return;
    const bool collision = camera_ && camera_->isCollisionEnabled();
    // Off before onActivate too: the orbit camera reads this flag to decide on its ray tests.
    if (camera_)
        camera_->setCollisionEnabled(false);
    controller->onActivate();
    eye_ = controller->getPosition();
    target_ = controller->getTarget();
    if (camera_) {
        camera_->lookAt(eye_, target_, Vector3(0, 1, 0));
        camera_->placeCollision(eye_);
    }
    skipSmoothing_ = true;
    if (camera_)
        camera_->setCollisionEnabled(collision);
}

void CameraManager::forcePositionByName(const std::string& name) { forcePosition(getController(name)); }

void CameraManager::setRandomCamera(bool on)
{
    if (random_.empty())
        return;
    if (currentRandom_)
        currentRandom_->setActive(false);
    currentRandom_ = nullptr;
    if (!on)
        return;
    currentRandom_ = random_[static_cast<size_t>(engineRand()) % random_.size()];
    currentRandom_->setActive(true);
    forcePosition(currentRandom_);
}

void CameraManager::resetAll()
{
    for (auto& entry : controllers_) {
        CameraController* controller = entry.second.get();
        // Disable comes before reset because reset may switch a controller back to its initial
        // state, as the cinematic camera's does.
        if (controller->isEnabled())
            controller->disable();
        controller->reset();
    }
    if (camera_)
        camera_->setCollisionEnabled(true);
    if (!random_.empty() && currentRandom_) {
        currentRandom_->setActive(false);
        currentRandom_ = nullptr;
    }
}

void CameraManager::setGliding(bool on)
{
    if (active_)
        active_->setGliding(on);
}

void CameraManager::setFov(float radians)
{
    if (camera_)
        camera_->setFov(radians);
}

void CameraManager::setCameraCollision(bool on)
{
    if (camera_)
        camera_->setCollisionEnabled(on);
}

void CameraManager::clear()
{
    // The plain pointers go before the map that owns what they point to.
    currentRandom_ = nullptr;
    random_.clear();
    controllers_.clear();
    active_.reset();
    activeName_.clear();
    camera_.reset();
    render_ = nullptr;
    eye_ = Vector3();
    target_ = Vector3();
    skipSmoothing_ = false;
    cinematicActive_ = false;
}
