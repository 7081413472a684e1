/*
 * Drives a golem as a state machine: an update runs the current state, which may leave a walk
 * step, and then moves the world object by that step. Walking loops through nextwaypoint, turn and
 * golemWalk, which share target_ and waypointIndex_. Between animations, golemTransition watches
 * the action named in current_ and uses next_ to decide what follows. Script events, awaken and
 * backToStatue enter the machine from outside by setting animations and state. init has to run
 * before any of this, since it registers the states, provides the animation and collects the
 * waypoints.
 */
#include "gameplay/ai/AIDefender.h"

#include "engine/config/ConfigValues.h"
#include "engine/config/Value.h"
#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/MathHelpers.h"
#include "engine/util/ProcessService.h"
#include "gameplay/ai/SkeletalGolemAnimation.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/CinematicDoor.h"
#include "gameplay/objects/Entity.h"
#include "gameplay/objects/Golem.h"
#include "gameplay/objects/ScriptDoor.h"
#include "gameplay/objects/WorldLookup.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/triggers/TriggerManager.h"
#include "gameplay/triggers/WayPointManager.h"
#include "particles/InterfaceParticleEmitter.h"
#include "particles/ParticleManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;
// Where the dust rises beside the foot that lands (along the right and
// front axes).
constexpr float kRightFootSide = -1.25f;
constexpr float kLeftFootSide = 1.2f;
constexpr float kFootAhead = 1.5f;
constexpr float kLaunchTurn = kPi; // radians about its up axis

// An exact comparison is enough here: target_ is either copied from a waypoint or set to
// Vector3(), and is not the result of arithmetic that could leave a small remainder.
bool isOrigin(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// A world object, or else a trigger, of that name.
InterfaceWorldObject* findObjectOrTrigger(const std::string& name)
{
    // World objects are asked first, so an object hides a trigger of the same name. The result is
    // null when neither has it, and callers have to check for that.
    if (WorldLookup* world = WorldLookup::get()) {
        if (InterfaceWorldObject* object = world->findWorldObject(name))
            return object;
    }
    if (TriggerManager* triggers = ProcessService<TriggerManager>::find())
        return triggers->getTrigger(name);
    return nullptr;
}

// Its physics body out of (false) or into the physics world, then its
// physics switch; only world objects have either.
void switchBarrel(const std::string& name, bool on)
{
    // The cast gives null both for an unknown name and for a trigger, so either one ends at the
    // return below.
    auto* barrel = dynamic_cast<WorldObject*>(findObjectOrTrigger(name));
    if (!barrel)
        return;
    // The velocities are cleared in both directions, so a barrel does not come back with the
    // motion it had when it was taken out.
    if (PhysicObject* body = barrel->getPhysicObject()) {
        if (on)
            PhysicsManager::getInstance().queueAddition(body);
        else
            PhysicsManager::getInstance().removeObject(body);
        body->resetVelocities();
    }
    barrel->setPhysicsEnable(on);
    // What has no body is not drawn either: the barricade at the deck's start
    // must not stand there as a wall she walks through.
    barrel->setVisible(on);
}

} // namespace

AIDefender::~AIDefender()
{
    // The emitter belongs to the particle registry, so it is handed back rather than deleted. find
    // may return null, and then dust_ is left untouched.
    if (dust_) {
        if (ParticleManager* particles = ProcessService<ParticleManager>::find())
            particles->removeEmitter(dust_);
    }
}

// ---- set-up ----------------------------------------------------------------------

void AIDefender::init()
{
    // These strings are the keys that changeState is given throughout the class, so a renamed
    // state must be renamed at its callers too. "idleGolem" is also the name of an animation;
    // entering the state does not play it.
    addState("idleGolem", &AIDefender::idleGolem);
    addState("nextwaypoint", &AIDefender::nextWaypoint);
    addState("turn", &AIDefender::turn);
    addState("golemWalk", &AIDefender::golemWalk);
    addState("golemTransition", &AIDefender::golemTransition);
    addState("golemWaitForGirl", &AIDefender::golemWaitForGirl);
    addState("golemWaitSection3", &AIDefender::golemWaitSection3);
    addState("golemTurn", &AIDefender::golemTurn);
    addState("golemWaitToTravel", &AIDefender::golemWaitToTravel);
    addState("test", &AIDefender::test);

    // An animation supplied through setAnimation before init is kept. The same kind of test on
    // dust_ below stops a repeated init from creating a second emitter.
    if (!animation_) {
        animation_ = std::make_unique<SkeletalGolemAnimation>(
            worldObject ? worldObject->getAnimationInstance() : nullptr,
            std::vector<const char*>(std::begin(kAnimationNames), std::end(kAnimationNames)));
    }
    // Without its template the golem walks without dust.
    if (!dust_) {
        dust_ = ParticleManager::getInstance()->createEmitter(kDustEmitter, 0, false);
        if (dust_)
            dust_->computeNumParticles();
    }
    // The turn cinematics are found by name: an object called Rock looks up Rock_Left, Rock_Right
    // and Rock_180.
    const std::string name = worldObject ? worldObject->getName() : std::string();
    if (CinematicDoor* cinematics = CinematicDoor::get()) {
        leftTurn_ = cinematics->getCinematicId(name + "_Left");
        rightTurn_ = cinematics->getCinematicId(name + "_Right");
        halfTurn_ = cinematics->getCinematicId(name + "_180");
    }
    waypoints_ = WayPointManager::getInstance().getWaypointsByPrefix(kWaypointPrefix);
    readConfig();
    waypointIndex_ = 0;
    // This pose is what backToStatue restores, so the object must already stand at its starting
    // place when init runs. AIManager::spawnBot sets the position before it calls init for that
    // reason.
    if (entity)
        initialPose_ = entity->world;
    Controller* player = ScriptDoor::get() ? ScriptDoor::get()->getPlayerController() : nullptr;
    girl_ = player ? player->worldObject : nullptr;
    // setAnimations uses animation_ without a test, so this has to stay below the block that
    // creates it.
    setAnimations("GolemEstatua", kNoAnimation, true);
    changeState("idleGolem");
}

void AIDefender::readConfig()
{
    ConfigValues& config = ConfigValues::getInstance();
    // The configuration holds degrees and the field holds radians: 90 becomes about 1.571.
    // saveConfig multiplies back, so a change of unit has to be made in both methods.
    coneVisionAngle_ = config.getFloat(kConfigSection, "coneVisionAngle") * kDegreesToRadians;
    coneVisionDistance_ = config.getFloat(kConfigSection, "coneVisionDistance");
    sphereAuditionRadius_ = config.getFloat(kConfigSection, "sphereAuditionRadius");
    idleWaitTime_ = config.getInt(kConfigSection, "idleWaitTime");
    wanderSpeed_ = config.getFloat(kConfigSection, "wanderSpeed");
    chaseSpeed_ = config.getFloat(kConfigSection, "chaseSpeed");
    distanceToWaypoint_ = config.getFloat(kConfigSection, "distanceToWaypoint");
}

void AIDefender::saveConfig()
{
    ConfigValues& config = ConfigValues::getInstance();
    // Writes to entries that already exist. A key the configuration does not have is skipped, not
    // created, so its value is not saved.
    auto store = [&config](const char* key, float value) {
        if (Value* v = config.getValue(kConfigSection, key))
            v->setFloat(value);
    };
    store("coneVisionAngle", coneVisionAngle_ * kRadiansToDegrees);
    store("coneVisionDistance", coneVisionDistance_);
    store("sphereAuditionRadius", sphereAuditionRadius_);
    if (Value* v = config.getValue(kConfigSection, "idleWaitTime"))
        v->setInt(idleWaitTime_);
    store("wanderSpeed", wanderSpeed_);
    store("chaseSpeed", chaseSpeed_);
    store("distanceToWaypoint", distanceToWaypoint_);
}

// ---- the step ----------------------------------------------------------------------

void AIDefender::update(float dt)
{
    // States that stand still leave the step alone, so it has to be cleared here; otherwise the
    // last walked step would be added again on the next update.
    step_ = Vector3();
    Controller::update(dt);
    runState(dt);
    // The step goes in before the object's own update, so the walk that a state chose takes effect
    // in the same update.
    if (worldObject) {
        worldObject->addMoveDelta(step_);
        worldObject->update(dt);
    }
}

Vector3 AIDefender::position() const { return worldObject ? worldObject->getPosition() : Vector3(); }

// Without the girl the golem never waits for her.
Vector3 AIDefender::girlPosition() const { return girl_ ? girl_->getPosition() : position(); }

// Only current starts to play. next is merely recorded for golemTransition to read once current is
// done; kNoAnimation matches none of its branches, so nothing follows it there.
void AIDefender::setAnimations(const std::string& current, const std::string& next, bool byType)
{
    current_ = current;
    next_ = next;
    if (byType)
        animation_->playByType(current);
    else
        animation_->playCycle(current);
}

// Leaves current_ and next_ as they are, so an animation played this way does not alter what
// golemTransition waits for. When a is false, b has no effect.
void AIDefender::playAnimation(const std::string& name, bool a, bool b)
{
    if (!animation_ || !animation_->has(name))
        return;
    if (!a)
        animation_->executeAction(name);
    else if (b)
        animation_->playByType(name);
    else
        animation_->playCycle(name);
}

void AIDefender::selectNextWaypoint()
{
    // The index moves on as the waypoint is taken, so while the golem walks it is one past the
    // target. With three waypoints, three calls take 0, 1 and 2 and leave the index at 3; a fourth
    // call finds nothing and goes idle.
    if (waypointIndex_ < waypoints_.size()) {
        target_ = waypoints_[waypointIndex_];
        ++waypointIndex_;
        return;
    }
    changeState("idleGolem");
    animation_->playCycle("idleGolem");
    // Clearing the target also tells nextWaypoint that nothing was taken. Without it, the old
    // target would send the golem from idle straight back into turn.
    target_ = Vector3();
}

// Compares the yaw of the direction to the target with the yaw of the front vector, both taken
// from x and z, so height plays no part in the angle. The correction is a share of what is left
// and shrinks as the gap closes: a gap of 0.5 is turned by 0.05, then 0.45 by 0.045. It applies
// per update, whatever dt is. The gap returned is the one measured before the rotation.
float AIDefender::steerToTarget()
{
    const Vector3 d = vec3Normalize(target_ - position());
    const Vector3& f = entity->front;
    const float gap = angleDifference(std::atan2(d.x, d.z), std::atan2(f.x, f.z));
    if (std::fabs(gap) > kTurnTolerance)
        entity->rotate(kSteerFraction * gap, 0.0f, 0.0f);
    return gap;
}

void AIDefender::nextWaypoint(float /*dt*/)
{
    selectNextWaypoint();
    // A waypoint at the origin counts as none: the next update takes the next one.
    if (!isOrigin(target_))
        changeState("turn");
}

void AIDefender::turn(float /*dt*/)
{
    // The golem stays on the spot until the gap is within tolerance; golemWalk goes on steering,
    // so later deviations are corrected while walking.
    if (std::fabs(steerToTarget()) <= kTurnTolerance)
        changeState("golemWalk");
}

void AIDefender::golemWalk(float dt)
{
    // No target (a reset, or no waypoint left): never walk to the origin.
    if (isOrigin(target_)) {
        changeState("nextwaypoint");
        return;
    }
    // The footstep and waiting windows below are percentages of current_, so whoever enters this
    // state must have set current_ to the walk cycle that is playing.
    const float p = animation_->progressPercent(current_);
    const Vector3 here = position();
    // The list holds values of waypointIndex_, which is one past the target: the entry 5 applies
    // while the golem is on its way to waypoint 4.
    const bool bridge =
        std::find(std::begin(kBridgeWaits), std::end(kBridgeWaits), waypointIndex_) != std::end(kBridgeWaits);
    // Distance alone does not stop him; the walk cycle must also be between 80 and 96 percent.
    // target_ and waypointIndex_ are kept, so after the wait he heads for the same waypoint.
    if (bridge && vec3Length(girlPosition() - here) > bridgeWaitDistance_ && p > 80.0f && p < 96.0f) {
        setAnimations("golemIdleBridge", "golemWalkBridge", true);
        changeState("golemWaitForGirl");
        return;
    }
    // lastFoot_ limits a window to one step: at 41 percent the left foot lands and sets it to -1,
    // so at 43 percent the test fails, and the next step is the right foot after 90 percent. The
    // value 0 lets either foot begin.
    if (lastFoot_ >= 0 && p > 40.0f && p < 46.0f)
        footstep(-1);
    if (lastFoot_ <= 0 && p > 90.0f && p < 96.0f)
        footstep(+1);
    // Taking waypoint 0 raised the index to 1, so arriving there requests "activateWaypoint0();".
    // The return leaves step_ at zero, and the golem does not move in the update in which he
    // arrives.
    if (vec3Length(here - target_) < distanceToWaypoint_) {
        // The number of the waypoint reached, counted from 0.
        const std::string call = "activateWaypoint" + std::to_string(int(waypointIndex_) - 1) + "();";
        if (ScriptDoor* door = ScriptDoor::get())
            door->delayCommand(kTrack, call, 0.0f, worldObject);
        changeState("nextwaypoint");
        return;
    }
    // The step uses the front vector as it was before this update's steering. At a speed of 2 and
    // a dt of 0.02 it is 0.04 units long.
    step_ = entity->front * wanderSpeed_ * dt;
    steerToTarget();
}

void AIDefender::golemWaitForGirl(float /*dt*/)
{
    // Either condition ends the wait: the girl is nearer than the distance that stopped him, or
    // she is far enough along the negative right axis. If she is 8 units away with -7 of it along
    // that axis, he sets off although the distance is still too great.
    const Vector3 toGirl = girlPosition() - position();
    if (vec3Length(toGirl) < bridgeWaitDistance_ || vec3Dot(entity->right, toGirl) < kGirlPassedDistance) {
        // current_ and next_ are set by hand because setAnimations would play the name by type or
        // as a cycle, and this one has to run as an action for golemTransition to follow its
        // progress.
        animation_->clearAllCycles();
        animation_->executeAction("golemIdleBridgeToWalkBridge");
        current_ = "golemIdleBridgeToWalkBridge";
        next_ = "golemWalkBridge";
        changeState("golemTransition");
    }
}

// An action that no longer runs (it ended, it is too short, it was
// authored as a cycle or it is missing) counts as done, so the chain never
// stalls.
bool AIDefender::transitionDone() const
{
    return !animation_->isActionPlaying(current_) || animation_->actionProgress(current_) > kTransitionDone;
}

void AIDefender::golemTransition(float /*dt*/)
{
    if (transitionDone()) {
        if (next_.find("Turn") != std::string::npos) {
            animation_->stop(current_);
            chooseTurn(next_, "golemReady");
            return;
        }
        // The state does not change here, so golemTransition now waits for golemReady to finish.
        // The return matters: next_ has just become "golemWalk", and the branch below would
        // otherwise act on it in the same update.
        if (next_ == "golemReady") {
            setAnimations("golemReady", "golemWalk", true);
            if (ScriptDoor* door = ScriptDoor::get())
                door->showPlot(kFollowPlot);
            return;
        }
        // The state is chosen before setAnimations overwrites current_. After golemIdleToWalk the
        // golem was only paused and still has his target, so he walks on; coming from another
        // animation he first takes a waypoint.
        if (next_ == "golemWalk") {
            footstep(+1);
            changeState(current_ == "golemIdleToWalk" ? "golemWalk" : "nextwaypoint");
            setAnimations("golemWalk", kNoAnimation, true);
            return;
        }
        if (next_ == "idleGolem") {
            changeState("idleGolem");
            return;
        }
        // The end of a bridge wait. It goes directly to golemWalk, not through nextwaypoint,
        // because the target from before the wait still holds.
        if (next_ == "golemWalkBridge") {
            footstep(+1);
            setAnimations("golemWalkBridge", kNoAnimation, false);
            changeState("golemWalk");
            return;
        }
    }
    // The half-turn's four footsteps, each test on the foot the one before left.
    if (animation_->isActionPlaying("GolemTurn180")) {
        const float p = animation_->progressPercent("GolemTurn180");
        if (p > 17.0f && p < 25.0f && lastFoot_ < 1)
            footstep(+1);
        if (p > 46.0f && p < 54.0f && lastFoot_ >= 0)
            footstep(-1);
        if (p > 68.0f && p < 76.0f && lastFoot_ < 1)
            footstep(+1);
        if (p > 90.0f && p < 98.0f && lastFoot_ >= 0)
            footstep(-1);
    }
}

void AIDefender::chooseTurn(const std::string& turnName, const std::string& next)
{
    if (turnName == "golemTurnLeft" || turnName == "golemTurnRight") {
        setAnimations(turnName, next, true);
        const int id = turnName == "golemTurnLeft" ? leftTurn_ : rightTurn_;
        playCinematic(id);
        turnInUse_ = id;
        changeState("golemTransition");
    } else if (turnName == "GolemTurn180") {
        // How its body turns about is left to the animation itself.
        setAnimations(turnName, next, true);
        turnInUse_ = halfTurn_;
    }
}

void AIDefender::golemWaitSection3(float /*dt*/)
{
    if (animation_->isActionPlaying("golemTurnBridge1")) {
        const float p = animation_->progressPercent("golemTurnBridge1");
        if (p > 59.0f && p < 67.0f)
            footstep(-1);
    }
    if (animation_->isActionPlaying("golemTurnBridge2")) {
        const float p = animation_->progressPercent("golemTurnBridge2");
        if (p > 47.0f && p < 55.0f)
            footstep(+1);
    }
    // One state covers the whole guarding sequence, told apart by which action is near its end.
    // golemTurnBridge1 leads into the protection pose, which lasts until event 1 with a false flag
    // starts protectionToIdle; that leads to golemTurnBridge2, and from there back to the walk.
    if (animation_->actionProgress("golemTurnBridge1") > kBridgeTurnDone) {
        footstep(+1);
        animation_->playActionThenCycle("idleToProtection", "golemIdleProtection");
    } else if (animation_->actionProgress("golemTurnBridge2") > kBridgeTurnDone) {
        footstep(-1);
        // golemWalkBridge was already started as the cycle after golemTurnBridge2, so here it is
        // just named: golemWalk needs it in current_ to time the footsteps.
        current_ = "golemWalkBridge";
        changeState("golemWalk");
    } else if (animation_->actionProgress("protectionToIdle") > kBridgeTurnDone) {
        animation_->playActionThenCycle("golemTurnBridge2", "golemWalkBridge");
    }
}

void AIDefender::golemTurn(float /*dt*/)
{
    // Without a CinematicDoor there is nothing to wait for, and the walk begins at once.
    CinematicDoor* cinematics = CinematicDoor::get();
    if (cinematics && cinematics->isCinematicPlaying(turnInUse_))
        return;
    setAnimations("golemWalk", kNoAnimation, true);
    changeState("nextwaypoint");
}

void AIDefender::footstep(int side)
{
    // Recorded before anything else, since golemWalk and golemTransition read it to decide which
    // foot may land next. Sound and shake do not depend on the dust emitter.
    lastFoot_ = side;
    SoundManager::getInstance().playRandomSong(lastStepSound_, kStepSounds, kStepSoundPrefix, kStepSoundSuffix);
    if (CameraController* orbit = CameraManager::getInstance().getController(kOrbitCamera))
        orbit->setShake(true);
    if (!dust_)
        return;
    // One emitter serves both feet, so it is stopped, moved and started again. Side +1 puts it
    // 1.25 units against the right vector and side -1 puts it 1.2 units along it, both 1.5 units
    // ahead.
    dust_->stop();
    const float across = side > 0 ? kRightFootSide : kLeftFootSide;
    dust_->setPosition(position() + entity->right * across + entity->front * kFootAhead);
    dust_->start();
}

void AIDefender::playCinematic(int id)
{
    if (CinematicDoor* cinematics = CinematicDoor::get())
        cinematics->playCinematic(id, 0.0f, false, false);
}

// ---- the body's calls ------------------------------------------------------------

void AIDefender::awaken()
{
    // backToStatue reads this flag to decide whether the cinematic, the barrel and the travel
    // script have to be put back.
    awake_ = true;
    animation_->clearAllCycles();
    animation_->playCycle("idleGolem");
    setAnimations("GolemAwakening", "GolemTurn180", true);
    const std::string name = worldObject ? worldObject->getName() : std::string();
    if (CinematicDoor* cinematics = CinematicDoor::get())
        playCinematic(cinematics->getCinematicId(name + "_breakFree"));
    if (WorldLookup* world = WorldLookup::get()) {
        if (InterfaceWorldObject* chains = world->findWorldObject(name + "Handcuff"))
            chains->activate();
    }
    changeState("golemTransition");
    // The two switches are opposite: the first barrel leaves the physics world and is hidden, the
    // second enters it and is shown.
    switchBarrel(kLogicBarrel, false);
    switchBarrel(kGolemBarrel, true);
}

void AIDefender::backToStatue()
{
    // Running actions go first, and index and target are cleared with them, so that after a reset
    // the golem takes his waypoints from the first one again.
    animation_->removeAllActions();
    step_ = Vector3();
    waypointIndex_ = 0;
    target_ = Vector3();
    if (worldObject)
        worldObject->setMatrix(initialPose_);
    current_ = "GolemEstatua";
    next_ = kNoAnimation;
    animation_->playCycle("GolemEstatua");
    changeState("idleGolem");
    // Reverses what event 1 does with a false flag. It stands before the awake_ test, so it also
    // happens for a golem that has not woken.
    if (InterfaceWorldObject* current = findObjectOrTrigger(kSideCurrent))
        current->setEnable(true);
    if (!awake_)
        return;
    if (CinematicDoor* cinematics = CinematicDoor::get()) {
        const int id =
            cinematics->getCinematicId((worldObject ? worldObject->getName() : std::string()) + "_breakFree");
        // A negative id means there is no such cinematic, so there is nothing to rewind or stop.
        if (id >= 0) {
            cinematics->setCinematicPosition(id, 0.0f);
            cinematics->stopCinematic(id);
        }
    }
    awake_ = false;
    // A new game finds the bridge as the first one did: the barricade at the
    // deck's start stands again until he wakes.
    switchBarrel(kLogicBarrel, true);
    if (ScriptDoor* door = ScriptDoor::get())
        door->executeScript(kDeactivateTravel, worldObject);
}

// ---- the scripts' events ---------------------------------------------------------

void AIDefender::handleEvent(InterfaceWorldObject* /*object*/, int kind, bool flag)
{
    switch (kind) {
    case 0:
        // True makes him wait on the bridge, but golemWaitForGirl still applies its own test, so
        // he leaves on the next update if the girl is near. False skips the transition action and
        // walks on at once.
        if (flag) {
            setAnimations("golemIdleBridge", "golemWalkBridge", true);
            changeState("golemWaitForGirl");
        } else {
            setAnimations("golemWalkBridge", kNoAnimation, true);
            changeState("golemWalk");
        }
        break;
    case 1:
        if (flag) {
            animation_->clearAllCycles();
            setAnimations("golemTurnBridge1", kNoAnimation, true);
            changeState("golemWaitSection3");
        } else {
            // No state is set here: golemWaitSection3 must still be running to carry on from
            // protectionToIdle. The waypoint is taken now because that state returns to golemWalk
            // without passing through nextwaypoint.
            selectNextWaypoint();
            animation_->clearAllCycles();
            setAnimations("protectionToIdle", kNoAnimation, true);
            if (InterfaceWorldObject* current = findObjectOrTrigger(kSideCurrent))
                current->setEnable(false);
            Controller* player = ScriptDoor::get() ? ScriptDoor::get()->getPlayerController() : nullptr;
            if (player)
                player->handleEvent(nullptr, kPlayerStopGuarding, false);
        }
        break;
    case 2:
        // golemWaitToTravel does nothing by itself, so the pause lasts until another call changes
        // the state. With a false flag, golemIdleToWalk in current_ makes golemTransition resume
        // the walk to the old target.
        if (flag) {
            setAnimations("idleGolem", kNoAnimation, false);
            changeState("golemWaitToTravel");
        } else {
            animation_->clearAllCycles();
            animation_->executeAction("golemIdleToWalk");
            current_ = "golemIdleToWalk";
            next_ = "golemWalk";
            changeState("golemTransition");
            if (worldObject)
                worldObject->setPhysicsEnable(true);
        }
        break;
    case 3:
        // An empty list has to leave here: size() - 1 would wrap around to a huge number, and
        // back() needs at least one element.
        if (waypoints_.empty())
            break;
        waypointIndex_ = static_cast<uint16_t>(waypoints_.size() - 1);
        target_ = waypoints_.back();
        if (!animation_->isCycleActive("golemWalk")) {
            current_ = "golemWalk";
            animation_->playCycle("golemWalk");
        }
        changeState("golemWalk");
        break;
    case 4:
        if (waypoints_.empty() || !worldObject)
            break;
        worldObject->setPhysicsEnable(false);
        if (auto* body = dynamic_cast<Golem*>(worldObject))
            body->setPartsPhysics(false);
        // Adding the negated delta brings the pending movement to zero, so the next update does
        // not push the golem off the waypoint where he is placed below.
        worldObject->addMoveDelta(-worldObject->getMoveDelta());
        waypointIndex_ = static_cast<uint16_t>(waypoints_.size() - 1);
        target_ = waypoints_.back();
        worldObject->setPosition(target_);
        worldObject->rotate(kLaunchTurn, 0.0f, 0.0f);
        animation_->playCycle("golemLaunchIdle");
        changeState("idleGolem");
        break;
    case 6:
        if (worldObject)
            worldObject->setVisible(flag);
        break;
    case 7: {
        // Index 2 is used below, so three waypoints are needed. The index stays at 2 on purpose of
        // the state that follows: nextwaypoint takes waypoint 2 itself and raises the index to 3.
        if (waypoints_.size() < 3 || !worldObject)
            break;
        const Matrix* checkpoint = WorldLookup::get() ? WorldLookup::get()->getCheckpoint() : nullptr;
        if (checkpoint)
            worldObject->setMatrix(*checkpoint);
        worldObject->setPosition(worldObject->getPosition() + entity->front * 2.0f);
        waypointIndex_ = 2;
        target_ = waypoints_[2];
        animation_->removeAllActions();
        animation_->playCycle("golemWalk");
        changeState("nextwaypoint");
        // Zero forgets which foot landed last, so either one may take the first step after the
        // checkpoint.
        lastFoot_ = 0;
        break;
    }
    default: break; // kind 5 and the rest do nothing
    }
}
