#pragma once
// The girl's controller: what the player controls. A named-state machine
// and a Controller in one object; each step it reads the keys or the pad,
// runs the handler of its state, turns the result into a displacement of
// her kinematic body and plays her animations, emitters and sounds. All of
// its tuning comes from configuration section "player". Embedded in the
// game world, which hands it the girl after loading, places it at the
// checkpoints and steps it outside menus. Main thread only.
// The level reaches her through the contacts of her body and the numbered
// events of the scripts (PlayerLevel.cpp).

#include "gameplay/ai/Controller.h"
#include "gameplay/ai/FiniteStateMachine.h"
#include "gameplay/player/PlayerAnimations.h"
#include "platform/math/Math3D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class AirCurrent;
class Camera;
class CameraController;
class Cannon;
class MovingPlataform;
class InputManager;
class InterfacePhysicsOwner;
class InstanceSkeletalAnimation;
class InterfaceParticleEmitter;
class PlayerWorld;
class Scene;
class Trigger;
class Wisp;
struct SkeletalAnimationInfo;

// The states the controller registers, in the order it registers them.
enum class PlayerState : int {
    kAirshock,
    kBreak,
    kBreakDrift,
    kTurn,
    kFalling,
    kFallingToGliding,
    kFloorImpactBackflip,
    kGliding,
    kIdleChica,
    kInsideCannon,
    kPreInsideCannon,
    kJump,
    kRun,
    kSprint,
    kCannonShot,
    kLimbo,
    kTravel,
    kRecover,
    kInsideTower,
    kWalkTo,
    kCount,
    kNone = kCount, // a name the table does not hold (the empty start name)
};

inline constexpr size_t kPlayerStateCount = static_cast<size_t>(PlayerState::kCount);
inline constexpr std::array<std::string_view, kPlayerStateCount> kPlayerStateNames = {
    "airshock",
    "break",
    "breakDrift",
    "turn",
    "falling",
    "fallingToGliding",
    "floorImpactBackflip",
    "gliding",
    "idleChica",
    "insideCannon",
    "preInsideCannon",
    "jump",
    "run",
    "sprint",
    "cannonShot",
    "limbo",
    "travel",
    "recover",
    "insideTower",
    "walkTo",
};
PlayerState findPlayerState(std::string_view name);

class PlayerController : public FiniteStateMachine<PlayerController>, public Controller {
public:
    // ---- names the controller addresses ----
    static constexpr const char* kNoName = "ERROR";
    static constexpr const char* kCurrentPrototype = "player_current";
    static constexpr const char* kStrikeCamera = "meshes_Player_Camera";
    static constexpr const char* kOrbitCamera = "controler_camera_orbit";
    static constexpr const char* kWarningEffect = "warningEffect";
    static constexpr const char* kColorEffect = "colorEffect";
    static constexpr const char* kBridgeSection = "Nimbrels_J_PuenteYEntradaTorre";
    static constexpr const char* kBridgeCheckpoint = "Nimbrels_J_PuenteYEntradaTorre_spawn_J1";
    static constexpr const char* kBridgeCurrent = "Nimbrels_J_PuenteYEntradaTorre_CorrientePuente";
    static constexpr const char* kLateralBridgeCurrent = "Nimbrels_J_PuenteYEntradaTorre_CorrienteLateralPuente";
    static constexpr const char* kScriptTrack = "player"; // the delayed-command track
    static constexpr const char* kConfigSection = "player";

    // ---- tuned numbers of the step ----
    static constexpr uint32_t kFreezeKey = 0x73;          // F4
    static constexpr uint32_t kAfterDeathDelayMs = 3000;  // "afterDeath();" and the bridge reset
    static constexpr uint32_t kOrbitCameraDelayMs = 3300; // the orbit camera comes back
    static constexpr float kBlockedCurrentFactor = 0.35f; // what is left of the step's acceleration
    static constexpr float kCurrentPushFactor = 0.3f;     // of a bridge current's force
    static constexpr float kBoostRest = 0.01f;            // |boost| at most this becomes 0
    static constexpr int32_t kGolemGroup = 8;             // what the frontal bridge ray may hit
    static constexpr float kRadiansToDegrees = 57.295776f;
    static constexpr uint32_t kJumpKey = 0x20;       // Space
    static constexpr uint32_t kShiftKey = 0x10;      // either Shift
    static constexpr uint32_t kStrikeKey = 0x01;     // the left mouse button
    static constexpr uint32_t kCloseWingsKey = 0x02; // the right mouse button
    static constexpr const char* kTowerCamera = "Nimbrels_K_torre_CameraTower";
    static constexpr const char* kTowerBridgeCheckpoint = "Nimbrels_K_torre_spawn_K_000";
    static constexpr const char* kTowerExitCheckpoint = "Nimbrels_K_torre_spawn_K_001";
    static constexpr const char* kTowerTopCheckpoint = "Nimbrels_K_torre_spawn_K_002";
    static constexpr const char* kTowerCheckpoint = "Nimbrels_K_torre_spawn_K_003";
    static constexpr int kEventCount = 19; // event kinds 0 to 18

    PlayerController();
    ~PlayerController() override;

    // ---- set-up (the world calls these after loading, in this order) ----
    // Stores the girl, her transform, her animated instance and the input
    // manager, and fills the animation table. False, with one message
    // naming every one of the 62 names her animation set lacks, when the
    // set is incomplete (the states use the table unchecked).
    bool setPlayer(WorldObject* girl);
    // Registers the states, then loadConfig. A failure is kept in
    // getSetupError(); the world stops its finish of loading with it.
    void init() override;
    // Reads section "player" (and "physics" "gravity"), clones her air
    // current, points the strike camera at her and makes her emitters.
    // False, with one message naming every piece that is missing (the
    // prototype, the camera, emitter templates), when something the states
    // rely on is not there. A missing or mistyped key is a configuration
    // error of the store.
    bool loadConfig();
    // Writes the 43 tuned values back into the store.
    void saveConfig() override;
    const std::string& getSetupError() const { return setupError_; }

    void setWorld(PlayerWorld* world) { world_ = world; }
    PlayerWorld* getWorld() const { return world_; }
    // Tests give their own input manager; the game's is the default.
    void setInput(InputManager* manager) { input = manager; }

    // ---- per step ----
    void update(float dt) override;
    void changeState(const std::string& name) override;
    PlayerState getState() const { return state_; }
    const std::string& getStateName() const { return currentState; }

    // ---- Controller ----
    // Through scripts ("executePlayerAnimation"): once as an action with
    // its own blend times (loop false), by the record's kind (loop and
    // byType), or as the only cycle (loop, not byType). A name that is not
    // hers does nothing.
    void playAnimation(const std::string& name, bool loop, bool byType) override;
    void handleMessage(ControllerMessage& /*message*/) override { }
    std::unique_ptr<Controller> clone() const override;

    // ---- level data ----
    // "frontal" and "lateral" sources of the bridge currents; other types
    // are ignored.
    void setAirCurrentPosition(const Vector3& position, const std::string& type);
    const Vector3& getFrontalAirCurrentPosition() const { return frontalCurrentSource; }
    const Vector3& getLateralAirCurrentPosition() const { return lateralCurrentSource; }

    // ---- the level (PlayerLevel.cpp) ----
    // Back at the spawn transform (a null one leaves her where she is), at
    // rest in "idleChica"; a cannon ride or a strike in progress ends.
    void respawn(const Matrix& spawn, bool wind);
    void respawn(const Matrix* spawn, bool wind);
    // A new game: the zone counts and the bridge modes cleared, then respawn.
    void restart(const Matrix& spawn);
    // The scripts' numbered events (kinds 0 to 18; others do nothing).
    void handleEvent(InterfaceWorldObject* object, int kind, bool flag) override;
    // Her body's contacts, by the other body's collision group.
    void onCollisionEnter(const ContactPoint& point, InterfacePhysicsOwner* other) override;
    void onCollisionExit(const ContactPoint& point, InterfacePhysicsOwner* other) override;
    void enterCannon(Cannon* c);
    void launch(const Vector3& v);
    void enterAirCurrent(AirCurrent* current);
    void leaveAirCurrent(AirCurrent* current);
    void attractWisp(Wisp* wisp);
    void rideMovingPlatform(MovingPlataform* platform);
    void hitTowerObstacle(WorldObject* obstacle);
    void updateWarningZone(int count, bool show);
    void moveToTowerTop();
    // The cannon of the ride while it still exists, else null.
    Cannon* getRideCannon() const;

    // ---- movement helpers ----
    Vector3 getInputDirection();
    Vector3 getInputAcceleration(bool face, float scale);
    Vector3 getPadRunVelocity();
    void faceDirection(const Vector3& from, const Vector3& to, float rate);
    bool probeGround();
    bool isEdgeAhead(bool belowOnly);
    bool canGlide();
    bool isGrassBelow(WorldObject* object);
    void clampVelocity();
    void toIdle(bool fromStop, bool otherFoot);
    void toFalling(PlayerAnimation cycle, PlayerAnimation action);
    void toBreak();
    void endGlide();
    void resetJumpForces();
    void stopIdleVariation();
    void playIdleVariation();
    void playFootstep(bool grass);
    void playImpactEffect(bool grass);
    void addBoost(float amount, float cap);
    void bounceBack(const Vector3& direction);
    void stopSprintEffects();
    // The kinematic body's gravity along Y (negative is down; 0 off).
    void setBodyGravity(float gravityAlongY);

    // ---- ground states' helpers ----
    // A turn animation by the yaw difference (degrees) from her front;
    // `brake` for the braking turn of a run. Enters "turn".
    void startTurn(float angleDegrees, bool brake);
    PlayerAnimation getWalkAnimation() const;
    // Phase of one of her animations: 0..100 over one pass (0 when it does
    // not run).
    float phase(PlayerAnimation a) const;
    // The Left one of a pair when the running cycle is past its half.
    PlayerAnimation footChoice(PlayerAnimation left, PlayerAnimation right, PlayerAnimation cycle) const;
    // Of a direction against her front, degrees in [-180, 180]; positive to
    // her left.
    float yawDifferenceDegrees(const Vector3& v) const;
    void cycleChange(PlayerAnimation cycle);
    bool jumpConditions() const;

    // ---- air states' helpers ----
    void startJump(Vector3 direction, bool fromGround, bool spring);
    void startSuperJump(const Vector3& force, const Vector3& push);
    void startGlide(const std::string& state);
    Vector3 steerGlide(float speed);
    void updateGlideVelocity(float speed);
    void leanGlide(bool left);
    void decayGlideLean();
    void startGlideAction(const std::string& name);
    void checkAirshock();
    void releaseAirshock();
    void applyAirshockHits();
    void placePlayerCurrent();
    // A projectile hit: knocked out of the air.
    void hitInAir();
    void playGlideIntro();
    // Pitch rotation (radians; positive lowers her front).
    void pitchBy(float radians);
    void updatePitch();

    // The record of one of her animations (null before setPlayer).
    SkeletalAnimationInfo* anim(PlayerAnimation a) const { return animations[static_cast<size_t>(a)]; }
    // The animation the state table of scripts names, or null.
    SkeletalAnimationInfo* findAnim(std::string_view name) const;

    // ---- motion ----
    Vector3 acceleration;
    float boost = 1.0f;
    Vector3 airCurrentForce;
    Vector3 bridgeCurrentForce;
    Vector3 lateralCurrentForce;
    uint32_t lastAirshockTime = 0;                                          // ms
    std::array<SkeletalAnimationInfo*, kPlayerAnimationCount> animations{}; // AnimationManager's records
    int glideLean = 0;                                                      // -1 left, 0 none, +1 right
    Vector3 frontalCurrentSource;
    Vector3 lateralCurrentSource;
    Camera* camera = nullptr;        // the render camera, not owned
    Cannon* cannon = nullptr;        // the cannon she sits in, not owned (checked through cannonHandle_)
    Trigger* airshockZone = nullptr; // not owned
    int aliveZoneCount = 0;
    Vector3 inputDirection;
    int footstepPhase = 0;
    float pitch = 0.0f; // degrees
    float glideLeanWeight = 0.0f;
    float towerDownWeight = 0.0f;
    float towerUpWeight = 0.0f;
    InstanceSkeletalAnimation* skeleton = nullptr; // her animated instance, not owned
    InputManager* input = nullptr;
    Vector3 jumpForce;
    float jumpForceBaseY = 0.0f;
    Vector3 direction; // unit vector of velocity, zero at rest
    Vector3 airshockHeading;
    int idleVariation = 0;
    int lastFootstepSound = 7;
    int lastJumpSound = 4;
    float brakeTurnSpeed = 0.0f;
    std::unique_ptr<WorldObject> playerCurrent; // her own air current
    Scene* currentSection = nullptr;            // not owned
    CameraController* airshockCamera = nullptr; // the camera manager's
    std::string actionName = kNoName;
    Vector3 displacement;
    WorldObject* player = nullptr; // her world object; the world keeps it
    std::string previousState = "idleChica";
    int warningZoneCount = 0;
    Vector3 launchVelocity;
    float superJumpForceY = 0.0f;
    uint32_t stateTimer = 0; // ms stamp or step count, as the state says
    Trigger* lastAliveZone = nullptr;
    int turnAngle = 0; // degrees: 90, -90 or -180
    std::string turnAnimation = kNoName;
    float turnedAngle = 0.0f;
    int brakeTurnCinematic = -100;
    Vector3 velocity;

    // ---- emitters (the particle registry owns them) ----
    InterfaceParticleEmitter* superJumpReadyEmitter = nullptr;
    InterfaceParticleEmitter* grassDustEmitter = nullptr;
    InterfaceParticleEmitter* stoneDustEmitter = nullptr;
    InterfaceParticleEmitter* groundWaveEmitter = nullptr;
    InterfaceParticleEmitter* speedLinesEmitter = nullptr;
    InterfaceParticleEmitter* jumpRingEmitter = nullptr;
    InterfaceParticleEmitter* jumpLinesEmitter = nullptr;
    InterfaceParticleEmitter* windLinesEmitter = nullptr;
    InterfaceParticleEmitter* windCloudsEmitter = nullptr;
    InterfaceParticleEmitter* somersaultEmitter = nullptr;
    InterfaceParticleEmitter* somersaultRingEmitter = nullptr;
    InterfaceParticleEmitter* strikeEmitter = nullptr;

    // ---- flags ----
    bool superJumpFlight = false;
    bool airshockQueued = false;
    bool bridgeCurrentActive = false;
    bool lateralCurrentActive = false;
    bool jumpHeld = false;
    bool badFall = false;
    bool airshockFall = false;
    bool blocked = false;
    bool warningShown = false;
    bool inAirCurrent = false;
    bool onGround = false;
    bool sprinting = false;
    bool superJumpReady = false;
    bool jumpAllowed = true;
    bool onBridge = false;
    bool dead = false;
    bool idleLoopCounted = false;

    // ---- configuration (section "player" unless said) ----
    float groundAcceleration = 0.0f;
    float deAcceleration = 0.0f;
    float sprintAcceleration = 0.0f;
    float sprintDeAcceleration = 0.0f;
    float airDeAcceleration = 0.0f;
    float alphaAngle = 0.0f;      // degrees
    float alphaAngleDelta = 0.0f; // degrees
    float angleCorrectionFactor = 0.0f;
    float glidingAngleVelocity = 0.0f;    // degrees per step
    float glidingMaxAngle = 0.0f;         // degrees
    float glidingMinAngle = 0.0f;         // degrees
    float glidingSteeringVelocity = 0.0f; // radians per step
    float glidingHeight = 0.0f;
    float canFallHeight = 0.0f;
    float newGlidingDirectionFactor = 0.0f;
    float minAirUpVelocity = 0.0f;
    Vector3 gravityFloor;
    Vector3 gravityAir;
    float minSuperJumpVelocity = 0.0f;
    float maxSuperJumpVelocity = 0.0f;
    float jumpDirectionSteering = 0.0f;
    Vector3 jumpOriginalForce; // as configured; only its y is used
    float maxJumpForce = 0.0f;
    float jumpDelta = 0.0f;
    float jumpAirshockForce = 0.0f;
    int airshockCooldown = 0;     // ms
    int jumpAirshockDuration = 0; // ms
    float maxAirVelocity = 0.0f;
    // The live run limit (events and the restart change it) and the
    // configured one (what is saved and what the barrel reads).
    float maxFloorVelocity = 0.0f;
    float configuredMaxFloorVelocity = 0.0f;
    float minAirVelocity = 0.0f;
    float minFloorVelocity = 0.0f;
    float minJumpVelocity = 0.0f;
    float groundInertia = 0.0f;
    float landingAngle = 0.0f;  // degrees
    float backFlipAngle = 0.0f; // degrees
    Vector3 superJumpForce;     // as configured; only its y is used
    int superJumpControlCooldown = 0;
    int superJumpTime = 0; // ms
    int idleVariationTime = 0;
    int velXTreshold = 0;
    int velXDelta = 0;
    float accelerationBoostDelta = 0.01f; // per step
    float maxAccelerationBoost = 0.0f;
    float gravity = 0.0f;        // section "physics"; negative is down
    float fallingBadTime = 0.0f; // ms
    float floorImpactBackflipJumpForce = 0.0f;
    float floorImpactBackflipGravity = 0.0f;
    int cannonControlCooldown = 0; // ms
    float influenceAirCurrentToDirection = 0.1f;
    int turnMaxAngle = 0; // degrees
    int turnMinAngle = 0; // degrees
    float insideTowerSpeed = 0.0f;
    float insideTowerMaxVelocity = 0.0f;
    float sidesDelta = 0.0f;
    bool arrowInvert = false;

private:
    // The state handlers, in the order of the state table (ground states in
    // PlayerGroundStates.cpp, air states in PlayerAirStates.cpp).
    void airshock(float dt);
    void breakState(float dt);
    void breakDrift(float dt);
    void turn(float dt);
    void falling(float dt);
    void fallingToGliding(float dt);
    void floorImpactBackflip(float dt);
    void gliding(float dt);
    void idleChica(float dt);
    void insideCannon(float dt);
    void preInsideCannon(float dt);
    void jump(float dt);
    void run(float dt);
    void sprint(float dt);
    void cannonShot(float dt);
    void limbo(float dt);
    void travel(float dt);
    void recover(float dt);
    void insideTower(float dt);
    void walkTo(float dt);

    // Steps 4 and 5 of update.
    void dieOnce();
    void stepAlive(float dt);
    void followSection();
    void applyCurrentPush(const Vector3& force);
    bool isState(PlayerState s) const { return state_ == s; }
    // Camera forward (eye to target) and left (up x forward), normalised.
    void cameraAxes(Vector3& forward, Vector3& left) const;
    bool keyDown(uint32_t key);
    bool jumpPressed();
    void playBrakeSound();
    void setCameraGliding(bool on);
    // The wind emitters in front of the camera; started when asked.
    void placeWind(bool start);
    void stopWind();
    void vibrateOnPad(int left, int right);
    void startGlideTrails();
    void stopGlideTrails();
    void switchOffPlayerCurrent();
    // The landing of a glide on `ground` (null: the ground below).
    void landFromGlide(InterfacePhysicsOwner* ground);
    Vector3 savedVector(Vector3 PlayerController::*field) const;

    // The level's side (PlayerLevel.cpp).
    void endCannonRide();
    void enterTower();
    void exitTower();
    const Matrix* currentCheckpoint() const;

    PlayerWorld* world_ = nullptr;
    ScriptHandle cannonHandle_; // the ride's cannon, so that a cannon gone mid-ride is seen
    PlayerState state_ = PlayerState::kNone;
    std::string setupError_;
};
