/*
 * Gives each cannon kind its entry step, its update and its shot around the shared fire(). The
 * manual one steers yaw and pitch from the look input, the semi-automatic one turns to its fixed
 * aim, and the automatic one also counts the time since entry. The manual and automatic updates
 * hide and disable an empty cannon once its rise cinematic has ended.
 */
#include "engine/input/InputManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/ProcessService.h"
#include "gameplay/camera/CameraControllerCannon.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/CannonAuto.h"
#include "gameplay/objects/CannonManual.h"
#include "gameplay/objects/CannonSemiAuto.h"

#include <string>

// ---- manual ------------------------------------------------------------------

void CannonManual::setReady(bool on)
{
    SoundManager::getInstance().playStream(kReadySound, Vector3(), Vector3());
    Cannon::setReady(on);
}

void CannonManual::onEnter()
{
    if (CameraControllerCannon* camera = cannonCamera())
        camera->setActive(true);
    // The pitch step still comes from the initial pitch, so the barrel takes the same number of
    // updates to reach this angle.
    pitch_ = kEntryPitch;
}

void CannonManual::update(float dt)
{
    if (!isEnable())
        return;
    WorldObject::update(dt);
    // Until the barrel has arrived the look input is not read, so the player cannot shift the
    // target of the turn.
    if (isReady() && !isAimed()) {
        updateAim();
        return;
    }
    if (!isOccupied()) {
        if (!isRising()) {
            // update() returns at once from now on, until something enables the cannon again.
            setEnable(false);
            setVisible(false);
            return;
        }
        updateAim();
        return;
    }
    const InputManager& input = InputManager::getInstance();
    const float yawChange = dt * input.getLookX() / kLookDivisor;
    const float pitchChange = -dt * input.getLookY() / kLookDivisor;
    if (yawChange != 0.0f || pitchChange != 0.0f) {
        SoundManager& sounds = SoundManager::getInstance();
        bool playing = false;
        // The aim sounds are numbered from 1. A new one starts only when none of them is still
        // playing, so they do not pile up while the barrel moves.
        for (int i = 1; i <= kAimSounds && !playing; ++i)
            playing = sounds.isEffectPlaying(kAimSoundPrefix + std::to_string(i) + kAimSoundSuffix);
        if (!playing)
            sounds.playRandomSong(lastAimSound_, kAimSounds, kAimSoundPrefix, kAimSoundSuffix);
    }
    // A step that would leave the limits is dropped whole.
    const float pitch = pitch_ + pitchChange;
    // With a maximum of 1.0, a pitch of 0.98 and a change of 0.05 give 1.03, so the pitch stays at
    // 0.98. Yaw is tested on its own and can still move.
    if (settings_.minPitch <= pitch && pitch <= settings_.maxPitch)
        pitch_ = pitch;
    const float yaw = yaw_ + yawChange;
    if (settings_.minYaw <= yaw && yaw <= settings_.maxYaw)
        yaw_ = yaw;
    // The bones are turned before the camera reads the muzzle from them.
    updateAim();
    followWithCamera();
}

Vector3 CannonManual::shoot()
{
    if (CameraControllerCannon* camera = cannonCamera()) {
        // So that its next follow snaps.
        camera->setPosition(Vector3());
        camera->setTarget(Vector3());
        camera->setActive(false);
    }
    if (CameraManager* cameras = ProcessService<CameraManager>::find()) {
        // Asked for after the cannon camera has been switched off, and before the orbit camera is
        // forced.
        if (CameraController* active = cameras->getActiveController())
            active->setGliding(true);
        cameras->forcePosition(cameras->getController(kOrbitCamera));
    }
    const Vector3 velocity = fire();
    // Comes after the shot and makes the cannon visible again while it sinks.
    leaveBarrelView();
    return velocity;
}

// ---- semi-automatic ------------------------------------------------------------

void CannonSemiAuto::onEnter()
{
    if (CameraControllerCannon* camera = cannonCamera())
        camera->setActive(true);
    // The camera is placed once, on entry; update() does not move it.
    followWithCamera();
}

void CannonSemiAuto::update(float dt)
{
    WorldObject::update(dt);
    updateAim();
}

Vector3 CannonSemiAuto::shoot()
{
    if (CameraControllerCannon* camera = cannonCamera())
        camera->setActive(false);
    const Vector3 velocity = fire();
    leaveBarrelView();
    return velocity;
}

// ---- automatic -----------------------------------------------------------------

void CannonAuto::onEnter()
{
    // Cleared on entry so that time counted for an earlier occupant cannot release this one early.
    timer_ = 0.0f;
    timeUp_ = false;
}

void CannonAuto::update(float dt)
{
    if (!isEnable())
        return;
    WorldObject::update(dt);
    if (isReady())
        updateAim();
    if (!isOccupied()) {
        if (!isRising()) {
            setEnable(false);
            setVisible(false);
        }
        return;
    }
    timer_ += dt;
    // Strictly greater: with a duration of 0.5 and updates of 0.25 s, the second reaches 0.5 and
    // the third sets the flag. The count runs while the barrel still turns, and canShoot() waits
    // for both.
    if (timer_ > settings_.duration)
        timeUp_ = true;
}

Vector3 CannonAuto::shoot()
{
    CameraManager* cameras = ProcessService<CameraManager>::find();
    if (cameras) {
        if (CameraController* zone = cameras->getController(getFullName() + kZoneCameraSuffix)) {
            // Gliding is set while the zone camera is still on, as switching it off may change
            // which controller is active.
            if (CameraController* active = cameras->getActiveController())
                active->setGliding(true);
            zone->setActive(false);
        }
    }
    const Vector3 velocity = fire();
    if (cameras)
        cameras->forcePosition(cameras->getController(kOrbitCamera));
    return velocity;
}
