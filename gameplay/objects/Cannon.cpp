/*
 * Carries the ride that the cannon kinds share: rise, entry, aiming, barrel view and shot.
 * activate() starts the rise, enter() stores the occupant, and updateAim(), once ready_ is set,
 * turns the bones a little per call until aimed_ allows canShoot(). fire() computes the launch
 * from the muzzle and axis bones, then empties the cannon and puts its aim back to rest. The kinds
 * add their cameras and timing around these steps, and reset() can break the sequence off at any
 * point.
 */
#include "gameplay/objects/Cannon.h"

#include "engine/sound/SoundManager.h"
#include "platform/core/Log.h"
#include "engine/util/ProcessService.h"
#include "gameplay/camera/CameraControllerCannon.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/CinematicDoor.h"
#include "particles/InterfaceParticleEmitter.h"
#include "render/frame/Effect.h"
#include "render/frame/Render.h"
#include "resources/LoadManager.h"
#include "scene/animation/AnimationManager.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

#include <algorithm>
#include <cmath>

namespace {

const Vector3 kXAxis{1, 0, 0};
const Vector3 kUp{0, 1, 0};

// The animation library's product "a, then *= b": the Hamilton product a * b.
Quaternion animationProduct(const Quaternion& a, const Quaternion& b) { return quaternionMultiply(b, a); }

// Negating w gives the same turn in the opposite sense, which is how the bone rotations are fed.
Quaternion toAnimationRotation(const Quaternion& q) { return {q.x, q.y, q.z, -q.w}; }

// The blend gained an update so that a turn of `angle` runs at the fixed
// rate. An angle of 0 needs no turn: a step of 1 has it in place at once
// (what an infinite step does, without relying on IEEE infinities).
float blendStep(float angle)
{
    const float size = std::fabs(angle);
    // An angle of 0.628 gives 0.0314 / 0.628 = 0.05, so the turn takes 20 updates.
    return size > 0.0f ? Cannon::kTurnPerUpdate / size : 1.0f;
}

Render* renderer()
{
    CameraManager* cameras = ProcessService<CameraManager>::find();
    return cameras ? cameras->getRender() : nullptr;
}

} // namespace

// The two blend steps come from the initial angles and are not recomputed when a kind changes yaw_
// or pitch_ later.
Cannon::Cannon(const std::string& type, const std::string& fullName, float initialYaw, float initialPitch, float force)
    : WorldObject(type),
      yaw_(initialYaw),
      pitch_(initialPitch),
      fullName_(fullName),
      initialYaw_(initialYaw),
      initialPitch_(initialPitch),
      yawStep_(blendStep(initialYaw)),
      pitchStep_(blendStep(initialPitch)),
      force_(force)
{
    name = fullName;
}

Cannon::~Cannon()
{
    // Destroyed mid-ride (the world goes): the picture of the barrel must
    // not outlive the cannon.
    if (barrelView_) {
        if (Render* render = renderer())
            render->deactivateEffectById(barrelEffectId_);
    }
}

WorldObject* Cannon::getOccupant() const
{
    // A handle whose object is gone resolves to null, so the cannon then counts as empty without
    // being told.
    return dynamic_cast<WorldObject*>(InterfaceWorldObject::resolve(occupant_));
}

bool Cannon::hasBones() const
{
    return animation && axisBone_ >= 0 && baseBone_ >= 0 && muzzleBottomBone_ >= 0 && muzzleTopBone_ >= 0;
}

bool Cannon::isRising() const
{
    // fire() plays this same cinematic in reverse, so the kinds' updates also use this test to
    // wait for the sinking before they hide the cannon.
    const CinematicDoor* door = CinematicDoor::get();
    return door && door->isCinematicPlaying(riseCinematic_);
}

CameraControllerCannon* Cannon::cannonCamera()
{
    CameraManager* cameras = ProcessService<CameraManager>::find();
    return cameras ? dynamic_cast<CameraControllerCannon*>(cameras->getController(kCannonCamera)) : nullptr;
}

void Cannon::activate()
{
    setVisible(true);
    CinematicDoor* door = CinematicDoor::get();
    riseCinematic_ = door ? door->getCinematicId(kRiseCinematicPrefix + fullName_) : -1;
    if (door)
        door->playCinematic(riseCinematic_, 0.0f, false, false);
    SoundManager::getInstance().playSound(kRiseSound);
}

void Cannon::init()
{
    WorldObject::init();
    setVisible(false);
    if (animation) {
        int* bones[] = {&axisBone_, &baseBone_, &muzzleBottomBone_, &muzzleTopBone_};
        const char* names[] = {kAxisBone, kBaseBone, kMuzzleBottomBone, kMuzzleTopBone};
        for (int i = 0; i < 4; ++i) {
            // Ids already found are kept, so running init() again looks up just the missing bones.
            if (*bones[i] < 0)
                *bones[i] = animation->getBoneId(names[i]);
        }
    }
    if (!hasBones())
        debugLog("ERROR Cannon::init -> %s lacks a barrel bone: it never aims nor fires\n", fullName_.c_str());
    newParticleEmitter(kShotEmitter, 0, false);
    for (auto& [id, emitter] : emitters)
        emitter->computeNumParticles();
}

void Cannon::reset()
{
    if (isRising()) {
        CinematicDoor* door = CinematicDoor::get();
        const int id = door->getCinematicId(kRiseCinematicPrefix + fullName_);
        if (id != -1) {
            door->setCinematicPosition(id, 0.0f);
            door->stopCinematic(id);
        }
    }
    // Whatever the ride had reached, nothing of it stays: the cannon is
    // empty, its camera off and the barrel back at rest.
    if (isOccupied() && std::string(getCannonType()) != "AUTO") {
        // This has to precede emptyCannon(), since isOccupied() reads the handle that it clears.
        // The automatic kind is left out because it does not switch this camera on.
        if (CameraControllerCannon* camera = cannonCamera())
            camera->setActive(false);
    }
    emptyCannon();
    ready_ = false;
    aimed_ = false;
    restAim();
    if (barrelView_)
        leaveBarrelView();
}

bool Cannon::enter(WorldObject* girl)
{
    if (!girl || isOccupied())
        return false;
    // Stored before onEnter(), so the kind's own step already sees the cannon as occupied.
    occupant_ = girl->scriptHandle();
    girl->setRotation(Quaternion());
    onEnter();
    return true;
}

bool Cannon::canShoot() const { return isOccupied() && aimed_; }

Vector3 Cannon::shoot() { return fire(); }

bool Cannon::getMuzzle(Vector3& muzzle, Vector3& axis) const
{
    if (!hasBones())
        return false;
    // The muzzle is the midpoint of its bottom and top bones: heights of 1 and 3 give 2.
    muzzle = (animation->getBoneTranslationAbsolute(muzzleBottomBone_) +
              animation->getBoneTranslationAbsolute(muzzleTopBone_)) *
             0.5f;
    axis = animation->getBoneTranslationAbsolute(axisBone_);
    return true;
}

void Cannon::turnBone(int bone, float angle, float blend)
{
    // The blend picks a part of the full turn: 0.5 of a 0.628 rad angle is 0.314 rad. The result
    // is multiplied onto the bone's present rotation rather than replacing it.
    Quaternion q = quaternionSlerp(Quaternion(), quaternionRotationAxis(kXAxis, angle), blend);
    animation->setBoneRotation(bone, animationProduct(toAnimationRotation(q), animation->getBoneRotation(bone)));
}

void Cannon::updateAim()
{
    if (!ready_ || !hasBones())
        return;
    // The base turns first; the barrel rises once the base has arrived.
    if (yawBlend_ >= 1.0f) {
        // The addition below carries the blend past 1 on every update after the base has arrived;
        // it is brought back before use.
        yawBlend_ = 1.0f;
        turnBone(axisBone_, pitch_, pitchBlend_);
        pitchBlend_ = std::min(pitchBlend_ + pitchStep_, 1.0f);
    }
    turnBone(baseBone_, yaw_, yawBlend_);
    yawBlend_ += yawStep_;
    // With both angles 0 the steps are 1: the first call completes the yaw blend, the second the
    // pitch blend, and aimed_ is set on that second call.
    if (yawBlend_ >= 1.0f && pitchBlend_ >= 1.0f) {
        // aimed_ is still false on the first arrival alone, so later calls, which keep the bones
        // turned, do not enter the view again.
        if (!aimed_ && std::string(getCannonType()) != "AUTO")
            enterBarrelView();
        aimed_ = true;
    }
}

void Cannon::enterBarrelView()
{
    Render* render = renderer();
    Effect* effect = render ? render->getEffect(kBarrelEffect) : nullptr;
    // Without the effect nothing changes: the cannon stays visible and barrelView_ stays false.
    if (!effect)
        return;
    effect->setTimes(Effect::kEndless, 0.0f, 0.0f);
    // Cached with the extra textures; never loaded from here.
    effect->setTexture(LoadManager::getInstance().findTexture(kBarrelPicture));
    render->activateEffect(effect);
    // The destructor switches the effect off by this id.
    barrelEffectId_ = effect->getId();
    barrelView_ = true;
    if (CameraManager* cameras = ProcessService<CameraManager>::find()) {
        if (CameraController* zone = cameras->getController(fullName_ + kZoneCameraSuffix))
            zone->setActive(false);
    }
    setVisible(false);
}

void Cannon::leaveBarrelView()
{
    Render* render = renderer();
    if (Effect* effect = render ? render->getEffect(kBarrelEffect) : nullptr)
        render->deactivateEffectById(effect->getId());
    barrelView_ = false;
    if (CameraManager* cameras = ProcessService<CameraManager>::find()) {
        if (CameraController* zone = cameras->getController(fullName_ + kZoneCameraSuffix))
            zone->setActive(false);
    }
    setVisible(true);
}

void Cannon::followWithCamera()
{
    Vector3 muzzle, axis;
    CameraControllerCannon* camera = cannonCamera();
    if (!camera || !getMuzzle(muzzle, axis))
        return;
    // For an axis at the origin and a muzzle at (0, 0, 2), the direction is (0, 0, 1) and the
    // camera stands at (0, 0, 1.1).
    const Vector3 barrel = vec3Normalize(muzzle - axis);
    camera->follow(muzzle - barrel * kCameraBehind, barrel);
}

void Cannon::restAim()
{
    yaw_ = initialYaw_;
    pitch_ = initialPitch_;
    yawBlend_ = 0.0f;
    pitchBlend_ = 0.0f;
}

Vector3 Cannon::fire()
{
    WorldObject* girl = getOccupant();
    if (girl)
        girl->setVisible(true);
    if (CinematicDoor* door = CinematicDoor::get())
        door->playCinematicInverse(riseCinematic_);

    // Both points start at the cannon's position. If getMuzzle() fails it leaves them equal, the
    // barrel direction becomes zero and the launch goes straight up.
    Vector3 muzzle = getPosition();
    Vector3 axis = muzzle;
    getMuzzle(muzzle, axis);
    // The barrel tilted upward: along the ground it launches at 45 degrees.
    const Vector3 barrel = muzzle == axis ? Vector3() : vec3Normalize(muzzle - axis);
    // A level barrel (1, 0, 0) plus up gives (0.71, 0.71, 0) after normalizing; a force of 40 then
    // makes the velocity about (28.3, 28.3, 0).
    const Vector3 launch = vec3Normalize(barrel + kUp);
    const Vector3 start = muzzle + launch * kLaunchAhead;
    if (girl) {
        girl->setPosition(start);
        // Needs the yaw of the shot, so it has to run before restAim() puts the initial one back.
        girl->setRotation(quaternionRotationAxis(kUp, yaw_ + kLaunchTurn));
    }
    if (animation)
        animation->executeAction(AnimationManager::getInstance().getAnimation(kShotAction));
    const Vector3 velocity = launch * force_;
    emptyCannon();
    for (auto& [id, emitter] : emitters) {
        emitter->setPosition(start);
        emitter->setDirection(velocity);
        emitter->start();
    }
    // The angles and blends go back together, so the next ride turns the barrel from rest again.
    restAim();
    ready_ = false;
    aimed_ = false;
    SoundManager::getInstance().playStream(kShotSound, Vector3(), Vector3());
    if (CameraManager* cameras = ProcessService<CameraManager>::find())
        cameras->forcePosition(cameras->getController(kOrbitCamera));
    return velocity;
}
