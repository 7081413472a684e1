/*
 * Ties two particle trails to the glove bones of the animated instance. init resolves the bone
 * ids, startGlideTrails creates the emitters, update moves them to the bones on each step, and
 * stopGlideTrails removes them.
 */
#include "gameplay/objects/Dorvik.h"

#include "particles/InterfaceParticleEmitter.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

void Dorvik::init()
{
    if (!animation)
        return;
    // An id once found is kept, so a repeated init searches only for bones still at kNoBone.
    if (leftGlove == kNoBone)
        leftGlove = animation->getBoneId(kLeftGloveBone);
    if (rightGlove == kNoBone)
        rightGlove = animation->getBoneId(kRightGloveBone);
    if (root == kNoBone)
        root = animation->getBoneId(kRootBone);
}

void Dorvik::update(float dt)
{
    // The base steps first; the glove positions are read after it.
    Player::update(dt);
    // A glove the skeleton lacks places no trail.
    if (leftTrail && animation && leftGlove >= 0)
        leftTrail->setPosition(animation->getBoneTranslationAbsolute(leftGlove));
    if (rightTrail && animation && rightGlove >= 0)
        rightTrail->setPosition(animation->getBoneTranslationAbsolute(rightGlove));
}

void Dorvik::startGlideTrails()
{
    leftTrailId = newParticleEmitter(kTrailEmitter, kTrailParticles, true);
    rightTrailId = newParticleEmitter(kTrailEmitter, kTrailParticles, true);
    leftTrail = getParticleEmitter(uint32_t(leftTrailId));
    rightTrail = getParticleEmitter(uint32_t(rightTrailId));
    if (leftTrail) {
        leftTrail->start();
        if (rightTrail)
            rightTrail->start();
    }
}

void Dorvik::stopGlideTrails()
{
    // The left pointer tells whether trails exist, so a second stop does nothing.
    if (!leftTrail)
        return;
    leftTrail->stop();
    if (rightTrail)
        rightTrail->stop();
    removeParticleEmitter(uint32_t(leftTrailId));
    removeParticleEmitter(uint32_t(rightTrailId));
    // With the pointers cleared, update no longer touches the removed emitters.
    leftTrail = nullptr;
    rightTrail = nullptr;
}
