/*
 * Plays an altar's idle, activation and active idle cinematics in turn and passes the view to its
 * camera. init resolves the cinematic ids and the target, activate starts the activation and
 * raises enabled, and update watches for its end. activated_ outlives enabled, so reset can tell
 * whether an activation has taken place.
 */
#include "gameplay/objects/Altar.h"

#include "engine/sound/SoundManager.h"
#include "gameplay/ai/Controller.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/camera/CinematicCameraController.h"
#include "gameplay/objects/CinematicDoor.h"
#include "gameplay/objects/CinematicNodeObject.h"
#include "gameplay/objects/ScriptDoor.h"
#include "gameplay/objects/WorldLookup.h"

void Altar::init()
{
    idleId_ = cinematics::id(bareName_ + "_idle");
    activateId_ = cinematics::id(bareName_ + "_activate");
    activeIdleId_ = cinematics::id(bareName_ + "_activeIdle");
    WorldObject::init();
    restoreParts();
    cinematics::play(idleId_, true);
    WorldLookup* world = WorldLookup::get();
    InterfaceWorldObject* target = world ? world->findWorldObject(targetName_) : nullptr;
    target_ = target ? target->scriptHandle() : ScriptHandle{};
}

InterfaceWorldObject* Altar::getAltarTarget() const { return ScriptHandled<InterfaceWorldObject>::resolve(target_); }

void Altar::restoreParts()
{
    for (WorldObject* part : getParts())
        restoreLevelPose(part);
}

void Altar::activate()
{
    cinematics::stop(idleId_);
    // The idle is stopped first, so that it cannot move the parts again once they are back in
    // their level pose.
    restoreParts();
    cinematics::play(activateId_, false);
    SoundManager::getInstance().stopChannel(soundName, sound);
    sound = ChannelHandle{};
    activated_ = true;
    enabled = true;

    CameraManager& cameras = CameraManager::getInstance();
    CameraController* camera = cameras.getController(cameraName_);
    // The return also skips switching the girl off, so without a camera she keeps her input.
    if (!camera)
        return;
    cameras.forcePosition(camera);
    if (auto* cinematic = dynamic_cast<CinematicCameraController*>(camera))
        cinematic->setCaller(getAltarTarget());
    camera->setActive(true);
    if (ScriptDoor* scripts = ScriptDoor::get())
        if (Controller* girl = scripts->getPlayerController())
            girl->setActive(false);
}

void Altar::update(float dt)
{
    WorldObject::update(dt);
    // Clearing enabled makes this run once for each activation; otherwise the active idle would be
    // started again on every update.
    if (enabled && activated_ && !cinematics::isPlaying(activateId_)) {
        cinematics::play(activeIdleId_, true);
        enabled = false;
    }
}

void Altar::reset()
{
    restoreParts();
    if (activated_) {
        cinematics::play(idleId_, true);
        if (ScriptDoor* scripts = ScriptDoor::get())
            scripts->callFunction("deActivate_" + bareName_, {}, this);
        activated_ = false;
    }
    // One ambient channel at a time: the held one goes before a new starts.
    SoundManager& sounds = SoundManager::getInstance();
    sounds.stopChannel(soundName, sound);
    sound = soundName != kNoName ? sounds.playSound3D(soundName, getPosition(), Vector3()) : ChannelHandle{};
}
