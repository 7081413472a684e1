// The girl's air states: the jump with its held rise, the fall and its
// landings, pulling out of a dive, the glide with its steering, leans,
// pitch correction and landings, the two strikes with the script calls on
// the zone she is in, the backflip and the knock-outs.

#include "engine/input/InputManager.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/SoundManager.h"
#include "gameplay/camera/Camera.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/AirCurrent.h"
#include "gameplay/objects/CinematicDoor.h"
#include "gameplay/objects/Dorvik.h"
#include "gameplay/objects/ScriptDoor.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/player/PlayerWorld.h"
#include "gameplay/triggers/Trigger.h"
#include "particles/InterfaceParticleEmitter.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/input/VirtualKeys.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/SkeletalAnimationInfo.h"

#include <algorithm>
#include <cmath>

namespace {

namespace vk = platform::vk;
const uint32_t kKeyW = vk::letter('W');
const uint32_t kKeyS = vk::letter('S');
const uint32_t kKeyA = vk::letter('A');
const uint32_t kKeyD = vk::letter('D');

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kQuarterTurn = 1.5707964f;  // radians
constexpr uint32_t kHeldRiseSteps = 50;     // the held rise counts up to this (every second step)
constexpr float kLandingReach = 0.63f;      // of canFallHeight, the fall's landing ray
constexpr float kFallGravity = 0.6f;        // of gravityFloor, per falling step
constexpr float kRunLandingDegrees = 60.0f; // input within this of her front lands into a run
constexpr float kWallProbeReach = 1.2f;     // of her front, the glide's obstacle probe
constexpr float kWallProbeDrop = 0.9f;      // and its drop
constexpr float kWallGroundProbe = 3.0f;    // ground within this below turns a wall hit into a landing
constexpr float kStrikeProbeDrop = 0.3f;    // the gliding strike's probe: front, lowered by this
constexpr int kFullVibration = 65535;
constexpr int kStrikeVibration = 500;
constexpr float kAirCurrentBoostLimit = 1.0f; // boost above this widens the pitch limits
constexpr float kWidenUp = 1.5f;              // of glidingMaxAngle in a current
constexpr float kWidenDown = 0.5f;            // of glidingMinAngle in a current
constexpr float kNeutralBandFactor = 0.3f;    // of the acceleration within the neutral band
constexpr float kLeanRest = 0.001f;           // a lean weight below this is over
constexpr float kWindDistance = 20.0f;        // wind emitters in front of the camera
constexpr float kStrikeZoneDegrees = 50.0f;   // the altar and mill strikes want her facing within this
constexpr float kTargetReach = 50.0f;         // along the target's front, the other zones' point
constexpr float kZoneWindowLow = -3.2f;       // radians: the other zones' window of d
constexpr float kZoneWindowHigh = -2.2f;

const char* const kOpenWings = ".\\data\\sounds\\openWings.wav";
const char* const kCloseWings = ".\\data\\sounds\\closeWings.wav";
const char* const kAirShockSound = ".\\data\\sounds\\airShock.wav";
const char* const kGlideAmbience = ".\\data\\sounds\\ambientPlaneo.ogg";
const char* const kWindAmbience = ".\\data\\sounds\\ambientViento.ogg";
const char* const kJumpSounds = ".\\data\\sounds\\salto";
const char* const kJumpSuffix = ".wav";
constexpr int kJumpSoundCount = 4;
const char* const kCurrentOffCode = "handlePlayerEvent(NULL,4,false)";
const char* const kTutorialCode = "handleTutorial(\"glide\")";

// Radians above the horizon, negative below it. The horizontal length is never negative, so the
// result stays within a quarter turn of level; a zero vector gives 0.
float elevation(const Vector3& v) { return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)); }

// Brings the difference of two atan2 yaws back to the short way round. Such a difference lies
// within two full half-turns either way, so one correction is enough: 3.0 - (-3.0) = 6.0 becomes
// about -0.28.
float wrapDifference(float d)
{
    if (d > kPi)
        d -= 2.0f * kPi;
    else if (d < -kPi)
        d += 2.0f * kPi;
    return d;
}

void playEffect(const char* name) { SoundManager::getInstance().playStream(name); }
void playAmbience(const char* name) { SoundManager::getInstance().playSound(name); }

} // namespace

// ---- shared pieces --------------------------------------------------------------

void PlayerController::pitchBy(float radians)
{
    // A positive angle lowers her nose and a negative one raises it, the opposite sign to
    // elevation() and pitch. The callers below depend on this when they subtract one elevation
    // from another.
    if (player)
        player->rotate(0.0f, radians, 0.0f);
}

// Keeps pitch in degrees, positive when her front points above the horizon. The angle limits in
// the glide code are compared with this value, while pitchBy takes radians.
void PlayerController::updatePitch()
{
    const Vector3& f = entity->front;
    pitch = std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z)) * kRadiansToDegrees;
}

void PlayerController::setCameraGliding(bool on)
{
    if (CameraController* camera = CameraManager::getInstance().getActiveController())
        camera->setGliding(on);
}

// Puts the wind ahead of her along the camera's view, blowing back towards the camera. With start
// false the emitters are moved but not started again, which is what gliding needs on each step.
void PlayerController::placeWind(bool start)
{
    Vector3 forward, left;
    cameraAxes(forward, left);
    const Vector3 at = player->getPosition() + forward * kWindDistance;
    for (InterfaceParticleEmitter* emitter : {windLinesEmitter, windCloudsEmitter}) {
        if (!emitter)
            continue;
        emitter->setPosition(at);
        emitter->setDirection(-forward);
        if (start)
            emitter->start();
    }
}

void PlayerController::stopWind()
{
    for (InterfaceParticleEmitter* emitter : {windLinesEmitter, windCloudsEmitter})
        if (emitter)
            emitter->stop();
}

void PlayerController::vibrateOnPad(int left, int right)
{
    if (input && input->isPadActive())
        input->vibrate(left, right);
}

// The trails belong to Dorvik. A player object of another class, or a null one, fails the cast and
// simply gets no trails.
void PlayerController::startGlideTrails()
{
    if (auto* girl = dynamic_cast<Dorvik*>(player))
        girl->startGlideTrails();
}

void PlayerController::stopGlideTrails()
{
    if (auto* girl = dynamic_cast<Dorvik*>(player))
        girl->stopGlideTrails();
}

// ---- take-offs -----------------------------------------------------------------

void PlayerController::startJump(Vector3 d, bool fromGround, bool spring)
{
    resetJumpForces();
    // In the jump this field counts steps from zero. The glide, the falls and the knock-outs store
    // a clock time in milliseconds in the same field, so a state must set it before it reads it.
    stateTimer = 0;
    blocked = false;
    jumpHeld = true;
    footstepPhase = 0;
    const float s = vec3Length(velocity);
    // A running jump turns the given direction into a push as strong as her present speed:
    // direction (0, 0, 1) at speed 8 gives 8 forward. A spring's vector is taken as it is, and a
    // zero vector gives a standing jump.
    const bool running = d != Vector3() && !spring;
    if (running)
        d = d * s;
    if (skeleton) {
        const PlayerAnimation takeOff =
            running ? footChoice(PlayerAnimation::kRunJumpLeft, PlayerAnimation::kRunJumpRight, PlayerAnimation::kRun)
                    : PlayerAnimation::kJumpIdle;
        skeleton->playAction(anim(takeOff), anim(PlayerAnimation::kJumpCicle), nullptr);
    }
    // Set after the scaling above, so that her running speed does not change the height of a jump
    // from the ground. Other take-offs keep the vertical part they were given.
    if (fromGround)
        d.y = minJumpVelocity;
    SoundManager::getInstance().playRandomSong(lastJumpSound, kJumpSoundCount, kJumpSounds, kJumpSuffix);
    const Vector3 base = entity->position + player->getCenterOffset();
    if (jumpRingEmitter) {
        jumpRingEmitter->setPosition(base + Vector3(0, 1, 0));
        jumpRingEmitter->start();
    }
    if (jumpLinesEmitter) {
        jumpLinesEmitter->setPosition(base);
        jumpLinesEmitter->setDirection(entity->up);
        jumpLinesEmitter->start();
    }
    // The push is kept in jumpForce because jump() rebuilds the velocity from it on each step; a
    // push added to the velocity alone would be lost on the next one.
    jumpForce += d;
    velocity += jumpForce;
    acceleration = Vector3();
    // jump() adds gravityFloor itself, so the body's own gravity is switched off to keep her from
    // being pulled down twice.
    setBodyGravity(0.0f);
    changeState("jump");
}

void PlayerController::startSuperJump(const Vector3& force, const Vector3& push)
{
    cannon = nullptr;
    superJumpFlight = true;
    blocked = false;
    // A clock time here, not a step count: gliding measures superJumpTime from it and ends the
    // launch phase when that has passed.
    stateTimer = platform::timeGetTime();
    // The launch has its own velocity, which gliding lowers by gravityFloor on each step while
    // superJumpFlight is set. It stays apart from velocity, which the steering rewrites.
    launchVelocity = force + push;
    velocity += launchVelocity;
    acceleration = Vector3();
    if (skeleton) {
        const PlayerAnimation takeOff =
            footChoice(PlayerAnimation::kSuperJumpLeft, PlayerAnimation::kSuperJumpRight, PlayerAnimation::kSprint);
        skeleton->playAction(anim(takeOff), anim(PlayerAnimation::kGlide), anim(PlayerAnimation::kGlideColeta));
    }
    setBodyGravity(0.0f);
    setCameraGliding(true);
    playEffect(kOpenWings);
    playAmbience(kGlideAmbience);
    startGlideTrails();
    changeState("gliding");
}

void PlayerController::startGlide(const std::string& state)
{
    setBodyGravity(0.0f);
    // Turns her nose onto the line she is moving along. With a level front and a direction 30
    // degrees below the horizon the difference is +30, which lowers the nose by 30 degrees.
    pitchBy(elevation(entity->front) - elevation(direction));
    // The turn has changed her front, so pitch is read again before the glide states compare it
    // with their limits.
    updatePitch();
    setCameraGliding(true);
    playEffect(kOpenWings);
    playAmbience(kGlideAmbience);
    startGlideTrails();
    if (world_ && world_->isTutorialEnabled())
        if (ScriptDoor* door = ScriptDoor::get())
            door->executeScript(kTutorialCode, nullptr);
    changeState(state);
    placeWind(true);
}

// ---- glide steering ------------------------------------------------------------

Vector3 PlayerController::steerGlide(float speed)
{
    // Without control the steering has no share: updateGlideVelocity then mixes in a zero vector
    // and keeps just the part that follows the old direction.
    if (!active)
        return Vector3();
    const float f = glidingAngleVelocity;
    const uint32_t downKey = arrowInvert ? kKeyW : kKeyS;
    const uint32_t upKey = arrowInvert ? kKeyS : kKeyW;
    // An air current or a strong boost scales both pitch limits. If glidingMaxAngle were 40, she
    // could raise her nose until it passed 60. The limit is tested before the turn, so one step
    // may carry her slightly beyond it.
    const bool widened = inAirCurrent || boost > kAirCurrentBoostLimit;
    if (keyDown(downKey)) {
        // Diving needs no speed, but the climb in the other branch also asks for more than
        // minAirUpVelocity, so a slow glide cannot be pulled up.
        if (pitch >= glidingMinAngle * (widened ? kWidenDown : 1.0f))
            pitchBy(f * kDegreesToRadians);
    } else if (keyDown(upKey) && speed > minAirUpVelocity && pitch <= glidingMaxAngle * (widened ? kWidenUp : 1.0f)) {
        pitchBy(-f * kDegreesToRadians);
    }
    float yaw = 0.0f;
    const bool pad = input && input->isPadActive();
    if (keyDown(kKeyA) || keyDown(kKeyD)) {
        const bool left = keyDown(kKeyA);
        // On a pad the key test picks the side of the lean, while the stick's value sets both the
        // turning rate and the lean's weight. The minus sign makes a negative stick value turn her
        // the same way as the left key does.
        if (pad) {
            const float t = input->getPadStick(true) * input->getPadStickScale();
            yaw = -glidingSteeringVelocity * t;
            if (skeleton) {
                SkeletalAnimationInfo* side = anim(left ? PlayerAnimation::kGlideLeft : PlayerAnimation::kGlideRight);
                SkeletalAnimationInfo* other = anim(left ? PlayerAnimation::kGlideRight : PlayerAnimation::kGlideLeft);
                skeleton->addCycleWeight(side, std::fabs(t), false);
                // The stick can cross from one side to the other between two steps, so the
                // opposite lean is faded out at once instead of waiting as leanGlide does.
                if (skeleton->isCycleActive(other))
                    skeleton->blendCycle(other, 0.0f);
            }
            glideLean = left ? -1 : 1;
        } else {
            yaw = left ? glidingSteeringVelocity : -glidingSteeringVelocity;
            leanGlide(left);
        }
    } else {
        decayGlideLean();
    }
    if (yaw != 0.0f) {
        const Quaternion turn = quaternionRotationAxis(Vector3(0, 1, 0), yaw);
        // Normalizing after each turn keeps small rounding errors from building up in the rotation
        // during a long glide.
        player->setRotation(quaternionNormalize(quaternionMultiply(player->getRotation(), turn)));
    }
    return vec3Normalize(entity->front);
}

void PlayerController::leanGlide(bool left)
{
    if (!skeleton)
        return;
    const int side = left ? -1 : 1;
    // With no lean in progress the pressed side takes over at once. With the other side still
    // showing, glideLean keeps its old value and the code below wears that side down first.
    if (glideLean == 0)
        glideLean = side;
    SkeletalAnimationInfo* cycle = anim(left ? PlayerAnimation::kGlideLeft : PlayerAnimation::kGlideRight);
    SkeletalAnimationInfo* other = anim(left ? PlayerAnimation::kGlideRight : PlayerAnimation::kGlideLeft);
    // A lean changes sides only once the old one has faded.
    if (glideLean == side)
        glideLeanWeight = skeleton->addCycleWeight(cycle, sidesDelta, false);
    else
        glideLeanWeight = skeleton->addCycleWeight(other, -sidesDelta, false);
    // Zero weight frees the side. Leaning right and then pressing left takes sidesDelta off the
    // right cycle step by step; when its weight reaches 0 glideLean is cleared, and the next step
    // starts the left one.
    if (glideLeanWeight == 0.0f)
        glideLean = 0;
}

void PlayerController::decayGlideLean()
{
    if (glideLean != 0 && skeleton) {
        SkeletalAnimationInfo* cycle = anim(glideLean < 0 ? PlayerAnimation::kGlideLeft : PlayerAnimation::kGlideRight);
        // The weight is taken from the skeleton's answer, which also covers a lean made on the
        // pad: that path sets glideLean without touching glideLeanWeight.
        glideLeanWeight = skeleton->addCycleWeight(cycle, -sidesDelta, false);
    }
    // A small threshold rather than an exact zero ends the lean, and both fields are cleared
    // together so that the next lean may start on either side.
    if (std::fabs(glideLeanWeight) < kLeanRest && glideLean != 0) {
        glideLean = 0;
        glideLeanWeight = 0.0f;
    }
}

void PlayerController::updateGlideVelocity(float s)
{
    // Mixes the old direction, with share c, and the steered front, with the rest, then scales by
    // the speed. For unit vectors the mix gets shorter as they part: at right angles with c = 0.5
    // its length is about 0.71, so sharp turns cost speed.
    const Vector3 g = steerGlide(s);
    const float c = newGlidingDirectionFactor;
    velocity = (direction * c + g * (1.0f - c)) * s;
}

// ---- "jump" ----------------------------------------------------------------------

void PlayerController::jump(float)
{
    const Vector3 base = entity->position + player->getCenterOffset();
    if (jumpLinesEmitter) {
        jumpLinesEmitter->setPosition(base);
        jumpLinesEmitter->setDirection(entity->up);
    }
    // A new press while airborne asks for the wings and is handled before the held rise. If she
    // cannot glide, the step goes on as an ordinary jump.
    if (jumpPressed()) {
        if (!active)
            return;
        if (canGlide()) {
            resetJumpForces();
            if (skeleton)
                skeleton->playAction(anim(PlayerAnimation::kJumpToGlide), anim(PlayerAnimation::kGlide),
                                     anim(PlayerAnimation::kGlideColeta));
            // A strike still waiting for its animation is dropped, otherwise it would go off by
            // itself in some later jump or fall.
            airshockQueued = false;
            startGlide("gliding");
            return;
        }
    }
    // jumpHeld is set at take-off and cleared at the first release, so pressing again in the same
    // jump does not resume the rise.
    if (jumpHeld && keyDown(kJumpKey)) {
        if (!active)
            return;
        stateTimer += 1;
        // Adds jumpDelta on steps 2, 4, 6 and so on up to 50, at most 25 times, and holds the
        // vertical force to maxJumpForce. A short tap therefore gives a lower jump than a long
        // hold.
        if (stateTimer % 2 == 0 && stateTimer <= kHeldRiseSteps)
            jumpForce.y = std::fmin(jumpForce.y + jumpDelta, maxJumpForce);
    } else if (!keyDown(kJumpKey)) {
        jumpHeld = false;
    }
    Vector3 a = getInputAcceleration(false, groundAcceleration);
    // The test keeps a zero vector away from the normalizing. Steering in the air is horizontal;
    // height is left to jumpForce.
    if (a != Vector3()) {
        a = vec3Normalize(a);
        a.x *= jumpDirectionSteering;
        a.z *= jumpDirectionSteering;
        a.y = 0.0f;
    }
    acceleration = a;
    // Gravity gathers in jumpForce, and the velocity is then replaced by it. The amount is per
    // step and does not depend on the time argument, so jump height follows the number of steps.
    jumpForce += gravityFloor;
    velocity = jumpForce;
    // Only the vertical speed keeps her in the jump: a descending jump that
    // already stands on something (a ledge stepped onto) still ends below.
    if (velocity.y >= 0.0f) {
        checkAirshock();
        return;
    }
    // The strike can be asked for while she rises; once she descends a waiting request is dropped
    // before the fall or the landing begins.
    airshockQueued = false;
    if (isEdgeAhead(true))
        toFalling(PlayerAnimation::kFalling, PlayerAnimation::kJumpToFalling);
    else
        toIdle(false, false);
}

// ---- "falling" -------------------------------------------------------------------

void PlayerController::falling(float)
{
    const uint32_t now = platform::timeGetTime();
    // A bad fall bars gliding and striking until fallingBadTime milliseconds have passed. The
    // subtraction is unsigned, so it stays right when the clock wraps round to zero.
    if (badFall && float(now - stateTimer) > fallingBadTime) {
        badFall = false;
        stateTimer = 0;
        if (airshockFall) {
            cycleChange(PlayerAnimation::kFalling);
            airshockFall = false;
        } else if (skeleton) {
            skeleton->playAction(anim(PlayerAnimation::kFallingBadToFalling), anim(PlayerAnimation::kFalling), nullptr);
        }
    }
    // The ray starts at the bottom of her mesh box, but its end is measured from her position:
    // with canFallHeight 2 it stops 1.26 below that point. Without a box it starts at the position
    // itself.
    Vector3 feet = player->getPosition();
    if (const Box* box = player->getBoundingBox())
        feet.y += box->min.y;
    Vector3 hitPoint, hitNormal;
    InterfacePhysicsOwner* hit = PhysicsManager::getInstance().rayCast(
        feet, player->getPosition() - Vector3(0, canFallHeight * kLandingReach, 0), -1, hitPoint, hitNormal, player);
    if (!hit) {
        if (!badFall && jumpPressed()) {
            if (!active)
                return;
            if (canGlide()) {
                if (skeleton)
                    skeleton->playAction(anim(PlayerAnimation::kJumpToGlide), anim(PlayerAnimation::kGlide),
                                         anim(PlayerAnimation::kGlideColeta));
                // The fall is steep when the vertical speed is more than twice both horizontal
                // parts. Velocity (1, -5, 2) is steep, as 2 and 4 are below 5; (3, -5, 0) is not,
                // as 6 is above it. A steep fall first goes through the state that lifts her nose.
                const bool steep = std::fabs(2.0f * velocity.x) < std::fabs(velocity.y) &&
                                   std::fabs(2.0f * velocity.z) < std::fabs(velocity.y);
                startGlide(steep ? "fallingToGliding" : "gliding");
                return;
            }
        }
        if (!badFall)
            checkAirshock();
        // The velocity builds up here from step to step, unlike in jump(), where it is replaced.
        velocity += gravityFloor * kFallGravity + jumpForce;
        return;
    }
    // A landing.
    PlayerAnimation action;
    PlayerAnimation cycle = PlayerAnimation::kIdleChica;
    enum class Next { kIdle, kRun, kRecover } next = Next::kIdle;
    // The strike's fall is looked for before the bad fall, because releaseAirshock sets badFall
    // too. In the other order a landing after a strike would play the heavy impact.
    if (skeleton && skeleton->isCycleActive(anim(PlayerAnimation::kIdleAirShockFall))) {
        actionName = "airShockCoolDown";
        action = PlayerAnimation::kAirShockCoolDown;
        next = Next::kRecover;
    } else if (badFall) {
        playImpactEffect(isGrassBelow(nullptr));
        actionName = "fallingImpactRecovery";
        action = PlayerAnimation::kFallingImpactRecovery;
        badFall = false;
        airshockFall = false;
        next = Next::kRecover;
    } else {
        // Input close to the way she faces carries her straight into a run; input to the side,
        // behind or absent lands her standing.
        inputDirection = getInputDirection();
        if (inputDirection != Vector3() && std::fabs(yawDifferenceDegrees(inputDirection)) < kRunLandingDegrees) {
            action = PlayerAnimation::kFallingToRun;
            cycle = getWalkAnimation();
            next = Next::kRun;
        } else {
            action = PlayerAnimation::kFallingToIdle;
        }
    }
    if (skeleton)
        skeleton->playAction(anim(action), anim(cycle), nullptr);
    switch (next) {
    case Next::kRun:
        // The run starts along her front and not along the line of the fall, and it needs the
        // body's gravity back.
        direction = entity->front;
        setBodyGravity(gravity);
        changeState("run");
        break;
    case Next::kRecover: changeState("recover"); break;
    case Next::kIdle: toIdle(false, false); break;
    }
}

// ---- "fallingToGliding" ----------------------------------------------------------

void PlayerController::fallingToGliding(float)
{
    if (pitch >= alphaAngle - alphaAngleDelta) {
        changeState("gliding");
        return;
    }
    // The share of the way still to go from the dive to alphaAngle. With alphaAngle -10,
    // glidingMinAngle -70 and pitch -40 it is 0.5, so the nose rises by half of
    // angleCorrectionFactor degrees. The lift eases off as she levels out.
    const float c = (pitch - alphaAngle) / (glidingMinAngle - alphaAngle);
    pitchBy(-c * angleCorrectionFactor * kDegreesToRadians);
    // Her speed is carried over and she can already steer while pulling out.
    updateGlideVelocity(vec3Length(velocity));
}

// ---- "gliding" -------------------------------------------------------------------

void PlayerController::gliding(float)
{
    const uint32_t now = platform::timeGetTime();
    placeWind(false);
    if (inAirCurrent) {
        acceleration += airCurrentForce;
        // Turns her nose a share of the way towards the slope of the current. Level flight in a
        // current blowing straight up, with a share of 0.1, raises the nose by 9 degrees in this
        // step.
        pitchBy((pitch * kDegreesToRadians - elevation(airCurrentForce)) * influenceAirCurrentToDirection);
    }
    if (speedLinesEmitter) {
        speedLinesEmitter->setPosition(entity->position + player->getCenterOffset());
        speedLinesEmitter->setDirection(entity->front);
    }
    if (superJumpFlight) {
        launchVelocity += gravityFloor;
        // The launch gives this step its speed. If she stays in the glide, updateGlideVelocity
        // takes the length of this vector and sets the heading from direction and steering.
        velocity = launchVelocity;
        if (now - stateTimer > uint32_t(superJumpTime)) {
            superJumpFlight = false;
            // Once the launch is over the nose is tilted by the slope of her path: a direction
            // climbing 30 degrees raises it by 30.
            pitchBy(-elevation(direction));
        }
    }
    PhysicsManager& physics = PhysicsManager::getInstance();
    Vector3 hitPoint, hitNormal;
    const Vector3 position = player->getPosition();
    InterfacePhysicsOwner* landingGround = nullptr;
    // The probe reaches ahead and downward, so it meets walls as well as rising ground. A second
    // ray straight down then tells them apart: ground close below makes it a landing, nothing
    // below makes it a crash.
    if (physics.rayCastFromObject(player, position + entity->front * kWallProbeReach - Vector3(0, kWallProbeDrop, 0),
                                  hitPoint, hitNormal) &&
        !onGround) {
        landingGround =
            physics.rayCastFromObject(player, position - Vector3(0, kWallGroundProbe, 0), hitPoint, hitNormal);
        vibrateOnPad(kFullVibration, kFullVibration);
        if (!landingGround) {
            // Flown into a wall with nothing to land on.
            stateTimer = now;
            // Together with the time just stored, this keeps her from opening her wings again
            // until the bad fall has run out.
            badFall = true;
            toFalling(PlayerAnimation::kFallingBad, PlayerAnimation::kAirHit);
            playAmbience(kWindAmbience);
            stopWind();
            return;
        }
        onGround = true;
    }
    // Ground contact is ignored while the launch lasts, so touching something right after take-off
    // does not end the flight. landingGround is null when she was already on the ground before the
    // probe.
    if (onGround && !superJumpFlight) {
        landFromGlide(landingGround);
        return;
    }
    if (keyDown(kStrikeKey)) {
        if (!active)
            return;
        // During the cooldown a held strike key does nothing, and the step goes on to the wings
        // key and the normal glide.
        if (now - lastAirshockTime > uint32_t(airshockCooldown) && skeleton) {
            playEffect(kAirShockSound);
            // The lean is cleared before the strike begins, so that no side cycle stays mixed into
            // the strike or into the glide after it.
            if (glideLean == -1 || glideLean == 1) {
                SkeletalAnimationInfo* cycle =
                    anim(glideLean < 0 ? PlayerAnimation::kGlideLeft : PlayerAnimation::kGlideRight);
                glideLeanWeight = skeleton->addCycleWeight(cycle, 0.0f, true);
            }
            glideLean = 0;
            startGlideAction("airshock");
            applyAirshockHits();
            stopWind();
            return;
        }
    }
    if (keyDown(kCloseWingsKey)) {
        if (!active)
            return;
        playEffect(kCloseWings);
        toFalling(PlayerAnimation::kFalling, PlayerAnimation::kStopGlideFalling);
        playAmbience(kWindAmbience);
        stopWind();
        return;
    }
    acceleration += gravityAir;
    const float s = vec3Length(velocity);
    if (!onGround && skeleton) {
        // Mixes the normal and the fast glide by speed, with weights that add up to 1. With a
        // threshold of 30 and a delta of 10, speed 20 gives 0, 30 gives 0.5 and 40 gives 1 for the
        // fast one.
        const float w = std::clamp((s - float(velXTreshold - velXDelta)) / (2.0f * float(velXDelta)), 0.0f, 1.0f);
        skeleton->blendCycle(anim(PlayerAnimation::kGlideXVelocity), w);
        skeleton->blendCycle(anim(PlayerAnimation::kGlide), 1.0f - w);
    }
    updateGlideVelocity(s);
    // Without a current or a boost, a raised nose sinks back, faster the higher it is. With
    // alphaAngle 0, a delta of 5 and limits of 60 and -60, pitch 25 gives 30 / 120, a quarter of
    // angleCorrectionFactor degrees.
    if (!inAirCurrent && boost == 0.0f && pitch > alphaAngle + alphaAngleDelta)
        pitchBy((pitch - (alphaAngle - alphaAngleDelta)) / (glidingMaxAngle - glidingMinAngle) * angleCorrectionFactor *
                kDegreesToRadians);
    if (pitch > alphaAngle) {
        // The drag grows with the cube of the pitch. With glidingMaxAngle 60 and alphaAngle 10,
        // pitch 25 gives 0.5 and an eighth of airDeAcceleration, while pitch 50 gives the whole of
        // it. It slows her horizontally; the vertical part is left alone.
        const float k = pitch / (glidingMaxAngle - alphaAngle);
        const float drag = airDeAcceleration * k * k * k;
        acceleration.x -= drag * entity->front.x;
        acceleration.z -= drag * entity->front.z;
    }
    // Near alphaAngle the glide is close to balance, so most of the acceleration gathered in this
    // step is taken away, and exactly on the angle the whole of it.
    if (pitch == alphaAngle)
        acceleration = Vector3();
    else if (alphaAngle - alphaAngleDelta < pitch && pitch < alphaAngle + alphaAngleDelta)
        acceleration *= kNeutralBandFactor;
}

void PlayerController::landFromGlide(InterfacePhysicsOwner* ground)
{
    playImpactEffect(ground ? isGrassBelow(dynamic_cast<WorldObject*>(ground)) : isGrassBelow(nullptr));
    stopGlideTrails();
    playAmbience(kWindAmbience);
    setCameraGliding(false);
    // Copied before level() turns her, so the particles still fly back along the path she came in
    // on.
    const Vector3 back = -entity->front;
    const Vector3 at = player->getPosition();
    auto startAt = [&](InterfaceParticleEmitter* emitter) {
        if (!emitter)
            return;
        emitter->setDirection(back);
        emitter->setPosition(at);
        emitter->start();
    };
    auto level = [this] {
        if (auto* girl = dynamic_cast<Player*>(player))
            girl->alignFront(Vector3());
    };
    // The pitch at touchdown picks the landing. With backFlipAngle 50 and landingAngle 20, a pitch
    // of 60 or -60 throws her into a backflip, 10 lands her running and 35 makes her roll. A value
    // exactly on a limit rolls.
    if (pitch > backFlipAngle || pitch < -backFlipAngle) {
        level();
        resetJumpForces();
        jumpForce.y = floorImpactBackflipJumpForce;
        velocity = jumpForce;
        if (skeleton)
            skeleton->playAction(anim(PlayerAnimation::kFloorImpactBackflip), anim(PlayerAnimation::kIdleChica),
                                 nullptr);
        changeState("floorImpactBackflip");
        stopWind();
        startAt(strikeEmitter);
    } else if (-landingAngle < pitch && pitch < landingAngle) {
        startAt(somersaultEmitter);
        if (skeleton)
            skeleton->playAction(anim(PlayerAnimation::kLanding), anim(PlayerAnimation::kRun), nullptr);
        level();
        toBreak();
        stopWind();
    } else {
        actionName = "landingSomersault";
        startAt(somersaultEmitter);
        startAt(somersaultRingEmitter);
        if (skeleton)
            skeleton->playAction(anim(PlayerAnimation::kLandingSomersault), anim(PlayerAnimation::kRun), nullptr);
        level();
        changeState("recover");
        stopWind();
    }
}

// ---- "floorImpactBackflip" -------------------------------------------------------

void PlayerController::floorImpactBackflip(float)
{
    // The arc is worked out here from jumpForce and lasts as long as the animation does, whether
    // or not she touches ground earlier.
    jumpForce.y += floorImpactBackflipGravity;
    velocity = jumpForce;
    if (skeleton && skeleton->isActionPlaying(anim(PlayerAnimation::kFloorImpactBackflip)))
        return;
    velocity = Vector3();
    direction = Vector3();
    acceleration = Vector3();
    // The glide had switched the body's gravity off; standing needs it again.
    setBodyGravity(gravity);
    changeState("idleChica");
}

// ---- the gliding strike ----------------------------------------------------------

void PlayerController::startGlideAction(const std::string& name)
{
    // The strike starts from rest with gravity off, because the animation's root motion carries
    // her from here on. airshock() must switch that motion off again on the way out.
    velocity = Vector3();
    direction = Vector3();
    acceleration = Vector3();
    setBodyGravity(0.0f);
    vibrateOnPad(kStrikeVibration, kStrikeVibration);
    placePlayerCurrent();
    if (airshockCamera)
        airshockCamera->setActive(true);
    // Remembered from before the animation moves her; a knock-out uses it to set her upright
    // facing the way she struck.
    airshockHeading = entity->front;
    if (skeleton) {
        skeleton->executeAction(findAnim(name));
        skeleton->setRootMotion(true);
    }
    changeState("airshock");
}

void PlayerController::placePlayerCurrent()
{
    if (!playerCurrent)
        return;
    playerCurrent->setPosition(player->getPosition());
    playerCurrent->setRotation(player->getRotation());
    // Her rotation is copied first and the quarter turn is added to it, which tips the current
    // over so that its upward axis lies along her front.
    playerCurrent->rotate(0.0f, kQuarterTurn, 0.0f);
    if (auto* current = dynamic_cast<AirCurrent*>(playerCurrent.get()))
        current->switchOn();
}

void PlayerController::switchOffPlayerCurrent()
{
    if (auto* current = dynamic_cast<AirCurrent*>(playerCurrent.get()))
        current->switchOff();
}

void PlayerController::airshock(float)
{
    const uint32_t now = platform::timeGetTime();
    Vector3 hitPoint, hitNormal;
    InterfacePhysicsOwner* ahead = PhysicsManager::getInstance().rayCastFromObject(
        player, player->getPosition() + entity->front - Vector3(0, kStrikeProbeDrop, 0), hitPoint, hitNormal);
    // With a clear way, or with ground under her, the strike runs to the end of its animation.
    // Only an obstacle met in the air breaks it off.
    if (!ahead || onGround) {
        if (skeleton && !skeleton->isActionPlaying(anim(PlayerAnimation::kAirshock))) {
            // Undoes what startGlideAction switched on: the current, the camera and the root
            // motion. The cooldown is counted from the end of the strike, not from the key press.
            switchOffPlayerCurrent();
            if (airshockCamera)
                airshockCamera->setActive(false);
            skeleton->setRootMotion(false);
            lastAirshockTime = now;
            changeState("gliding");
        }
        return;
    }
    // Something in the way knocks her out of the strike.
    playImpactEffect(isGrassBelow(dynamic_cast<WorldObject*>(ahead)));
    // A knock-out is a bad fall, timed from now. The same three things are switched off here as at
    // a normal end, so anything added to the start of the strike needs undoing in both places.
    stateTimer = now;
    badFall = true;
    if (skeleton) {
        skeleton->setRootMotion(false);
        skeleton->stopAnimation(anim(PlayerAnimation::kAirshock));
    }
    switchOffPlayerCurrent();
    if (airshockCamera)
        airshockCamera->setActive(false);
    lastAirshockTime = now;
    if (auto* girl = dynamic_cast<Player*>(player))
        girl->alignFront(Vector3(airshockHeading.x, 0.0f, airshockHeading.z));
    toFalling(PlayerAnimation::kFallingBad, PlayerAnimation::kAirHit);
    playAmbience(kWindAmbience);
}

// ---- the jump strike -------------------------------------------------------------

void PlayerController::checkAirshock()
{
    const uint32_t now = platform::timeGetTime();
    const bool asked = (input && input->isKeyPressed(kStrikeKey)) || airshockQueued;
    if (!asked || !active || now - lastAirshockTime <= uint32_t(airshockCooldown))
        return;
    const float p = skeleton ? skeleton->getActionProgress(InstanceSkeletalAnimation::kAnyAction) : 0.0f;
    // A strike asked for in the first half of another action waits: at progress 0.3 it is queued,
    // and later calls try again until the action is half done or over.
    if (p > 0.0f && p < 0.5f) {
        airshockQueued = true;
        return;
    }
    releaseAirshock();
    if (skeleton)
        skeleton->executeAction(anim(PlayerAnimation::kJumpAirShock));
    // From a jump she has to change to the falling state, or jump() would overwrite the push of
    // the strike on the next step. When she is already falling, swapping the cycle is enough.
    if (!isState(PlayerState::kFalling))
        toFalling(PlayerAnimation::kIdleAirShockFall, PlayerAnimation::kCount);
    else
        cycleChange(PlayerAnimation::kIdleAirShockFall);
    applyAirshockHits();
}

void PlayerController::releaseAirshock()
{
    const uint32_t now = platform::timeGetTime();
    playEffect(kAirShockSound);
    airshockQueued = false;
    lastAirshockTime = now;
    placePlayerCurrent();
    // The jump strike has no state of its own that could switch the current off at its end, so a
    // delayed script command is set to do it.
    if (ScriptDoor* door = ScriptDoor::get())
        door->delayCommand(kScriptTrack, kCurrentOffCode, float(jumpAirshockDuration), player);
    // The strike pushes her backwards, against the way she faces.
    velocity += -entity->front * jumpAirshockForce;
    acceleration = Vector3();
    airshockFall = true;
    // Bars the wings and a second strike for fallingBadTime milliseconds. airshockFall marks the
    // cause, so that falling() ends it with a plain cycle change and not with the recovery action.
    badFall = true;
    stateTimer = now;
    vibrateOnPad(kStrikeVibration, kStrikeVibration);
}

void PlayerController::applyAirshockHits()
{
    if (!airshockZone)
        return;
    Trigger& zone = *airshockZone;
    InterfaceWorldObject* target = zone.getTarget();
    const std::string& father = zone.getFatherName();
    ScriptDoor* door = ScriptDoor::get();
    const Vector3 position = player->getPosition();
    const Vector3& front = entity->front;
    // Compares headings on the ground plane, so height plays no part. A heading of 170 degrees
    // with the point at -175 differs by -345, which wraps to 15 and counts as facing it.
    auto facing = [&](const Vector3& point) {
        const Vector3 to = point - position;
        return std::fabs(wrapDifference(std::atan2(to.x, to.z) - std::atan2(front.x, front.z))) * kRadiansToDegrees <
               kStrikeZoneDegrees;
    };
    // A zone without the objects it names makes no call.
    if (!target) {
        debugLog("PlayerController: strike zone \"%s\" has no target object\n", zone.getName().c_str());
        return;
    }
    // The father's name decides the rule. An altar needs just that name, not the object, and she
    // must face the zone's target. The return keeps a failed test from falling through to the
    // rules below.
    if (father.find("altar") != std::string::npos) {
        if (facing(target->getPosition()) && door)
            door->callFunction("OnAirshockAltar", {father}, &zone);
        return;
    }
    // The script function is named after the zone: a zone called "bell" calls OnAirshock_bell.
    const std::string function = "OnAirshock_" + zone.getName();
    if (father.find("miniMill") != std::string::npos) {
        // Here she has to face the father object and not the target, so the object itself must
        // exist.
        InterfaceWorldObject* mill = zone.getFather();
        if (!mill) {
            debugLog("PlayerController: strike zone \"%s\" has no father object\n", zone.getName().c_str());
            return;
        }
        if (!facing(mill->getPosition()))
            return;
        // The mill's idle cinematic is stopped before the script function is called, and it stops
        // even when there is no script door.
        if (CinematicDoor* cinematics = CinematicDoor::get())
            cinematics->stopCinematic(cinematics->getCinematicId(father + "_idle"));
        if (door)
            door->callFunction(function, {father}, &zone);
        return;
    }
    // The other zones compare her heading with the yaw of a point, as the
    // game always has.
    const Vector3 targetFront = rotateByQuaternion(target->getRotation(), Vector3(0, 0, 1));
    // The yaw is taken from this point's world coordinates, not from the line between her and it.
    // A heading of -1.5 against a yaw of 1.2 gives -2.7, which is inside the window.
    const Vector3 q = target->getPosition() + targetFront * kTargetReach;
    const float d = wrapDifference(std::atan2(front.x, front.z) - std::atan2(q.x, q.z));
    if (d > kZoneWindowLow && d < kZoneWindowHigh && door)
        door->callFunction(function, {father}, &zone);
}

// ---- knock-outs and the glide introduction --------------------------------------

void PlayerController::hitInAir()
{
    if (onGround)
        return;
    const uint32_t now = platform::timeGetTime();
    stateTimer = now;
    // The clock picks the reaction: 9 gives the left dizzy, 7 the hit and 8 the right dizzy. Over
    // six milliseconds in a row each comes up twice, so the three are equally likely.
    const PlayerAnimation action = now % 3 == 0   ? PlayerAnimation::kAirDizzyLeft
                                   : now % 2 == 1 ? PlayerAnimation::kAirHit
                                                  : PlayerAnimation::kAirDizzyRight;
    // With the time stored above, this keeps falling() from opening her wings until the knock-out
    // has worn off.
    badFall = true;
    stopWind();
    if (strikeEmitter) {
        strikeEmitter->setDirection(-entity->front);
        strikeEmitter->setPosition(player->getPosition());
        strikeEmitter->start();
    }
    toFalling(PlayerAnimation::kFallingBad, action);
    playAmbience(kWindAmbience);
}

void PlayerController::playGlideIntro()
{
    // Shows the trails and the animation without changing her state, velocity or gravity.
    startGlideTrails();
    if (skeleton)
        skeleton->executeAction(anim(PlayerAnimation::kChicaPlaneoIntro));
}
