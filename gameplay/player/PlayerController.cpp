/*
 * Binds the girl to her animation records, registers her states and advances her by one step per
 * update. Each update first settles which section she is in, then either plays out a death or runs
 * the living step. In the living step the state handler and the air currents feed acceleration and
 * velocity, which become a displacement handed to her body. setPlayer has to come before init and
 * the first update, because update does nothing without an entity.
 */
#include "gameplay/player/PlayerController.h"

#include "engine/input/InputManager.h"
#include "engine/physics/PhysicsManager.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/ScriptDoor.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/player/PlayerWorld.h"
#include "platform/core/Log.h"
#include "scene/animation/AnimationManager.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/SkeletalAnimation.h"

#include <cmath>

namespace {

// The death's screen effects: the warning restarts, the screen fades to black.
constexpr float kDeathWarningTimes[3] = {2.0f, 0.0f, 0.0f}; // duration, fade-in, fade-out (s)
constexpr float kDeathFadeTimes[3] = {5.0f, 2.0f, 1.0f};    // duration, fade-in, fade-out (s)
constexpr const char* kAfterDeathCode = "afterDeath();";
constexpr const char* kOrbitCameraCode = "activeCamera(\"controler_camera_orbit\")";

} // namespace

// A miss gives kNone, which equals kPlayerStateCount and so must not be used as an index into the
// state tables.
PlayerState findPlayerState(std::string_view name)
{
    for (size_t i = 0; i < kPlayerStateCount; ++i)
        if (kPlayerStateNames[i] == name)
            return static_cast<PlayerState>(i);
    return PlayerState::kNone;
}

PlayerController::PlayerController() = default;

// Only playerCurrent is owned here; the animation records belong to AnimationManager, so their
// pointers are just dropped.
PlayerController::~PlayerController()
{
    playerCurrent.reset();
    animations.fill(nullptr);
}

// A null girl, or one without an animated instance, is accepted: the table stays empty and the
// result is true. On failure the records that were found stay in the table and the others are
// null.
bool PlayerController::setPlayer(WorldObject* girl)
{
    player = girl;
    worldObject = girl;
    entity = girl ? girl->getEntity() : nullptr;
    skeleton = girl ? girl->getAnimationInstance() : nullptr;
    // A manager given earlier through setInput is kept.
    if (!input)
        input = &InputManager::getInstance();
    // Cleared before the early return, so that records of a former girl cannot survive a change of
    // player.
    animations.fill(nullptr);
    if (!skeleton)
        return true;
    // Names are global over every set; a record counts only when it is one
    // of her own set's animations.
    const SkeletalAnimation* set = skeleton->getSkeleton();
    std::string missing;
    for (size_t i = 0; i < kPlayerAnimationCount; ++i) {
        std::string name(kPlayerAnimationNames[i]);
        SkeletalAnimationInfo* record = AnimationManager::getInstance().findAnimation(name);
        // Comparing ids rejects a record of the same name that belongs to another set.
        if (record && set && set->getAnimationId(name) == record->id)
            animations[i] = record;
        else
            missing += (missing.empty() ? "" : ", ") + name;
    }
    if (missing.empty())
        return true;
    setupError_ = "the girl's animation set \"" + (set ? set->getName() : std::string("?")) + "\" lacks: " + missing;
    debugLog("PlayerController: %s\n", setupError_.c_str());
    return false;
}

void PlayerController::init()
{
    using Handler = FiniteStateMachine<PlayerController>::Handler;
    // Paired with kPlayerStateNames by position, so this list, the names and the PlayerState enum
    // must keep the same order. Index 12, for instance, is run in all three.
    static constexpr Handler kHandlers[kPlayerStateCount] = {
        &PlayerController::airshock,
        &PlayerController::breakState,
        &PlayerController::breakDrift,
        &PlayerController::turn,
        &PlayerController::falling,
        &PlayerController::fallingToGliding,
        &PlayerController::floorImpactBackflip,
        &PlayerController::gliding,
        &PlayerController::idleChica,
        &PlayerController::insideCannon,
        &PlayerController::preInsideCannon,
        &PlayerController::jump,
        &PlayerController::run,
        &PlayerController::sprint,
        &PlayerController::cannonShot,
        &PlayerController::limbo,
        &PlayerController::travel,
        &PlayerController::recover,
        &PlayerController::insideTower,
        &PlayerController::walkTo,
    };
    for (size_t i = 0; i < kPlayerStateCount; ++i)
        addState(std::string(kPlayerStateNames[i]), kHandlers[i]);
    loadConfig();
}

// previousState has to be copied before the base call moves currentState on. state_ repeats the
// new name as an enum value, so isState compares integers instead of strings.
void PlayerController::changeState(const std::string& name)
{
    previousState = currentState;
    FiniteStateMachine<PlayerController>::changeState(name);
    state_ = findPlayerState(name);
}

// The check for kCount keeps an unknown name from indexing past the table.
SkeletalAnimationInfo* PlayerController::findAnim(std::string_view name) const
{
    PlayerAnimation a = findPlayerAnimation(name);
    return a == PlayerAnimation::kCount ? nullptr : anim(a);
}

void PlayerController::playAnimation(const std::string& name, bool loop, bool byType)
{
    SkeletalAnimationInfo* record = findAnim(name);
    if (!record || !skeleton)
        return;
    if (!loop) {
        skeleton->executeAction(record);
    } else if (byType) {
        skeleton->playAnimation(record);
    } else {
        // playCycle adds to what is running, so the other cycles are cleared first to leave this
        // one alone.
        skeleton->clearAllCycles();
        skeleton->playCycle(record);
    }
}

// The copy is a fresh controller that takes over no girl, states or tuning; it needs its own
// setPlayer and init.
std::unique_ptr<Controller> PlayerController::clone() const { return std::make_unique<PlayerController>(); }

void PlayerController::setAirCurrentPosition(const Vector3& position, const std::string& type)
{
    if (type == "frontal")
        frontalCurrentSource = position;
    else if (type == "lateral")
        lateralCurrentSource = position;
}

// ---- the step ---------------------------------------------------------------

bool PlayerController::keyDown(uint32_t key) { return input && input->isKeyDown(key); }

void PlayerController::update(float dt)
{
    if (!entity || !player || !player->isEnable())
        return;
    // F4 freezes her completely, but only while the keys count at all.
    if (input && input->isEnabled() && input->isKeyDown(kFreezeKey))
        return;
    // Runs ahead of the death branch because dieOnce reads currentSection to recognise the bridge.
    followSection();
    if (dead)
        dieOnce();
    else
        stepAlive(dt);
}

// Emitters are switched only when the section changes. Outside any section the old one is switched
// off and currentSection becomes null.
void PlayerController::followSection()
{
    if (!world_)
        return;
    Scene* section = world_->getSceneAt(player->getPosition());
    if (section == currentSection)
        return;
    if (currentSection)
        world_->setSceneEmittersActive(currentSection, false);
    if (section)
        world_->setSceneEmittersActive(section, true);
    currentSection = section;
}

void PlayerController::dieOnce()
{
    setActive(false);
    // Cleared at once, so one death queues its effects and script commands a single time.
    dead = false;
    if (CameraController* orbit = CameraManager::getInstance().getController(kOrbitCamera))
        orbit->setActive(false);
    // The screen effects are the renderer's; a world without one skips them.
    if (world_ && world_->hasScreenEffect(kWarningEffect))
        world_->restartScreenEffect(kWarningEffect, kDeathWarningTimes[0], kDeathWarningTimes[1],
                                    kDeathWarningTimes[2]);
    else
        debugLog("PlayerController: no screen effect \"%s\" for the death\n", kWarningEffect);
    stateTimer = 0;
    if (world_ && world_->hasScreenEffect(kColorEffect))
        world_->showScreenColor(kColorEffect, Vector3(0, 0, 0), kDeathFadeTimes[0], kDeathFadeTimes[1],
                                kDeathFadeTimes[2]);
    else
        debugLog("PlayerController: no screen effect \"%s\" for the death\n", kColorEffect);
    ScriptDoor* door = ScriptDoor::get();
    if (door) {
        door->delayCommand(kScriptTrack, kAfterDeathCode, float(kAfterDeathDelayMs), nullptr);
        // The orbit camera, switched off above, comes back 300 ms after afterDeath() is due (3300
        // against 3000 ms).
        door->delayCommand(kScriptTrack, kOrbitCameraCode, float(kOrbitCameraDelayMs), nullptr);
    }
    // A death on the bridge while jumping is disallowed moves the checkpoint immediately, and the
    // section's own reset script follows at the same 3000 ms as afterDeath().
    if (world_ && currentSection && !jumpAllowed && world_->getSceneName(currentSection) == kBridgeSection) {
        world_->setCheckpoint(kBridgeCheckpoint, true);
        if (door)
            door->delayCommand(kScriptTrack, std::string("onReset") + kBridgeSection + "()", float(kAfterDeathDelayMs),
                               nullptr);
    }
}

// A force of 10 along X adds 3 to the acceleration. In idleChica the old velocity is dropped, so
// that this step's velocity comes from the acceleration alone.
void PlayerController::applyCurrentPush(const Vector3& force)
{
    acceleration += force * kCurrentPushFactor;
    if (isState(PlayerState::kIdleChica))
        velocity = Vector3();
}

void PlayerController::stepAlive(float dt)
{
    // Ground contact and pitch are refreshed before runState, so the handlers work with this
    // step's values. A front of (0, -1, 1) gives a pitch of -45 degrees.
    onGround = probeGround();
    const Vector3& front = entity->front;
    pitch = std::atan2(front.y, std::sqrt(front.x * front.x + front.z * front.z)) * kRadiansToDegrees;
    Controller::update(dt);
    runState(dt);

    if (bridgeCurrentActive && inAirCurrent) {
        // Kept because applyCurrentPush may zero the velocity; a blocked current puts it back
        // below.
        Vector3 saved = velocity;
        PhysicsManager& physics = PhysicsManager::getInstance();
        Vector3 hitPoint, hitNormal;
        bool frontalHit =
            physics.rayCast(player->getPosition(), frontalCurrentSource, kGolemGroup, hitPoint, hitNormal) != nullptr;
        if (!frontalHit)
            applyCurrentPush(bridgeCurrentForce);
        bool lateralHit = physics.rayCastFromObject(player, lateralCurrentSource, hitPoint, hitNormal) != nullptr;
        if (lateralCurrentActive && !lateralHit)
            applyCurrentPush(lateralCurrentForce);
        // One blocked ray damps the whole step, including a push from the other side. With the
        // frontal ray blocked and a lateral force of 10, the push of 3 shrinks to 1.05. The
        // lateral ray counts here even while the lateral current is off.
        if (frontalHit || lateralHit) {
            acceleration *= kBlockedCurrentFactor;
            velocity = saved;
        }
    } else {
        // Lift grows with the square of boost: 1 adds 1 and 2 adds 4. direction still holds the
        // unit vector of the last step, so it adds a pull of length 1 along her travel, except in
        // walkTo.
        acceleration.y += boost * boost;
        if (!isState(PlayerState::kWalkTo))
            acceleration += direction;
    }

    // Velocity is updated before the displacement is taken from it. Acceleration is then emptied,
    // so anything added between steps counts once, in the next one. direction is taken before
    // clampVelocity can alter the velocity.
    velocity += acceleration * dt;
    acceleration = Vector3();
    direction = vec3Normalize(velocity);
    clampVelocity();
    // When blocked she stays in place but keeps her velocity.
    displacement = blocked ? Vector3() : velocity * dt;
    if (velocity != Vector3() && isState(PlayerState::kRun))
        faceDirection(entity->front, direction, 1.0f);
    player->addMoveDelta(displacement);
    player->update(dt);

    // Boost fades by a fixed amount per step, whatever dt is. A boost of 0.02 with a delta of 0.05
    // would reach -0.03, and the last check turns that, like any other negative value, into 0.
    if (boost < -kBoostRest)
        boost += accelerationBoostDelta;
    else if (boost > kBoostRest)
        boost -= accelerationBoostDelta;
    else
        boost = 0.0f;
    if (boost < 0.0f)
        boost = 0.0f;
}
