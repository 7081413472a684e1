/*
 * Turns a turret's bones toward a moving aim point and shoots while the aim lies inside the firing
 * window. init finds the target and the bones; without a target the states do nothing. Each update
 * runs the world object's part first and then the current state, which aims, measures the distance
 * and may change state. The states share the cooldown and the aim blend, and attacking relies on
 * aim having stored a fresh yaw and pitch before it tests them.
 */
#include "gameplay/objects/Ballista.h"

#include "engine/sound/SoundManager.h"
#include "gameplay/objects/ProjectileManager.h"
#include "gameplay/objects/WorldLookup.h"
#include "particles/InterfaceParticleEmitter.h"
#include "scene/animation/AnimationManager.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

#include <cmath>

namespace {

constexpr const char* kGirlName = "chica";
const Vector3 kXAxis{1, 0, 0};
const Vector3 kSpareTarget{0, -1, 0};

// The animation library's product "a, then *= b": the Hamilton product a * b.
Quaternion animationProduct(const Quaternion& a, const Quaternion& b) { return quaternionMultiply(b, a); }

// Negating w alone gives the inverse rotation, because q and -q stand for the same turn.
Quaternion toAnimationRotation(const Quaternion& q) { return {q.x, q.y, q.z, -q.w}; }

} // namespace

Ballista::Ballista(const Settings& settings) : WorldObject("ballista"), settings_(settings)
{
    // The states are added before changeState, which picks one by name.
    addState("aware", &Ballista::aware);
    addState("idle", &Ballista::idle);
    addState("attacking", &Ballista::attacking);
    changeState("idle");
}

void Ballista::init()
{
    if (WorldLookup* world = WorldLookup::get())
        target_ = dynamic_cast<WorldObject*>(world->findWorldObject(kGirlName));
    if (animation) {
        int* bones[] = {&axisBone_, &baseBone_, &muzzleBottomBone_, &muzzleTopBone_};
        const char* names[] = {kAxisBone, kBaseBone, kMuzzleBottomBone, kMuzzleTopBone};
        for (int i = 0; i < 4; ++i) {
            if (*bones[i] < 0)
                *bones[i] = animation->getBoneId(names[i]);
        }
    }
    for (const char* name : kShotEmitters)
        newParticleEmitter(name, 0, false);
    for (auto& [id, emitter] : emitters)
        emitter->computeNumParticles();
    const Vector3 parking{kParkingCoordinate, kParkingCoordinate, kParkingCoordinate};
    ProjectileManager::getInstance().fire(settings_.projectile, parking, kSpareTarget, kSpareSpeed);
}

void Ballista::update(float dt)
{
    WorldObject::update(dt);
    runState(dt);
}

float Ballista::distanceToTarget() const { return target_ ? vec3Length(getPosition() - target_->getPosition()) : 0.0f; }

void Ballista::turnBone(int bone, float angle, float blend, bool withOwnTurn)
{
    if (!animation || bone < 0)
        return;
    Quaternion q = quaternionRotationAxis(kXAxis, angle);
    // The slerp starts from no rotation, so a blend of 0.5 turns the bone by half the angle.
    q = quaternionSlerp(Quaternion(), q, blend);
    Quaternion r = animationProduct(toAnimationRotation(q), animation->getBoneRotation(bone));
    // The ballista's own turn is taken out of the world-space yaw.
    if (withOwnTurn)
        r = animationProduct(r, toAnimationRotation(getRotation()));
    animation->setBoneRotation(bone, r);
}

void Ballista::aim(float blend)
{
    const Vector3 aimPoint = target_->getPosition() + Vector3(0, kAimHeight, 0) + target_->getEntity()->front * lead_;
    const Vector3 dir = vec3Normalize(aimPoint - getPosition());
    yaw_ = std::atan2(dir.x, dir.z);
    // Dividing by the horizontal distance keeps the pitch independent of the yaw. From the origin,
    // an aim point at (0, 0.825, 12) gives yaw 0 and pitch about 0.07.
    pitch_ = std::atan2(dir.y, std::sqrt(dir.x * dir.x + dir.z * dir.z));
    turnBone(baseBone_, yaw_, blend, true);
    turnBone(axisBone_, pitch_, blend, false);
}

void Ballista::idle(float dt)
{
    if (!target_)
        return;
    // The cooldown runs here and in attacking; aware leaves it as it stands.
    cooldown_ -= dt;
    aim(aimBlend_);
    aimBlend_ = std::max(aimBlend_ - kBlendOut, 0.0f);
    // The gap between fovMin and fovMax stops the state from flickering: with 40 and 60, at a
    // distance of 50 an idle ballista stays idle and an aware one stays aware.
    if (distanceToTarget() <= settings_.fovMin)
        changeState("aware");
}

void Ballista::aware(float /*dt*/)
{
    if (!target_)
        return;
    const float d = distanceToTarget();
    if (d <= settings_.range) {
        changeState("attacking");
    } else if (d >= settings_.fovMax) {
        changeState("idle");
    } else {
        aim(aimBlend_);
        aimBlend_ = std::min(aimBlend_ + kBlendIn, 1.0f);
    }
}

void Ballista::attacking(float dt)
{
    if (!target_)
        return;
    // Aims fully whatever aimBlend_ holds; that value is kept and used again on the return to
    // aware.
    aim(1.0f);
    cooldown_ -= dt;
    if (distanceToTarget() > settings_.range) {
        changeState("aware");
        return;
    }
    const bool inWindow = settings_.minYaw < yaw_ && yaw_ < settings_.maxYaw && settings_.minPitch < pitch_ &&
                          pitch_ < settings_.maxPitch;
    // A cooldown that has run out stays below zero while the aim is outside the window, so the
    // shot goes on the first update inside it. A rate of 2 then waits 2 to 4 seconds.
    if (cooldown_ <= 0.0f && inWindow) {
        cooldown_ = settings_.rate + randomRange(0.0f, settings_.rate);
        fire();
    }
}

void Ballista::fire()
{
    if (animation)
        animation->executeAction(AnimationManager::getInstance().getAnimation(kShotAction));
    Vector3 muzzle = getPosition();
    // The shot leaves midway between the two muzzle bones, or from the ballista's own position
    // when either is missing.
    if (animation && muzzleBottomBone_ >= 0 && muzzleTopBone_ >= 0)
        muzzle = (animation->getBoneTranslationAbsolute(muzzleBottomBone_) +
                  animation->getBoneTranslationAbsolute(muzzleTopBone_)) *
                 0.5f;
    const Vector3 shotTarget = target_->getPosition() + target_->getEntity()->front * lead_;
    ProjectileManager::getInstance().fire(settings_.projectile, muzzle, shotTarget, settings_.speed);
    SoundManager::getInstance().playStream(kShotSound, muzzle, Vector3());
    for (auto& [id, emitter] : emitters) {
        emitter->setPosition(muzzle);
        emitter->setDirection(shotTarget);
        emitter->start();
    }
}
