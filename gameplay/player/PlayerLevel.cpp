// How the level reaches the girl: the contacts of her body, the numbered
// events of the scripts, the cannon ride, the rise through the tower, the
// alive and warning zones, the respawn and the new game.

#include "engine/input/InputManager.h"
#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/xml/CollisionGroup.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/AirCurrent.h"
#include "gameplay/objects/BarrelSwitch.h"
#include "gameplay/objects/BreakablePlatform.h"
#include "gameplay/objects/Cannon.h"
#include "gameplay/objects/MovingIsland.h"
#include "gameplay/objects/MovingPlataform.h"
#include "gameplay/objects/Spring.h"
#include "gameplay/objects/TowerObstacle.h"
#include "gameplay/objects/Wisp.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/player/PlayerWorld.h"
#include "gameplay/triggers/Trigger.h"
#include "particles/InterfaceParticleEmitter.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kGlideAmbience = ".\\data\\sounds\\ambientPlaneo.ogg";
constexpr const char* kWindAmbience = ".\\data\\sounds\\ambientViento.ogg";
constexpr const char* kTowerAmbience = ".\\data\\sounds\\ambientTorre.ogg";
constexpr const char* kTowerRise = ".\\data\\sounds\\Ascension.ogg";
constexpr const char* kTowerBaseMusic = ".\\data\\sounds\\nivelBaseTorre.ogg";
constexpr const char* kSpringSound = ".\\data\\sounds\\resorte.wav";
constexpr const char* kWarningPicture = ".\\data\\materials\\additional textures\\warning.dds";
constexpr float kCurrentAmbienceLow = 0.1f;
constexpr float kCurrentAmbienceFull = 1.0f;
// With a one millisecond fade the ambience changes volume practically at once when she crosses the
// edge of a current.
constexpr uint32_t kCurrentFadeMs = 1;
constexpr uint32_t kTowerMusicFadeMs = 1000;
// The force sum of the currents she touches counts as none below this: the
// rounding left by currents of different forces must not hold her in one.
constexpr float kNoCurrent = 1.0e-4f;
constexpr float kObstacleKnock = 5000.0f;
constexpr float kTowerLie = -1.5707964f;    // her model lies along her flight
constexpr float kTowerSideProbe = 1.5f;     // the shaft's walls beside her
constexpr float kTowerUpDownProbe = 2.5f;   // above and below
constexpr float kTowerSidePush = 0.01f;     // away from a wall beside her
constexpr float kTowerUpDownPush = 0.1f;    // away from a wall above or below
constexpr float kTowerLean = 0.7f;          // of her right axis, steering
// A key held from weight 0 reaches the full blend of 1 after twenty calls of insideTower, and the
// release takes as long.
constexpr float kTowerWeightStep = 0.05f;   // of the rise and sink blends, a step
constexpr float kTowerSteepDegrees = 87.0f; // steeper than this she no longer pitches to the current
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kPadSlowRun = 2.0f;       // the bridge's run limit on the pad
constexpr float kKeyboardSlowRun = 3.0f;  // and on the keyboard
constexpr float kNormalRun = 6.0f;        // the run limit off the bridge
constexpr uint32_t kTowerUpKey = 0x57;    // W
constexpr uint32_t kTowerDownKey = 0x53;  // S
constexpr uint32_t kTowerLeftKey = 0x41;  // A
constexpr uint32_t kTowerRightKey = 0x44; // D

// The angle of v above the horizontal plane in radians, from -pi/2 to pi/2. For (3, 4, 0) it is
// atan2(4, 3), about 0.927. A zero vector gives 0, so without a current insideTower compares her
// pitch with the horizontal.
float elevation(const Vector3& v) { return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)); }

} // namespace

// ---- contacts ------------------------------------------------------------------

void PlayerController::onCollisionEnter(const ContactPoint& /*point*/, InterfacePhysicsOwner* other)
{
    // An owner that is no world object or has no body ends the call before the switch, and
    // lastCollisionEnter then keeps its old value.
    WorldObject* object = dynamic_cast<WorldObject*>(other);
    PhysicObject* body = other ? other->getPhysicObject() : nullptr;
    if (!object || !body)
        return;
    // Exact groups: a body of two groups is none of them.
    switch (body->getGroup()) {
    case CollisionGroups::kWisp:
        // A wisp that touches her again is passed over until another object has been recorded as
        // the last contact.
        if (object != lastCollisionEnter) {
            if (Wisp* wisp = dynamic_cast<Wisp*>(object))
                attractWisp(wisp);
        }
        break;
    case CollisionGroups::kTowerObstacle: hitTowerObstacle(object); break;
    case CollisionGroups::kCannon:
        // The ride is looked up through the handle, so a cannon that vanished mid-ride does not
        // keep her out of the next one.
        if (!getRideCannon()) {
            if (Cannon* c = dynamic_cast<Cannon*>(object))
                enterCannon(c);
        }
        break;
    case CollisionGroups::kAirCurrent:
        if (AirCurrent* current = dynamic_cast<AirCurrent*>(object))
            enterAirCurrent(current);
        break;
    case CollisionGroups::kMovingPlatform:
        if (MovingPlataform* platform = dynamic_cast<MovingPlataform*>(object))
            rideMovingPlatform(platform);
        break;
    case CollisionGroups::kMovingIsland:
        if (MovingIsland* island = dynamic_cast<MovingIsland*>(object); island && player)
            island->addCarried(player);
        break;
    case CollisionGroups::kProjectile: hitInAir(); break;
    case CollisionGroups::kBreakablePlatform:
        if (BreakablePlatform* platform = dynamic_cast<BreakablePlatform*>(object))
            platform->onPlayerStep();
        break;
    default: break;
    }
    // Contacts with groups the switch ignores are recorded too, and the wisp test above then sees
    // a different last object.
    lastCollisionEnter = object;
}

// Takes back what the enter side set up for currents, platforms and islands. The remaining groups
// get no work when the contact ends.
void PlayerController::onCollisionExit(const ContactPoint& /*point*/, InterfacePhysicsOwner* other)
{
    WorldObject* object = dynamic_cast<WorldObject*>(other);
    PhysicObject* body = other ? other->getPhysicObject() : nullptr;
    if (!object || object->isDestroyed())
        return;
    // Unlike on entry, a missing body does not end the call: it is read as group 0, and the object
    // is still recorded as the last exit.
    switch (body ? body->getGroup() : 0) {
    case CollisionGroups::kAirCurrent:
        if (AirCurrent* current = dynamic_cast<AirCurrent*>(object))
            leaveAirCurrent(current);
        break;
    case CollisionGroups::kMovingPlatform:
        if (MovingPlataform* platform = dynamic_cast<MovingPlataform*>(object))
            platform->removeCarried(player);
        break;
    case CollisionGroups::kMovingIsland:
        if (MovingIsland* island = dynamic_cast<MovingIsland*>(object))
            island->removeCarried(player);
        break;
    default: break;
    }
    lastCollisionExit = object;
}

void PlayerController::attractWisp(Wisp* wisp)
{
    wisp->setTarget(this);
    if (!wisp->isEnable())
        wisp->setEnable(true);
}

void PlayerController::rideMovingPlatform(MovingPlataform* platform)
{
    // She is added only while the platform carries nothing, so a repeated contact cannot put her
    // on its list twice.
    if (platform->getCarried().empty() && player)
        platform->addCarried(player);
}

void PlayerController::enterAirCurrent(AirCurrent* current)
{
    // Overlapping currents add up: (0, 5, 0) and (3, 0, 0) push her together with (3, 5, 0).
    // insideTower reads this sum both as a push and for her pitch.
    airCurrentForce += current->getForce();
    inAirCurrent = true;
    if (isState(PlayerState::kGliding))
        SoundManager::getInstance().fadeSound(kGlideAmbience, kCurrentAmbienceLow, kCurrentFadeMs);
    // The two named bridge currents are also stored apart from the sum, because the sum alone
    // cannot tell which current gave which share.
    if (current->getName() == kBridgeCurrent)
        bridgeCurrentForce = current->getForce();
    else if (current->getName() == kLateralBridgeCurrent)
        lateralCurrentForce = current->getForce();
}

void PlayerController::leaveAirCurrent(AirCurrent* current)
{
    // The current must report the same force here as it did on entry. A difference would stay in
    // the sum and could leave inAirCurrent set with no current around her.
    airCurrentForce -= current->getForce();
    // Leaving (0, 5, 0) while (3, 0, 0) still holds her gives length 3, so she stays in a current.
    // A leftover of 0.00003 after the last one is below the limit and is wiped to exactly zero, so
    // it cannot build up over many visits.
    if (vec3Length(airCurrentForce) < kNoCurrent) {
        airCurrentForce = Vector3();
        inAirCurrent = false;
    }
    if (isState(PlayerState::kGliding))
        SoundManager::getInstance().fadeSound(kGlideAmbience, kCurrentAmbienceFull, kCurrentFadeMs);
    if (current->getName() == kBridgeCurrent)
        bridgeCurrentForce = Vector3();
    else if (current->getName() == kLateralBridgeCurrent)
        lateralCurrentForce = Vector3();
}

void PlayerController::hitTowerObstacle(WorldObject* obstacle)
{
    obstacle->setEnable(true);
    // The shake and the obstacle's own reaction come before the entity check, so they happen even
    // when she has no entity to knock back.
    if (CameraController* tower = CameraManager::getInstance().getController(kTowerCamera))
        tower->setShake(true);
    if (!entity)
        return;
    // The knock replaces the acceleration gathered so far instead of adding to it, so earlier
    // steering cannot weaken it.
    acceleration = -entity->front * kObstacleKnock;
    if (skeleton)
        skeleton->executeAction(anim(PlayerAnimation::kChicaTowerImpact));
    if (strikeEmitter && player) {
        strikeEmitter->setDirection(-entity->front);
        strikeEmitter->setPosition(player->getPosition());
        strikeEmitter->start();
    }
}

// ---- the cannon ride -------------------------------------------------------------

Cannon* PlayerController::getRideCannon() const
{
    // The raw pointer serves as the mark that a ride is on. The object itself comes from the
    // handle, so a stale pointer is not followed.
    if (!cannon)
        return nullptr;
    // A cannon gone mid-ride leaves a handle that resolves to nothing.
    return dynamic_cast<Cannon*>(InterfaceWorldObject::resolve(cannonHandle_));
}

// Starts the ride, which then runs through the states preInsideCannon, insideCannon and cannonShot
// and ends in the glide. Gravity goes off and she is hidden, since the next states hold her at the
// cannon's position.
void PlayerController::enterCannon(Cannon* c)
{
    setBodyGravity(0.0f);
    cannon = c;
    // Pointer and handle must both be set before the state changes: preInsideCannon asks
    // getRideCannon first and would end the ride if either were empty.
    cannonHandle_ = c->scriptHandle();
    c->setEnable(true);
    if (player)
        player->setVisible(false);
    c->activate();
    velocity = Vector3();
    acceleration = Vector3();
    if (skeleton)
        cycleChange(PlayerAnimation::kIdleChica);
    changeState("preInsideCannon");
}

// Shared clean-up for a ride that ends without a shot. It forgets the cannon but does not reset
// it, so a caller that wants it emptied must do that first, while the handle still resolves.
void PlayerController::endCannonRide()
{
    cannon = nullptr;
    cannonHandle_ = ScriptHandle();
    if (player)
        player->setVisible(true);
    CameraManager::getInstance().setCameraCollision(true);
}

void PlayerController::preInsideCannon(float)
{
    Cannon* c = getRideCannon();
    if (!c) {
        // The cannon went while it rose: she stands where it was.
        endCannonRide();
        toIdle(false, false);
        return;
    }
    // Speed is wiped and her position pinned on each call, so she rises with the cannon and
    // gathers no motion of her own.
    velocity = Vector3();
    acceleration = Vector3();
    if (player)
        player->setPosition(c->getPosition());
    if (c->isRising())
        return;
    c->setReady(true);
    // insideCannon ends the ride when the occupant is not her, so she has to be entered before
    // that state begins.
    c->enter(player);
    changeState("insideCannon");
    CameraManager::getInstance().setCameraCollision(false);
}

void PlayerController::insideCannon(float)
{
    Cannon* c = getRideCannon();
    // A cannon that still exists but holds someone else, or nobody, counts as lost too.
    if (!c || c->getOccupant() != player) {
        // Gone or reset under her: the ride ends where she is.
        endCannonRide();
        toIdle(false, false);
        return;
    }
    velocity = Vector3();
    acceleration = Vector3();
    if (player)
        player->setPosition(c->getPosition());
    // strcmp gives 0 on a match, so an "AUTO" cannon skips the key test and fires as soon as it
    // can. The other types wait for the strike key while she is active. The type string must not
    // be null.
    if (std::strcmp(c->getCannonType(), "AUTO") != 0) {
        if (!(input && input->isKeyPressed(kStrikeKey) && isActive()))
            return;
    }
    // A key press that arrives before the cannon can shoot is not remembered; she has to press
    // again.
    if (!c->canShoot())
        return;
    const Vector3 v = c->shoot();
    // The shot stamps the airshock time as well, just as respawn does when it cuts an airshock
    // short.
    lastAirshockTime = platform::timeGetTime();
    cannon = nullptr;
    launch(v);
}

void PlayerController::launch(const Vector3& v)
{
    cannon = nullptr;
    cannonHandle_ = ScriptHandle();
    // This has to precede the assignment of launchVelocity below, because resetJumpForces
    // overwrites that field with the upward super jump force.
    resetJumpForces();
    stateTimer = platform::timeGetTime();
    launchVelocity = v;
    velocity += v;
    acceleration = Vector3();
    if (skeleton)
        cycleChange(PlayerAnimation::kCannonShot);
    // Body gravity stays off during the flight, since cannonShot adds gravityFloor to the launch
    // velocity itself; with both on, she would be pulled down twice.
    setBodyGravity(0.0f);
    if (speedLinesEmitter && entity && player) {
        speedLinesEmitter->setPosition(entity->position + player->getCenterOffset() + Vector3(0, 1, 0));
        speedLinesEmitter->setDirection(entity->front);
        speedLinesEmitter->start();
    }
    changeState("cannonShot");
}

void PlayerController::cannonShot(float)
{
    // Until the cooldown has passed the shot cannot turn into a glide. The clamp to 0 keeps a
    // negative setting from becoming a huge unsigned time that would never run out.
    if (platform::timeGetTime() - stateTimer > static_cast<uint32_t>(std::max(cannonControlCooldown, 0))) {
        if (skeleton)
            skeleton->playAction(anim(PlayerAnimation::kCannonShotToGlide), anim(PlayerAnimation::kGlide),
                                 anim(PlayerAnimation::kGlideColeta));
        CameraManager::getInstance().setCameraCollision(true);
        startGlide("gliding");
    }
    if (speedLinesEmitter && entity && player) {
        speedLinesEmitter->setPosition(entity->position + player->getCenterOffset());
        speedLinesEmitter->setDirection(entity->front);
    }
    // The arc is kept in launchVelocity and copied over velocity, so changes made to velocity
    // elsewhere do not last. With a launch of (0, 30, 0) and a gravityFloor of (0, -0.5, 0), ten
    // calls leave an upward speed of 25.
    launchVelocity += gravityFloor;
    velocity = launchVelocity;
    if (onGround) {
        // Down before the glide opened.
        if (skeleton) {
            const PlayerAnimation landing =
                badFall ? PlayerAnimation::kFallingImpactRecovery : PlayerAnimation::kFallingToIdle;
            skeleton->playAction(anim(landing), anim(PlayerAnimation::kIdleChica), nullptr);
        }
        badFall = false;
        toBreak();
    }
}

// ---- the tower ---------------------------------------------------------------------

const Matrix* PlayerController::currentCheckpoint() const { return world_ ? world_->getCheckpoint() : nullptr; }

// Moves her to the tower checkpoint and sets up the flight. The checkpoint must be set before
// respawn, which places her at the current one.
void PlayerController::enterTower()
{
    CameraManager::getInstance().setCameraCollision(false);
    if (world_)
        world_->setCheckpoint(kTowerCheckpoint, true);
    // respawn goes through toIdle, which restores gravity, the idle cycle and the idle state, and
    // it also stops the wind. The flight's cycle, zero gravity, wind and state therefore have to
    // be set after it.
    respawn(currentCheckpoint(), false);
    if (player) {
        player->setRotationOffset(quaternionRotationYawPitchRoll(0.0f, kTowerLie, 0.0f));
        player->rotate(0.0f, 0.0f, 0.0f);
    }
    cycleChange(PlayerAnimation::kGlideXVelocity);
    setBodyGravity(0.0f);
    placeWind(true);
    SoundManager& sounds = SoundManager::getInstance();
    sounds.playSound(kTowerAmbience);
    sounds.fadeSound(kTowerBaseMusic, 0.0f, kTowerMusicFadeMs);
    sounds.playSound(kTowerRise);
    changeState("insideTower");
}

// Stands her model upright again and respawns her at the exit checkpoint; toIdle inside respawn
// brings back gravity and the idle state.
void PlayerController::exitTower()
{
    if (player) {
        player->setRotationOffset(Quaternion());
        player->rotate(0.0f, 0.0f, 0.0f);
    }
    stopWind();
    if (world_)
        world_->setCheckpoint(kTowerExitCheckpoint, true);
    respawn(currentCheckpoint(), false);
    CameraManager::getInstance().setControllerActive(kTowerCamera, false);
    CameraManager::getInstance().setCameraCollision(true);
}

// Steers the flight up the shaft. Wall pushes, keys and her front are summed in s, which is scaled
// by her speed and added to the acceleration together with the current.
void PlayerController::insideTower(float)
{
    if (!entity || !player)
        return;
    const Vector3 p = entity->position;
    const Vector3 f = entity->front;
    const Vector3 r = entity->right;
    const Vector3 u = entity->up;
    PhysicsManager& physics = PhysicsManager::getInstance();
    Vector3 hitPoint, hitNormal;
    // The rays run along her own axes, not the world's, so the four sides turn with her. The hit
    // point and normal are not used, just whether something was hit.
    auto hit = [&](const Vector3& to) { return physics.rayCastFromObject(player, to, hitPoint, hitNormal) != nullptr; };
    const bool rightBlocked = hit(p + r * kTowerSideProbe);
    const bool leftBlocked = hit(p - r * kTowerSideProbe);
    const bool belowBlocked = hit(p - u * kTowerUpDownProbe);
    const bool aboveBlocked = hit(p + u * kTowerUpDownProbe);
    placeWind(false);

    // Pushed gently off the walls of the shaft.
    Vector3 s;
    if (rightBlocked)
        s -= r * kTowerSidePush;
    if (leftBlocked)
        s += r * kTowerSidePush;
    if (belowBlocked)
        s += u * kTowerUpDownPush;
    if (aboveBlocked)
        s -= u * kTowerUpDownPush;

    // pitch is converted from degrees to radians before the current's elevation is taken off. With
    // pitch 30 and a current straight up, pitchBy gets 0.524 - 1.571, about -1.047.
    if (elevation(f) < kTowerSteepDegrees * kRadiansPerDegree)
        pitchBy(pitch * kRadiansPerDegree - elevation(airCurrentForce));
    // Steering grows with her speed: at speed 10 and an insideTowerSpeed of 2, k is 20, so a side
    // wall pushes with 0.2 and a rise key with 20. At rest k is 0 and the current alone
    // accelerates her.
    const float k = insideTowerSpeed * vec3Length(velocity);

    // W rises and S sinks whatever arrowInvert says.
    if (keyDown(kTowerUpKey) && !aboveBlocked) {
        // With both keys down W wins, unless the way up is blocked; then S gets its turn.
        s += u;
        towerUpWeight = std::clamp(towerUpWeight + kTowerWeightStep, 0.0f, 1.0f);
    } else if (keyDown(kTowerDownKey) && !belowBlocked) {
        s -= u;
        towerDownWeight = std::clamp(towerDownWeight + kTowerWeightStep, 0.0f, 1.0f);
    } else {
        // Both blends fade when neither key takes effect, which includes a key held against a wall
        // on its side.
        towerUpWeight = std::max(towerUpWeight - kTowerWeightStep, 0.0f);
        towerDownWeight = std::max(towerDownWeight - kTowerWeightStep, 0.0f);
    }
    if (skeleton) {
        skeleton->blendCycle(anim(PlayerAnimation::kGlideTowerDown), towerDownWeight);
        skeleton->blendCycle(anim(PlayerAnimation::kGlideTowerUp), towerUpWeight);
        skeleton->blendCycle(anim(PlayerAnimation::kGlideXVelocityColeta), 1.0f);
    }
    // The left key moves her along plus right, so it is the probe on that same side that must be
    // clear; the right key mirrors this.
    if (keyDown(kTowerLeftKey) && !rightBlocked) {
        s += r * kTowerLean;
        leanGlide(true);
    } else if (keyDown(kTowerRightKey) && !leftBlocked) {
        s -= r * kTowerLean;
        leanGlide(false);
    } else {
        decayGlideLean();
    }
    s += f;
    // The current is added without the factor k, so it lifts her at full strength however slow she
    // is.
    acceleration += airCurrentForce;
    acceleration += s * k;
}

// Ends the climb: input is switched off and she is hidden, then respawned at the top checkpoint
// through event 3. restart later undoes the inactive and hidden state.
void PlayerController::moveToTowerTop()
{
    setBodyGravity(0.0f);
    setActive(false);
    handleEvent(nullptr, 6, false);
    if (world_)
        world_->setCheckpoint(kTowerTopCheckpoint, true);
    handleEvent(nullptr, 3, false);
    // Set a second time because the respawn in event 3 passes through toIdle, which turns gravity
    // back on.
    setBodyGravity(0.0f);
}

// ---- events -------------------------------------------------------------------------

void PlayerController::updateWarningZone(int count, bool /*show*/)
{
    // count is the number of warning zones she is in. With two overlapping zones it goes 1, 2, 1,
    // 0, and the warning appears at the final 0. A negative count changes nothing.
    if (count != 0) {
        if (count > 0 && warningShown) {
            warningShown = false;
            if (world_)
                world_->hideScreenEffect(kWarningEffect);
        }
        return;
    }
    // She has left every warning zone.
    warningShown = true;
    // The warning is tied to the last alive zone she entered, so nothing is shown before she has
    // been in one.
    if (lastAliveZone && world_ && world_->hasScreenEffect(kWarningEffect))
        world_->showZoneWarning(kWarningEffect, kWarningPicture, lastAliveZone, player);
}

// Entry point for numbered events. Kinds 0, 1, 2 and 10 need an object of the right class; the
// others ignore it and may get null. flag mostly means on or entered, and kinds 3, 12, 17 and 18
// do not look at it.
void PlayerController::handleEvent(InterfaceWorldObject* object, int kind, bool flag)
{
    switch (kind) {
    case 0: {
        BarrelSwitch* barrel = dynamic_cast<BarrelSwitch*>(object);
        if (!barrel) {
            debugLog("ERROR PlayerController::handleEvent -> kind 0 needs a barrel switch\n");
            return;
        }
        if (flag)
            barrel->onPlayerContact(this);
        else
            barrel->enabled = false;
        // While set, blocked also makes probeGround accept ground up to kLandingHeight below her.
        // A wrong object returns earlier and leaves it unchanged.
        blocked = flag;
        break;
    }
    case 1: {
        if (!flag)
            return;
        Spring* spring = dynamic_cast<Spring*>(object);
        if (!spring) {
            debugLog("ERROR PlayerController::handleEvent -> kind 1 needs a spring\n");
            return;
        }
        stopSprintEffects();
        const float speed = vec3Length(velocity);
        // Her whole speed is turned along her direction and the height comes from the spring. A
        // velocity of (3, -4, 0) has speed 5, so with direction (1, 0, 0) and a spring force of 12
        // upward she leaves with (5, 12, 0).
        const Vector3 v(direction.x * speed, spring->getForce().y, direction.z * speed);
        SoundManager::getInstance().playStream(kSpringSound, Vector3(), Vector3());
        startJump(v, false, true);
        break;
    }
    case 2:
        if (!flag) {
            airshockZone = nullptr;
            break;
        }
        // A failed cast stores null, the same as having left the zone.
        airshockZone = dynamic_cast<Trigger*>(object);
        if (!airshockZone)
            debugLog("ERROR PlayerController::handleEvent -> kind 2 needs a trigger zone\n");
        break;
    case 3: respawn(currentCheckpoint(), true); break;
    case 4:
        if (AirCurrent* current = dynamic_cast<AirCurrent*>(playerCurrent.get())) {
            if (flag)
                current->switchOn();
            else
                current->switchOff();
        }
        break;
    case 5:
        if (flag && skeleton)
            skeleton->removeAllActions();
        break;
    case 6:
        if (player)
            player->setVisible(flag);
        if (!flag)
            stopGlideTrails();
        break;
    case 7:
        if (flag)
            enterTower();
        else
            exitTower();
        break;
    case 8: bridgeCurrentActive = flag; break;
    case 9:
        warningZoneCount += flag ? 1 : -1;
        updateWarningZone(warningZoneCount, true);
        break;
    case 10:
        // Alive zones may overlap: entering two and leaving one keeps the count at 1 and her
        // alive, and leaving the second makes it 0 and sets dead.
        aliveZoneCount += flag ? 1 : -1;
        if (flag) {
            // Set on entry and kept on leaving, because the zone warning needs to know where she
            // last was alive.
            lastAliveZone = dynamic_cast<Trigger*>(object);
            if (!lastAliveZone)
                debugLog("ERROR PlayerController::handleEvent -> kind 10 needs a trigger zone\n");
        }
        dead = aliveZoneCount < 1;
        break;
    case 11: lateralCurrentActive = flag; break;
    case 12: playGlideIntro(); break;
    case 13: jumpAllowed = flag; break;
    case 14:
        // This event changes the run limit when the pad is active and kind 16 does so when it is
        // not, so sending both covers either device.
        if (input && input->isPadActive())
            maxFloorVelocity = flag ? kPadSlowRun : kNormalRun;
        onBridge = flag;
        // Comes after onBridge is set, since toIdle picks the bridge or the normal idle cycle by
        // it.
        toIdle(false, false);
        break;
    case 15:
        if (!flag)
            return;
        if (world_)
            world_->setCheckpoint(kTowerBridgeCheckpoint, true);
        // The walk's cycle and state follow the respawn, which would otherwise replace them with
        // idle.
        respawn(currentCheckpoint(), false);
        cycleChange(PlayerAnimation::kChicaWalkBridge);
        changeState("walkTo");
        break;
    case 16:
        if (!(input && input->isPadActive()))
            maxFloorVelocity = flag ? kKeyboardSlowRun : kNormalRun;
        break;
    case 17: moveToTowerTop(); break;
    case 18:
        if (somersaultEmitter && entity && player) {
            somersaultEmitter->setDirection(-entity->front);
            somersaultEmitter->setPosition(player->getPosition() + player->getCenterOffset());
            somersaultEmitter->start();
        }
        break;
    default: break;
    }
}

// ---- respawn and restart ---------------------------------------------------------------

void PlayerController::respawn(const Matrix& spawn, bool wind) { respawn(&spawn, wind); }

// Stops whatever she was doing, then moves her to spawn. With a null spawn everything is still
// reset, but she stays where she is.
void PlayerController::respawn(const Matrix* spawn, bool wind)
{
    // Must be asked before toIdle below changes the state, or the airshock's current and camera
    // would stay on.
    if (isState(PlayerState::kAirshock)) {
        if (skeleton) {
            skeleton->removeAllActions();
            skeleton->setRootMotion(false);
        }
        switchOffPlayerCurrent();
        lastAirshockTime = platform::timeGetTime();
        if (airshockCamera)
            airshockCamera->setActive(false);
    }
    // A ride in progress ends: the cannon is emptied and she is seen again.
    if (isState(PlayerState::kPreInsideCannon) || isState(PlayerState::kInsideCannon) || cannon) {
        // The cannon is reset before endCannonRide, which clears the handle needed to find it.
        if (Cannon* c = getRideCannon())
            c->reset();
        endCannonRide();
    }
    sprinting = false;
    onGround = false;
    badFall = false;
    airshockFall = false;
    blocked = false;
    acceleration = Vector3();
    velocity = Vector3();
    displacement = Vector3();
    boost = 0.0f;
    setCameraGliding(false);
    if (wind)
        SoundManager::getInstance().playSound(kWindAmbience);
    toIdle(false, false);
    if (!player)
        return;
    if (spawn)
        player->setMatrix(*spawn);
    player->move(Vector3());
    CameraManager& cameras = CameraManager::getInstance();
    cameras.forcePosition(cameras.getController(kOrbitCamera));
    stopGlideTrails();
    stopWind();
    if (world_)
        world_->refreshVisibility();
}

// Brings flags, zones and limits back to their starting values, then places her at the given spawn
// instead of the current checkpoint.
void PlayerController::restart(const Matrix& spawn)
{
    // Both counts move by one per event, so a leftover would shift the warning and alive tests
    // through the whole new game.
    warningZoneCount = 0;
    aliveZoneCount = 0;
    setActive(true);
    handleEvent(nullptr, 8, false);
    handleEvent(nullptr, 11, false);
    handleEvent(nullptr, 13, true);
    // Events 14 and 16 are both sent so that the normal run limit returns with the pad as well as
    // the keyboard.
    handleEvent(nullptr, 14, false);
    handleEvent(nullptr, 16, false);
    airshockZone = nullptr;
    // After the tower's top she lay along her flight, hidden: a new game
    // has her upright and seen again.
    if (player) {
        player->setRotationOffset(Quaternion());
        player->rotate(0.0f, 0.0f, 0.0f);
    }
    handleEvent(nullptr, 6, true);
    respawn(&spawn, false);
}
