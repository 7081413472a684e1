// The girl's ground states: standing with her idle variations, turning,
// running with footsteps and the walk blend, sprinting into a super jump,
// slowing down, skidding, the scripted walk, recovering from a landing,
// and the two debug states.

#include "engine/input/InputManager.h"
#include "engine/sound/SoundManager.h"
#include "gameplay/camera/Camera.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/CinematicDoor.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/player/PlayerController.h"
#include "particles/InterfaceParticleEmitter.h"
#include "platform/input/VirtualKeys.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/SkeletalAnimationInfo.h"

#include <algorithm>
#include <cmath>

namespace {

namespace vk = platform::vk;
// run and sprint need W together with Shift; travel steers with all four letters.
const uint32_t kKeyW = vk::letter('W');
const uint32_t kKeyS = vk::letter('S');
const uint32_t kKeyA = vk::letter('A');
const uint32_t kKeyD = vk::letter('D');

// Turn angles are kept in degrees throughout and converted only where they are handed to rotate.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kIdleTurnDegrees = 60.0f;  // input further off her front turns her on the spot
constexpr int kPassesPerVariation = 3;     // a variation after more counted idle passes than this
constexpr float kTurnEndProgress = 0.92f;  // the turn's last 8 % decide how it ends
constexpr float kBrakeTurnPush = 10.0f;    // along the stored input during a braking turn
constexpr float kTurnPush = 3.0f;          // along the stored input during other turns
constexpr float kSkidMargin = 0.5f;        // below the run limit: a stop skids
constexpr float kWalkBlendStart = 1.5f;    // run speed where the run cycle starts to show
constexpr float kWalkBlendSpan = 1.6f;     // taken from the run limit for the blend's width
constexpr float kBrakeStopSpeed = 0.6f;    // "break" ends in a stand below this
constexpr float kBrakeStopFlat = 0.01f;    // or below this sideways (|x| + |z|)
constexpr float kBrakeDown = 10.0f;        // pressed down while braking and skidding
constexpr float kSprintCorrection = 0.05f; // the camera's correction scale while sprinting
constexpr float kSprintEndMargin = 0.001f; // above the run limit the sprint still slows
constexpr float kSuperJumpPush = 10.0f;    // of her travel direction
constexpr float kWalkToSpeed = 2.0f;       // the scripted walk
constexpr float kTravelScale = 4000.0f;    // the debug flight
const Vector3 kEmitterLift(0, 1, 0);

const char* const kGrassSkid = ".\\data\\sounds\\derrapeHierba.wav";
const char* const kStoneSkid = ".\\data\\sounds\\derrapeRoca.wav";
const char* const kBrakeSound = ".\\data\\sounds\\frenoHierba.wav";
const char* const kBrakeTurnCinematic = "breakTurn";

} // namespace

// ---- shared notions --------------------------------------------------------------

float PlayerController::phase(PlayerAnimation a) const
{
    // Gives the position within an animation in percent: 0.3 s into a 0.6 s animation is 50.
    // Without a skeleton, a record or a duration the result is 0, which callers cannot tell from
    // the very start of the animation.
    SkeletalAnimationInfo* record = anim(a);
    if (!skeleton || !record)
        return 0.0f;
    const bool action = !record->isCycle();
    const float d = skeleton->getAnimationDuration(record->id, action ? 1 : 0);
    if (!(d > 0.0f))
        return 0.0f;
    // An action has its own time, asked for by id. For cycles there is one time for the whole
    // skeleton, so the answer is meaningful only while the asked cycle is among those playing.
    const float t = action ? skeleton->getActionTime(record->id) : skeleton->getAnimationTime();
    return t * 100.0f / d;
}

PlayerAnimation PlayerController::footChoice(PlayerAnimation left, PlayerAnimation right, PlayerAnimation cycle) const
{
    // Past the middle of the cycle the left variant is taken, otherwise the right one. Exactly 50,
    // and the 0 that phase returns when nothing can be measured, both give right.
    return phase(cycle) > 50.0f ? left : right;
}

// Signed angle about the vertical from her front to v; y plays no part. Facing +z, a v along +x
// gives +90, which startTurn treats as a left turn. A zero vector would count as yaw 0, so callers
// rule it out first.
float PlayerController::yawDifferenceDegrees(const Vector3& v) const
{
    const Vector3& f = entity->front;
    float d = std::atan2(v.x, v.z) - std::atan2(f.x, f.z);
    // Each atan2 lies within half a turn either way, so one correction is enough. With her front
    // at 170 degrees and v at -170 the raw difference is -340, which becomes 20, the short way
    // round.
    if (d > kPi)
        d -= 2.0f * kPi;
    else if (d < -kPi)
        d += 2.0f * kPi;
    return d * kRadiansToDegrees;
}

// A hard switch: every cycle is dropped before the new one starts. The gradual mixes in run and
// sprint use blendCycle instead.
void PlayerController::cycleChange(PlayerAnimation cycle)
{
    if (!skeleton)
        return;
    skeleton->clearAllCycles();
    skeleton->playCycle(anim(cycle));
}

PlayerAnimation PlayerController::getWalkAnimation() const
{
    return onBridge ? PlayerAnimation::kChicaWalkBridge : PlayerAnimation::kChicaWalk;
}

bool PlayerController::jumpPressed() { return input && input->isKeyPressed(kJumpKey); }

bool PlayerController::jumpConditions() const
{
    // The bridge current blocks a jump only when it is active and she is inside it. run applies
    // the same test before it lets her sprint.
    return jumpAllowed && !(bridgeCurrentActive && inAirCurrent) && active;
}

void PlayerController::playBrakeSound()
{
    SoundManager& sounds = SoundManager::getInstance();
    // States may ask for the sound again while it still plays; the check keeps copies from piling
    // up.
    if (!sounds.isEffectPlaying(kBrakeSound))
        sounds.playStream(kBrakeSound);
}

// ---- "idleChica" -------------------------------------------------------------

void PlayerController::idleChica(float)
{
    if (active && !onBridge && skeleton) {
        const float p = phase(PlayerAnimation::kIdleChica);
        // A set actionName means an idle variation is running. Passes are not counted until it has
        // ended and the name is cleared.
        if (actionName != kNoName) {
            if (!skeleton->isActionPlaying(findAnim(actionName)))
                actionName = kNoName;
        } else if (std::floor(p) == 0.0f && !idleLoopCounted) {
            // Several frames can fall into the first percent of the cycle, so the flag lets a pass
            // count once and is released when the phase reaches 1. With the limit at 3, the fourth
            // counted pass starts a variation and the count begins again.
            stateTimer += 1;
            idleLoopCounted = true;
            if (stateTimer > kPassesPerVariation) {
                stateTimer = 0;
                playIdleVariation();
            }
        }
        if (std::floor(p) > 0.0f)
            idleLoopCounted = false;
    }
    inputDirection = getInputDirection();
    if (inputDirection != Vector3()) {
        const float d = yawDifferenceDegrees(inputDirection);
        // A small deviation needs no turn on the spot: at 40 degrees she goes straight on to the
        // walk below, at 90 she turns first and reaches run through the turn state.
        if (std::fabs(d) > kIdleTurnDegrees) {
            stopIdleVariation();
            startTurn(d, false);
            return;
        }
    }
    acceleration = getInputAcceleration(true, groundAcceleration);
    if (active && isEdgeAhead(true)) {
        stopIdleVariation();
        toFalling(PlayerAnimation::kFalling, PlayerAnimation::kCount);
    } else if (acceleration == Vector3()) {
        if (jumpPressed() && jumpConditions()) {
            stopIdleVariation();
            if (skeleton)
                skeleton->removeAllActions();
            // From a stand the jump gets a zero direction, while run, sprint and break hand over
            // their direction of travel.
            startJump(Vector3(), true, false);
        }
    } else {
        cycleChange(getWalkAnimation());
        stopIdleVariation();
        changeState("run");
    }
}

// ---- turns -----------------------------------------------------------------------

void PlayerController::startTurn(float a, bool brake)
{
    // turn uses actionName to mark that it will end in idle, so it must be empty when the turn
    // begins.
    actionName = kNoName;
    const float size = std::fabs(a);
    bool braking = false;
    // Picks the animation by size. With limits of 60 and 120, 100 degrees gives turn90Left and
    // -100 turn90Right. 150 gives the braking turn from run, but from idle a half turn to the
    // right whatever the sign. run calls this only above turnMaxAngle, so it always gets the
    // braking turn.
    if (float(turnMinAngle) < size && size < float(turnMaxAngle)) {
        turnAnimation = a > 0.0f ? "turn90Left" : "turn90Right";
        turnAngle = a > 0.0f ? 90 : -90;
    } else if (brake) {
        braking = true;
        turnAnimation = "breakTurn";
        CinematicDoor* cinematics = CinematicDoor::get();
        // -100 marks an id that has not been looked up yet. The result is kept, so the search by
        // name happens on the first braking turn only.
        if (brakeTurnCinematic == -100)
            brakeTurnCinematic = cinematics ? cinematics->getCinematicId(kBrakeTurnCinematic) : -1;
        if (cinematics)
            cinematics->playCinematic(brakeTurnCinematic, 0.0f, false, false);
        if (skeleton)
            skeleton->clearAllCycles();
    } else {
        turnAnimation = "turn180Right";
        turnAngle = -180;
    }
    // Ordinary turns have bridge versions under the same name plus a suffix, such as
    // turn90LeftBridge. run does not start braking turns on the bridge.
    if (onBridge && !braking)
        turnAnimation += "Bridge";
    if (skeleton)
        skeleton->executeAction(findAnim(turnAnimation));
    changeState("turn");
}

void PlayerController::turn(float)
{
    if (isEdgeAhead(false)) {
        footstepPhase = 0;
        toFalling(PlayerAnimation::kFalling, PlayerAnimation::kCount);
        return;
    }
    if (!skeleton || turnAnimation == kNoName)
        return;
    SkeletalAnimationInfo* record = findAnim(turnAnimation);
    const bool brake = turnAnimation == "breakTurn";
    if (brake) {
        // inputDirection was set by run to the reverse of her travel, so this push works against
        // the old motion. The braking turn does not rotate her here.
        acceleration = inputDirection * kBrakeTurnPush;
    } else if (record) {
        const float d = skeleton->getAnimationDuration(record->id, 1);
        const float t = skeleton->getActionTime(record->id);
        float g = 0.0f;
        float q = 0.0f;
        if (d == 0.0f) {
            g = float(turnAngle) - turnedAngle;
        } else if (t > 0.0f) {
            q = std::clamp(t / d, 0.0f, 1.0f);
            // Rotates by the difference between where the turn should be and what has been
            // applied, so the sum comes out right at any frame rate. For a 90 degree turn with 36
            // degrees done, half the animation asks for 45 and this frame adds 9.
            g = float(turnAngle) * q - turnedAngle;
            turnedAngle += g;
        }
        // A half turn gets no push during the first half of its animation.
        if (!(std::abs(turnAngle) == 180 && q < 0.5f))
            acceleration = inputDirection * kTurnPush;
        player->rotate(g * kDegreesToRadians, 0.0f, 0.0f);
    }
    // Near the end the following cycle is put underneath, so a pose is ready when the action
    // stops. Once idle is chosen, actionName blocks this block and later input no longer changes
    // the ending. While input is held the choice is made anew each frame.
    if (record && skeleton->getActionProgress(record->id) > kTurnEndProgress && actionName == kNoName) {
        if (getInputDirection() != Vector3()) {
            cycleChange(onBridge ? PlayerAnimation::kChicaWalkBridge
                                 : (brake ? PlayerAnimation::kRun : PlayerAnimation::kChicaWalk));
        } else {
            cycleChange(PlayerAnimation::kIdleChica);
            actionName = "idleChica";
        }
    }
    if (skeleton->hasActions())
        return;
    // Reset for the next turn; a leftover turnedAngle would be subtracted from its first step.
    turnAngle = 0;
    turnAnimation = kNoName;
    turnedAngle = 0.0f;
    if (actionName == "idleChica") {
        actionName = kNoName;
        toIdle(true, false);
        return;
    }
    if (brake) {
        // Gives back the speed that run stored when the braking turn began, now along the reversed
        // direction, so the turn does not cost her the run.
        velocity = inputDirection * brakeTurnSpeed;
        brakeTurnSpeed = 0.0f;
    }
    setBodyGravity(gravity);
    changeState("run");
}

// ---- "run" -----------------------------------------------------------------------

void PlayerController::run(float)
{
    const float p = phase(PlayerAnimation::kRun);
    // Each foot has a window in the cycle, and footstepPhase remembers which one sounded last.
    // Frames at 40 and 43 percent both fall in the first window, but only the first of them plays.
    // The value 0 means neither foot, which is why leaving the state resets it.
    if (footstepPhase != -1 && p > 38.0f && p < 46.0f) {
        footstepPhase = -1;
        playFootstep(isGrassBelow(nullptr));
    }
    if (footstepPhase != 1 && p > 88.0f && p < 96.0f) {
        footstepPhase = 1;
        playFootstep(isGrassBelow(nullptr));
    }
    const float s = vec3Length(velocity);
    if (!onBridge && skeleton) {
        // With a limit of 8 the width is 6.4: at speed 4.7 run and walk weigh 0.5 each, and at 7.9
        // only the run is left. Below 1.5 it is all walk. The two weights add up to 1.
        const float w = std::clamp((s - kWalkBlendStart) / (maxFloorVelocity - kWalkBlendSpan), 0.0f, 1.0f);
        skeleton->blendCycle(anim(PlayerAnimation::kRun), w);
        skeleton->blendCycle(anim(PlayerAnimation::kChicaWalk), 1.0f - w);
    }
    if (isEdgeAhead(false)) {
        footstepPhase = 0;
        direction += gravityFloor;
        toFalling(PlayerAnimation::kFalling, PlayerAnimation::kCount);
        return;
    }
    inputDirection = getInputDirection();
    if (inputDirection != Vector3() && !onBridge) {
        const float d = yawDifferenceDegrees(inputDirection);
        if (std::fabs(d) > float(turnMaxAngle)) {
            // The stored input becomes the exact opposite of her travel, not the direction of the
            // keys, because turn pushes along it and sets the exit velocity from it. d was
            // measured before this and still holds the real angle.
            inputDirection = Vector3(-direction.x, direction.y, -direction.z);
            footstepPhase = 0;
            brakeTurnSpeed = s;
            SoundManager::getInstance().playStream(isGrassBelow(nullptr) ? kGrassSkid : kStoneSkid);
            startTurn(d, true);
            return;
        }
    }
    bool moving = false;
    // The pad sets the velocity itself, so acceleration must be zero or both would act. The keys
    // work through acceleration alone.
    if (input && input->isPadActive()) {
        const Vector3 v = active ? getPadRunVelocity() : Vector3();
        if (v != Vector3()) {
            velocity = v;
            moving = true;
        }
        acceleration = Vector3();
    } else {
        acceleration = getInputAcceleration(true, groundAcceleration);
        moving = acceleration != Vector3();
    }
    if (!moving) {
        footstepPhase = 0;
        if (blocked)
            bounceBack(Vector3());
        // With a limit of 8, letting go at 7.5 or faster starts a skid; slower than that she eases
        // off through the break state. On the bridge she does not skid.
        if (s >= maxFloorVelocity - kSkidMargin && !onBridge) {
            const PlayerAnimation skid =
                footChoice(PlayerAnimation::kRunBreakleft, PlayerAnimation::kRunBreakRight, PlayerAnimation::kRun);
            if (skeleton)
                skeleton->playAction(anim(skid), anim(PlayerAnimation::kIdleChica), nullptr);
            playBrakeSound();
            changeState("breakDrift");
            return;
        }
        if (skeleton) {
            skeleton->blendCycle(anim(PlayerAnimation::kRun), 0.0f);
            skeleton->blendCycle(anim(getWalkAnimation()), 1.0f);
        }
        // There is no return here, so a jump pressed in the very frame she stops moving is still
        // handled below.
        toBreak();
    }
    if (jumpPressed()) {
        if (jumpConditions())
            startJump(direction, true, false);
        // A pressed jump ends the frame even when it is refused, so the sprint test and the
        // inertia below are skipped.
        return;
    }
    if (keyDown(kShiftKey) && keyDown(kKeyW) && !onBridge) {
        if ((bridgeCurrentActive && inAirCurrent) || !active)
            return;
        sprinting = true;
        if (CameraController* camera = CameraManager::getInstance().getActiveController())
            camera->setCorrectionScale(kSprintCorrection);
        footstepPhase = 0;
        // sprint blends only the run and sprint cycles, so any weight left on the walk would stay
        // mixed in.
        if (skeleton)
            skeleton->blendCycle(anim(PlayerAnimation::kChicaWalk), 0.0f);
        changeState("sprint");
        return;
    }
    // Reached only when nothing above left the method, so the inertia factor applies to frames in
    // which she keeps running.
    velocity *= groundInertia;
}

// ---- "sprint" --------------------------------------------------------------------

void PlayerController::sprint(float)
{
    if (!active) {
        toIdle(false, false);
        return;
    }
    if (isEdgeAhead(false)) {
        stopSprintEffects();
        toFalling(PlayerAnimation::kFalling, PlayerAnimation::kCount);
        return;
    }
    const float s = vec3Length(velocity);
    if (superJumpReadyEmitter)
        superJumpReadyEmitter->setPosition(entity->position + kEmitterLift);
    // superJumpReady remembers the last side of the threshold, so the emitter is started or
    // stopped only on crossing it and not in every frame.
    const bool fast = s >= minSuperJumpVelocity;
    if (fast && !superJumpReady) {
        if (superJumpReadyEmitter)
            superJumpReadyEmitter->start();
        superJumpReady = true;
    } else if (!fast && superJumpReady) {
        if (superJumpReadyEmitter)
            superJumpReadyEmitter->stop();
        superJumpReady = false;
    }
    // The sprint reads the held key; the other ground states the pressed one.
    if (keyDown(kJumpKey)) {
        stopSprintEffects();
        // Too slow for a super jump, so the key gives an ordinary one, provided jumps are allowed.
        if (!fast) {
            if (jumpAllowed)
                startJump(direction, true, false);
            return;
        }
        if (superJumpReadyEmitter && superJumpReadyEmitter->isActive())
            superJumpReadyEmitter->stop();
        const Vector3 at = entity->position + player->getCenterOffset() + kEmitterLift;
        for (InterfaceParticleEmitter* emitter : {groundWaveEmitter, speedLinesEmitter}) {
            if (!emitter)
                continue;
            emitter->setPosition(at);
            emitter->setDirection(entity->front);
            emitter->start();
        }
        // The upward part is the separate y value and the forward part ten times her direction.
        // The effects are placed before this call, while she is still at the take-off point.
        startSuperJump(Vector3(0, superJumpForceY, 0), direction * kSuperJumpPush);
        return;
    }
    sprinting = true;
    acceleration = getInputAcceleration(true, sprintAcceleration);
    // Steering changes the heading only: the speed measured above is carried over to the new
    // direction. Gaining speed is left to the acceleration.
    velocity = vec3Normalize(acceleration) * s;
    if (keyDown(kKeyW)) {
        // W is still held but Shift is not, or there is no input to follow: she slows along her
        // direction until she is down to the run limit, then run takes over. Switching earlier
        // would hand run a speed above its limit.
        if (acceleration == Vector3() || !keyDown(kShiftKey)) {
            if (!active)
                return;
            acceleration = direction * sprintDeAcceleration;
            if (s <= maxFloorVelocity + kSprintEndMargin) {
                stopSprintEffects();
                cycleChange(getWalkAnimation());
                changeState("run");
            }
        }
        const float p = phase(PlayerAnimation::kSprint);
        // The sprint cycle has its feet down at other points than the run, so the windows differ.
        // The second one excludes 0, the value phase also gives when it cannot measure.
        if (footstepPhase != -1 && p > 48.0f && p < 58.0f) {
            footstepPhase = -1;
            playFootstep(isGrassBelow(nullptr));
        }
        if (footstepPhase != 1 && p > 0.0f && p < 10.0f) {
            footstepPhase = 1;
            playFootstep(isGrassBelow(nullptr));
        }
        if (skeleton) {
            // The sprint cycle has its full weight at the speed where the super jump becomes
            // ready. With limits of 8 and 12, a speed of 10 mixes the two cycles evenly.
            const float w = std::clamp((s - maxFloorVelocity) / (minSuperJumpVelocity - maxFloorVelocity), 0.0f, 1.0f);
            skeleton->blendCycle(anim(PlayerAnimation::kSprint), w);
            skeleton->blendCycle(anim(PlayerAnimation::kRun), 1.0f - w);
        }
        return;
    }
    if (!active)
        return;
    if (blocked)
        bounceBack(Vector3());
    // Letting go of W ends the sprint in a skid, even with Shift held. The foot is read from the
    // sprint cycle before playAction changes what is playing.
    const PlayerAnimation skid =
        footChoice(PlayerAnimation::kRunBreakleft, PlayerAnimation::kRunBreakRight, PlayerAnimation::kSprint);
    stopSprintEffects();
    if (skeleton)
        skeleton->playAction(anim(skid), anim(PlayerAnimation::kIdleChica), nullptr);
    playBrakeSound();
    changeState("breakDrift");
}

// ---- slowing down --------------------------------------------------------------

void PlayerController::breakState(float)
{
    const float s = vec3Length(velocity);
    if (isEdgeAhead(false)) {
        toFalling(PlayerAnimation::kFalling, PlayerAnimation::kCount);
        return;
    }
    acceleration = getInputAcceleration(true, groundAcceleration);
    // Any movement input ends the braking, and run takes over with whatever speed is left.
    if (acceleration != Vector3()) {
        cycleChange(getWalkAnimation());
        changeState("run");
        return;
    }
    const float p = phase(PlayerAnimation::kRun);
    const bool otherFoot = p > 0.0f && p < 50.0f;
    if (direction == Vector3()) {
        toIdle(true, otherFoot);
        return;
    }
    acceleration = direction * deAcceleration;
    acceleration.y -= kBrakeDown;
    // The second test covers a vertical speed that keeps the total up: at (0.004, -3, 0.005) the
    // length is about 3, but sideways she has stopped, as 0.009 is under the limit.
    if (s < kBrakeStopSpeed || std::fabs(velocity.x) + std::fabs(velocity.z) < kBrakeStopFlat) {
        toIdle(true, otherFoot);
        return;
    }
    if (jumpPressed() && jumpAllowed && active)
        startJump(direction, true, false);
}

void PlayerController::breakDrift(float)
{
    if (isEdgeAhead(false)) {
        toFalling(PlayerAnimation::kFalling, PlayerAnimation::kCount);
        return;
    }
    // The skid lasts as long as its animation. Input and jumps are not read here, so only an edge
    // ends it sooner. Without a skeleton it ends at once.
    if (!skeleton || (!skeleton->isActionPlaying(anim(PlayerAnimation::kRunBreakleft)) &&
                      !skeleton->isActionPlaying(anim(PlayerAnimation::kRunBreakRight)))) {
        toIdle(false, false);
        return;
    }
    acceleration = direction * deAcceleration;
    acceleration.y -= kBrakeDown;
}

// ---- scripted and debug states ---------------------------------------------------

void PlayerController::walkTo(float) { velocity = entity->front * kWalkToSpeed; }

void PlayerController::recover(float)
{
    // Holds her in place sideways while the landing plays; the vertical speed is left alone.
    velocity.x = 0.0f;
    velocity.z = 0.0f;
    if (skeleton && skeleton->isActionPlaying(findAnim(actionName)))
        return;
    // idle and turn use the same name for their own purposes, so it is cleared before the change.
    actionName = kNoName;
    toIdle(false, false);
}

void PlayerController::travel(float)
{
    // Gravity and velocity are cleared on every call, so she hovers when no key is held and old
    // motion does not build up. That is also why the scale is so large: the push starts again from
    // rest each time.
    setBodyGravity(0.0f);
    acceleration = Vector3();
    velocity = Vector3();
    Vector3 forward, left;
    cameraAxes(forward, left);
    // Only the keys' own enabled flag counts here, not the active flag.
    if (keyDown(kKeyW))
        acceleration += forward;
    else if (keyDown(kKeyS))
        acceleration -= forward;
    if (keyDown(kKeyA))
        acceleration += left;
    else if (keyDown(kKeyD))
        acceleration -= left;
    acceleration *= kTravelScale;
}

// Empty on purpose of its place in the state set: it changes neither motion nor state, so whatever
// was set on entry stays until something outside this method alters it.
void PlayerController::limbo(float) { }
