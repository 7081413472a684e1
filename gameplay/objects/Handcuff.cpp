/*
 * Fades a group of part objects out with one shared counter and takes their bodies out of the
 * physics world when it runs out. init() must come first: it resolves the names and records the
 * placements that reset() restores. activate() lets update() run, and update() disables the object
 * again at the end of the fade.
 */
#include "gameplay/objects/Handcuff.h"

#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "gameplay/objects/WorldLookup.h"
#include "render/frame/RenderObject.h"

#include <algorithm>

Handcuff::Handcuff(const std::string& type, const std::array<std::string, kPartCount>& partNames)
    : WorldObject(type), partNames_(partNames.begin(), partNames.end())
{
    enabled = false;
    staticObject = false;
}

void Handcuff::init()
{
    WorldLookup* world = WorldLookup::get();
    const std::string prefix = namePrefix(name);
    for (const std::string& partName : partNames_) {
        auto* part = world ? dynamic_cast<WorldObject*>(world->findWorldObject(prefix + partName)) : nullptr;
        if (!part)
            continue;
        // Both lists grow together, so index i means the same part in each; a name that is not
        // found adds to neither.
        parts_.push_back(part);
        partMatrices_.push_back(part->getEntity()->world);
    }
    partNames_.clear();
}

void Handcuff::update(float /*dt*/)
{
    if (!enabled)
        return;
    fade_ -= fadeStep_;
    // The counter starts above 1, so the parts stay opaque at first: 4.5 clamps to 1, while 0.5
    // gives half alpha.
    const float alpha = std::clamp(fade_, 0.0f, 1.0f);
    for (WorldObject* part : parts_) {
        if (RenderObject* record = part->getRenderInstance())
            record->setAlpha(alpha);
    }
    if (fade_ > 0.0f)
        return;
    for (WorldObject* part : parts_) {
        if (PhysicObject* body = part->getPhysicObject())
            PhysicsManager::getInstance().removeObject(body);
    }
    partsSolid_ = false;
    enabled = false;
    for (WorldObject* part : parts_)
        part->setVisible(false);
}

void Handcuff::reset()
{
    for (WorldObject* part : parts_) {
        if (RenderObject* record = part->getRenderInstance())
            record->setAlpha(1.0f);
    }
    // A reset before the fade has ended finds the bodies still in place and must not queue them
    // again.
    if (!partsSolid_) {
        for (WorldObject* part : parts_) {
            if (PhysicObject* body = part->getPhysicObject())
                PhysicsManager::getInstance().queueAddition(body);
        }
        partsSolid_ = true;
    }
    fade_ = kFadeStart;
    setEnable(false);
    for (WorldObject* part : parts_)
        part->setVisible(true);
    // The bodies stay where the fade left them.
    for (size_t i = 0; i < parts_.size(); ++i)
        parts_[i]->getEntity()->setMatrix(partMatrices_[i]);
}
