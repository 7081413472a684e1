// The girl's movement helpers: input as camera-relative directions, turning
// her, the ray probes, the per-state speed limits, the common transitions,
// idle variations, footsteps and landing dust, the boost and the knock-back.

#include "engine/input/InputManager.h"
#include "engine/physics/KinematicObject.h"
#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/xml/CollisionGroup.h"
#include "gameplay/camera/Camera.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/Dorvik.h"
#include "gameplay/player/PlayerController.h"
#include "particles/InterfaceParticleEmitter.h"
#include "platform/input/VirtualKeys.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

#include <cmath>

namespace {

namespace vk = platform::vk;
const uint32_t kKeyW = vk::letter('W');
const uint32_t kKeyS = vk::letter('S');
const uint32_t kKeyA = vk::letter('A');
const uint32_t kKeyD = vk::letter('D');

constexpr float kMinTurn = 0.01f;         // radians; smaller heading changes are left alone
constexpr float kStandingHeight = 0.001f; // feet at most this above the hit: standing
constexpr float kLandingHeight = 0.5f;    // the same while falling or blocked
constexpr float kBelowProbe = 1.5f;       // reach of the edge probe straight down
constexpr float kFeetLift = 0.0001f;      // the feet point sits this below the box
constexpr float kEdgeReach = 0.5f;        // of the front, for the probe ahead
constexpr float kEdgeBack = 0.75f;        // of the front, the second probe's pull back
constexpr float kGrassProbe = 3.0f;       // reach of the grass probe
constexpr float kBounceSpeed = 10.0f;     // of the knock-back
constexpr int kFootstepSounds = 7;
const char* const kGrassSteps = ".\\data\\sounds\\PasoHierba";
const char* const kStoneSteps = ".\\data\\sounds\\PasoRoca";
const char* const kStepSuffix = ".wav";
const char* const kGrassImpact = ".\\data\\sounds\\grassImpact.wav";
const char* const kStoneImpact = ".\\data\\sounds\\ruinsImpact.wav";
const char* const kIdleVariation = "chicaVar";

} // namespace

// ---- input ---------------------------------------------------------------------

void PlayerController::cameraAxes(Vector3& forward, Vector3& left) const
{
    // Both axes start at zero, so without a camera the callers get no direction instead of an
    // undefined one.
    forward = Vector3();
    left = Vector3();
    if (!camera)
        return;
    forward = vec3Normalize(camera->getTargetPoint() - camera->getEye());
    // Up crossed with forward: (0, 1, 0) and (0, 0, -1) give (-1, 0, 0). The result is normalized
    // because the two need not be perpendicular. forward keeps the camera's tilt and can point up
    // or down.
    left = vec3Normalize(vec3Cross(camera->getUp(), forward));
}

// Sums the camera axes for the held keys; W wins over S and A over D. The sum is not normalized,
// so a diagonal has length of about 1.414.
Vector3 PlayerController::getInputDirection()
{
    if (!active)
        return Vector3();
    Vector3 forward, left;
    cameraAxes(forward, left);
    Vector3 result;
    if (keyDown(kKeyW))
        result += forward;
    else if (keyDown(kKeyS))
        result -= forward;
    if (keyDown(kKeyA))
        result += left;
    else if (keyDown(kKeyD))
        result -= left;
    return result;
}

// With face set she is first turned towards the wanted heading and then pushed along her own
// front; without it the raw wanted direction is scaled and she does not turn.
Vector3 PlayerController::getInputAcceleration(bool face, float scale)
{
    if (!active || !entity)
        return Vector3();
    Vector3 forward, left;
    cameraAxes(forward, left);
    Vector3 wanted, current;
    bool moving = false;
    if (keyDown(kKeyW) || keyDown(kKeyS)) {
        wanted += keyDown(kKeyW) ? forward : -forward;
        current += entity->front;
        moving = true;
    }
    if (!isState(PlayerState::kSprint) && (keyDown(kKeyA) || keyDown(kKeyD))) {
        wanted += keyDown(kKeyA) ? left : -left;
        // Two keys make current twice her front, which is harmless: faceDirection compares
        // headings and ignores lengths.
        current += entity->front;
        moving = true;
    }
    if (!face)
        return wanted * scale;
    faceDirection(current, wanted, 1.0f);
    return moving ? entity->front * scale : Vector3();
}

// The pad's run velocity along her front. The stick's two axes set the heading, and its scale
// picks the speed between the low and high limits.
Vector3 PlayerController::getPadRunVelocity()
{
    if (!active || !entity || !input || !input->isPadActive())
        return Vector3();
    const float t = input->getPadStickScale();
    const float stickX = input->getPadStick(true);
    const float stickY = input->getPadStick(false);
    // Off the bridge both limits are raised by 1. With limits of 2 and 6 they become 3 and 7, and
    // a stick scale of 0.5 gives a speed of 5.
    const float low = onBridge ? minFloorVelocity : minFloorVelocity + 1.0f;
    const float high = onBridge ? maxFloorVelocity : maxFloorVelocity + 1.0f;
    Vector3 forward, left;
    cameraAxes(forward, left);
    Vector3 wanted, current;
    bool moving = false;
    if (keyDown(kKeyW) || keyDown(kKeyS)) {
        current = entity->front;
        wanted = forward * stickY;
        moving = true;
    }
    if (!isState(PlayerState::kSprint) && (keyDown(kKeyA) || keyDown(kKeyD))) {
        current += entity->front;
        wanted -= left * stickX;
        moving = true;
    }
    faceDirection(current, wanted, 1.0f);
    return moving ? entity->front * ((1.0f - t) * low + t * high) : Vector3();
}

// Turns her about the vertical axis by the angle between two headings, times rate; height
// differences are ignored. A zero vector has no heading, so she is not turned.
void PlayerController::faceDirection(const Vector3& from, const Vector3& to, float rate)
{
    if (!player || from == Vector3() || to == Vector3())
        return;
    float d = std::atan2(to.x, to.z) - std::atan2(from.x, from.z);
    // Brings the difference into the short way round: from 170 to -170 degrees the raw value is
    // -340, and adding 360 gives a turn of 20. One correction is enough, as both angles lie within
    // plus and minus pi.
    if (d > kPi)
        d -= 2.0f * kPi;
    else if (d < -kPi)
        d += 2.0f * kPi;
    if (std::fabs(d) > kMinTurn)
        player->rotate(d * rate, 0.0f, 0.0f);
}

// ---- probes ------------------------------------------------------------------

bool PlayerController::probeGround()
{
    if (!player)
        return false;
    const Vector3 position = player->getPosition();
    Vector3 hitPoint, hitNormal;
    // The ray from her body skips herself and anything ethereal.
    InterfacePhysicsOwner* hit = PhysicsManager::getInstance().rayCastFromObject(
        player, position - Vector3(0, glidingHeight, 0), hitPoint, hitNormal);
    if (!hit)
        return false;
    // Height of her offset centre over the hit; it is negative when the point lies below the
    // ground, which counts as standing.
    const float h = (player->getCenterOffset().y + position.y) - hitPoint.y;
    if (h < kStandingHeight)
        return true;
    // At 0.2 above the ground she has landed if she is falling, but not if she is jumping, so a
    // jump is not ended just as it leaves the ground.
    return h < kLandingHeight && (isState(PlayerState::kFalling) || blocked);
}

namespace {

// Her feet: her position lowered to the bottom of her mesh box.
Vector3 feetOf(WorldObject& girl)
{
    // The box is measured from her position, so its lowest y is added to it. Without a box the
    // position itself stands for the feet.
    Vector3 feet = girl.getPosition();
    if (const Box* box = girl.getBoundingBox())
        feet.y += box->min.y - kFeetLift;
    return feet;
}

// Any solid body other than her between the points: a wisp or an air
// current in the way hides nothing behind it.
bool solidBetween(const Vector3& from, const Vector3& to, const InterfacePhysicsOwner* girl)
{
    Vector3 hitPoint, hitNormal;
    return PhysicsManager::getInstance().rayCast(from, to, CollisionGroups::kPhysic, hitPoint, hitNormal, girl) !=
           nullptr;
}

} // namespace

// True when the probes find nothing solid, first straight below her and then, unless belowOnly is
// set, ahead and down from her feet.
bool PlayerController::isEdgeAhead(bool belowOnly)
{
    if (!player || !entity)
        return false;
    const Vector3 position = player->getPosition();
    if (solidBetween(position, position - entity->up * kBelowProbe, player))
        return false;
    if (belowOnly)
        return true;
    const Vector3 feet = feetOf(*player);
    // With a canFallHeight of 4 the ray ends 2 ahead of her and 4 down; the second, pulled back,
    // ends 1.25 ahead. Either one hitting means there is ground to step down to.
    const Vector3 ahead = position + (entity->front * kEdgeReach - entity->up) * canFallHeight;
    if (solidBetween(feet, ahead, player))
        return false;
    return !solidBetween(feet, ahead - entity->front * kEdgeBack, player);
}

bool PlayerController::canGlide()
{
    if (!player || !entity)
        return false;
    // For a glidingHeight of 3 the path to the point 6 ahead and 3 down must be clear.
    const Vector3 target = player->getPosition() + (entity->front * 2.0f - entity->up) * glidingHeight;
    return !solidBetween(feetOf(*player), target, player);
}

// Tests the given object, or with null whatever a ray finds below her. Finding nothing, herself or
// an ethereal body gives false.
bool PlayerController::isGrassBelow(WorldObject* object)
{
    InterfacePhysicsOwner* ground = object;
    if (!ground) {
        if (!player)
            return false;
        Vector3 hitPoint, hitNormal;
        ground = PhysicsManager::getInstance().rayCastFromObject(
            player, player->getPosition() - Vector3(0, kGrassProbe, 0), hitPoint, hitNormal);
    }
    if (!ground || ground == player)
        return false;
    const PhysicObject* body = ground->getPhysicObject();
    if (!body || body->isEthereal())
        return false;
    // Grass is decided by exclusion: a body sharing no bit with the kPhysicNonIsland mask counts
    // as grass.
    return (body->getGroup() & CollisionGroups::kPhysicNonIsland) == 0;
}

// ---- speed limits -----------------------------------------------------------

void PlayerController::clampVelocity()
{
    // A cannon shot follows its own arc and a boost is meant to exceed the limits. Code that ends
    // a boost must therefore set it to exactly 0, or she stays unlimited.
    if (isState(PlayerState::kCannonShot) || isState(PlayerState::kWalkTo) || boost != 0.0f)
        return;
    if (isState(PlayerState::kFalling) || isState(PlayerState::kJump)) {
        // Falls and jumps are limited sideways only.
        Vector3 flat(velocity.x, 0.0f, velocity.z);
        // The vertical part is left out so that gravity can build up. With a floor limit of 6, a
        // jump at (9, -20, 12) has a flat speed of 15 and becomes (3.6, -20, 4.8).
        const float h = vec3Length(flat);
        const Vector3 n = vec3Normalize(flat);
        // A fall or jump out of a glide keeps the air limit, so she is not braked to running speed
        // on leaving it.
        if (previousState == "gliding") {
            if (h > maxAirVelocity) {
                velocity.x = n.x * maxAirVelocity;
                velocity.z = n.z * maxAirVelocity;
            }
        } else if (h > maxFloorVelocity) {
            velocity.x = n.x * maxFloorVelocity;
            velocity.z = n.z * maxFloorVelocity;
            if (isState(PlayerState::kFalling) && previousState == "run" && velocity.y < -maxAirVelocity)
                velocity.y = -maxAirVelocity;
        }
        return;
    }
    float low, high;
    if (isEdgeAhead(false) || isState(PlayerState::kGliding) || isState(PlayerState::kInsideTower)) {
        high = isState(PlayerState::kInsideTower) ? insideTowerMaxVelocity : maxAirVelocity;
        low = minAirVelocity;
    } else if (sprinting) {
        high = maxSuperJumpVelocity;
        low = maxFloorVelocity;
    } else {
        high = maxFloorVelocity;
        low = minFloorVelocity;
    }
    const float s = vec3Length(velocity);
    // Too slow, she is set straight to the lower limit along direction. With a zero direction, as
    // after toIdle, this leaves her at rest.
    if (low >= s)
        velocity = direction * low;
    // Too fast, she is eased down and turned towards direction: at 10 with a limit of 6 she gets 1
    // + 5.4 = 6.4, and 6.04 on the next call.
    if (high <= s)
        velocity = velocity * 0.1f + direction * (0.9f * high);
}

// ---- common transitions -------------------------------------------------------

void PlayerController::setBodyGravity(float gravityAlongY)
{
    // Nothing happens unless her body is a kinematic one, since the controller gravity belongs to
    // that class.
    if (auto* body = player ? dynamic_cast<KinematicObject*>(player->getPhysicObject()) : nullptr)
        body->setControllerGravity(gravityAlongY);
}

// Common way back to rest: motion is cleared, normal gravity restored and the state set to idle. A
// caller that wants no gravity or another state must set it afterwards.
void PlayerController::toIdle(bool fromStop, bool otherFoot)
{
    if (skeleton) {
        SkeletalAnimationInfo* stop;
        SkeletalAnimationInfo* cycle;
        if (onBridge) {
            stop = anim(PlayerAnimation::kIdleStopBridge);
            cycle = anim(PlayerAnimation::kIdleChicaBridge);
        } else {
            stop = anim(otherFoot ? PlayerAnimation::kIdleStopLeft : PlayerAnimation::kIdleStop);
            cycle = anim(PlayerAnimation::kIdleChica);
        }
        // Out of a stop the stop action leads into the idle cycle; otherwise the running cycles
        // are dropped and idle starts directly.
        if (fromStop) {
            skeleton->playAction(stop, cycle, nullptr);
        } else {
            skeleton->clearAllCycles();
            skeleton->playCycle(cycle);
        }
    }
    stateTimer = 0;
    velocity = Vector3();
    direction = Vector3();
    acceleration = Vector3();
    setBodyGravity(gravity);
    changeState("idleChica");
}

void PlayerController::toFalling(PlayerAnimation cycle, PlayerAnimation action)
{
    // Runs first because it saves the flat velocity in jumpForce; for a run or sprint the velocity
    // is set to zero further down.
    endGlide();
    if (skeleton) {
        // kCount stands for no action, in which case the falling cycle starts at once.
        if (action != PlayerAnimation::kCount) {
            skeleton->playAction(anim(action), anim(cycle), nullptr);
        } else {
            skeleton->clearAllCycles();
            skeleton->playCycle(anim(cycle));
        }
    }
    if ((isState(PlayerState::kRun) || isState(PlayerState::kSprint)) && player) {
        player->move(Vector3());
        velocity = Vector3();
        acceleration = Vector3();
    }
    changeState("falling");
}

// Lands her in the break state. The fall speed is removed while the sideways speed is kept.
void PlayerController::toBreak()
{
    if (auto* girl = dynamic_cast<Dorvik*>(player))
        girl->stopGlideTrails();
    boost = 0.0f;
    velocity.y = 0.0f;
    setBodyGravity(gravity);
    changeState("break");
}

void PlayerController::endGlide()
{
    // Here active is the camera's controller and hides the member of the same name.
    if (CameraController* active = CameraManager::getInstance().getActiveController())
        active->setGliding(false);
    if (auto* girl = dynamic_cast<Player*>(player))
        girl->alignFront(Vector3());
    // Body gravity is turned off, not back on; toIdle and toBreak restore it once she is down.
    setBodyGravity(0.0f);
    jumpForce = Vector3(velocity.x, 0.0f, velocity.z);
    if (auto* girl = dynamic_cast<Dorvik*>(player))
        girl->stopGlideTrails();
    boost = 0.0f;
}

// Sets both launch vectors to straight up, so a caller with its own launch velocity must store it
// after this call.
void PlayerController::resetJumpForces()
{
    jumpForce = Vector3(0.0f, jumpForceBaseY, 0.0f);
    launchVelocity = Vector3(0.0f, superJumpForceY, 0.0f);
}

// ---- idle variations, footsteps, dust ------------------------------------------

void PlayerController::stopIdleVariation()
{
    // The timer restarts even when no variation is playing; kNoName marks that case and there is
    // then nothing to stop.
    stateTimer = 0;
    if (actionName == kNoName)
        return;
    if (skeleton)
        skeleton->stopAnimation(findAnim(actionName));
    actionName = kNoName;
}

void PlayerController::playIdleVariation()
{
    // The number alternates between 1 and 2, and a start value other than 1 gives 1, so the names
    // are chicaVar1 and chicaVar2 in turn.
    idleVariation = idleVariation == 1 ? 2 : 1;
    actionName = kIdleVariation + std::to_string(idleVariation);
    if (skeleton)
        skeleton->executeAction(findAnim(actionName));
}

void PlayerController::playFootstep(bool grass)
{
    SoundManager::getInstance().playRandomSong(lastFootstepSound, kFootstepSounds, grass ? kGrassSteps : kStoneSteps,
                                               kStepSuffix);
}

void PlayerController::playImpactEffect(bool grass)
{
    // The sound plays first, so a landing is heard even without a dust emitter.
    SoundManager::getInstance().playStream(grass ? kGrassImpact : kStoneImpact);
    InterfaceParticleEmitter* dust = grass ? grassDustEmitter : stoneDustEmitter;
    if (!dust || !entity || !player)
        return;
    dust->setDirection(-entity->front);
    dust->setPosition(player->getPosition() + player->getCenterOffset());
    dust->start();
}

// ---- boost and knock-back -------------------------------------------------------

void PlayerController::addBoost(float amount, float cap)
{
    if (isState(PlayerState::kFalling) || isState(PlayerState::kFallingToGliding))
        return;
    // The cap limits this gain but does not lower a boost already above it. With boost 2, amount 3
    // and cap 4 the result is 4; with boost 5 and cap 4 it stays 5 unless maxAccelerationBoost is
    // lower.
    if (cap > boost)
        boost = std::fmin(boost + amount, cap);
    boost = std::fmin(boost, maxAccelerationBoost);
}

void PlayerController::bounceBack(const Vector3& dir)
{
    blocked = false;
    Vector3 d = dir;
    // Without a given direction she is thrown straight back from where she faces.
    if (d == Vector3() && entity)
        d = -entity->front;
    // The height is dropped, so the knock-back is flat. dir is not normalized, and a longer one
    // throws her faster than kBounceSpeed.
    velocity = Vector3(d.x * kBounceSpeed, 0.0f, d.z * kBounceSpeed);
}

void PlayerController::stopSprintEffects()
{
    sprinting = false;
    footstepPhase = 0;
    // The ready flag guards the emitter, so it is stopped once and not again on later calls.
    if (superJumpReady) {
        if (superJumpReadyEmitter)
            superJumpReadyEmitter->stop();
        superJumpReady = false;
    }
    if (CameraController* active = CameraManager::getInstance().getActiveController())
        active->setCorrectionScale(1.0f);
}
