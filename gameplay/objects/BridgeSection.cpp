/*
 * Switches a bridge stretch on and off by adding its body to the physics world or removing it, and
 * sends its parts flying when it comes on. changed_ records that the section has left its initial
 * state, which tells reset() whether the body needs attention.
 */
#include "gameplay/objects/BridgeSection.h"

#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/SoundManager.h"
#include "gameplay/objects/BridgePart.h"
#include "gameplay/objects/CinematicDoor.h"

void BridgeSection::init()
{
    if (!isEnable() && body)
        PhysicsManager::getInstance().removeObject(body.get());
    if (sectionSound_ != kNoName)
        sectionSound_ = kSoundFolder + sectionSound_;
}

void BridgeSection::setEnable(bool on)
{
    enabled = on;
    if (on != initialEnabled_)
        changed_ = true;
    // A section without a body stops here: no sound plays and its parts do not fly.
    if (!body)
        return;
    if (!on) {
        SoundManager::getInstance().playStream(sectionSound_, body->getPosition(), Vector3());
        PhysicsManager::getInstance().removeObject(body.get());
        return;
    }
    PhysicsManager::getInstance().queueAddition(body.get());
    for (WorldObject* part : getParts())
        if (auto* piece = dynamic_cast<BridgePart*>(part))
            piece->startMoving();
}

void BridgeSection::destroy()
{
    for (WorldObject* part : getParts())
        part->setVisible(false);
}

void BridgeSection::restoreParts()
{
    for (WorldObject* part : getParts()) {
        restoreLevelPose(part);
        part->setVisible(true);
    }
}

void BridgeSection::reset()
{
    enabled = initialEnabled_;
    if (initialEnabled_) {
        restoreParts();
        if (changed_) {
            // The parts are already back at their level pose, so they start their flight from
            // there; the call also queues the body again.
            setEnable(true);
            changed_ = false;
        }
        return;
    }
    if (changed_) {
        // The body is removed directly rather than through setEnable(false), which would also play
        // the collapse sound.
        if (body)
            PhysicsManager::getInstance().removeObject(body.get());
        changed_ = false;
    }
    restoreParts();
    cinematics::play(cinematics::id(name), true);
}
