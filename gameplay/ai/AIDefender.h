#pragma once
// The golem's AI: the controller of the golem bot. A statue until the
// level wakes it, it breaks its chains, turns about and walks the waypoints
// whose names begin with "golem" (in byte order), turning on the spot
// toward each, walking with footsteps (a sound, a puff of dust, a shake of
// the orbit camera) and asking the level script to run
// "activateWaypoint<n>()" on arrival. On the bridge it waits while the girl
// falls behind; the scripts drive the guarding, travelling, launching and
// checkpoint sequences through controller events; a reset makes it a statue
// again. A state machine and a controller in one. The level reader makes
// the prototype; every spawned golem gets a fresh one from clone. Owned by
// the bot registry; main thread only.

#include "gameplay/ai/Controller.h"
#include "gameplay/ai/FiniteStateMachine.h"
#include "gameplay/ai/GolemAnimation.h"
#include "platform/math/Math3D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class InterfaceParticleEmitter;
class InterfaceWorldObject;

class AIDefender : public FiniteStateMachine<AIDefender>, public Controller {
public:
    static constexpr const char* kPrototypeName = "aiDefender";
    static constexpr const char* kNoAnimation = "ERROR";
    static constexpr const char* kWaypointPrefix = "golem";
    static constexpr const char* kTrack = "golem"; // the delayed-command owner of the arrival calls
    static constexpr const char* kConfigSection = "ia";
    static constexpr const char* kDustEmitter = "polvoGolem";
    static constexpr const char* kOrbitCamera = "controler_camera_orbit";
    static constexpr const char* kStepSoundPrefix = ".\\data\\sounds\\pasoGolem";
    static constexpr const char* kStepSoundSuffix = ".wav";
    static constexpr int kStepSounds = 3;
    static constexpr const char* kFollowPlot = "golemFollow";
    static constexpr const char* kSideCurrent = "Nimbrels_J_PuenteYEntradaTorre_CorrienteLateralPuente";
    static constexpr const char* kLogicBarrel = "Nimbrels_J_PuenteYEntradaTorre_LogicBarrel";
    static constexpr const char* kGolemBarrel = "Nimbrels_J_PuenteYEntradaTorre_GolemBarrel";
    static constexpr const char* kDeactivateTravel = "deActivateTravel()";
    static constexpr float kBridgeWaitDistance = 6.1f;  // units: the girl farther than this holds it on the bridge
    static constexpr float kGirlPassedDistance = -6.0f; // along its right axis: she has gone past
    static constexpr float kTurnTolerance = 0.1f;       // radians
    static constexpr float kSteerFraction = 0.1f;       // of the yaw gap per update
    static constexpr float kTransitionDone = 0.95f;     // action progress that ends a transition
    static constexpr float kBridgeTurnDone = 0.99f;
    static constexpr int kPlayerStopGuarding = 11; // the girl's event when the side wind stops
    // The waypoint indices (of the next waypoint to take) of the bridge waits.
    static constexpr uint16_t kBridgeWaits[] = {5, 9, 10};
    static constexpr const char* kAnimationNames[] = {"idleGolem",
                                                      "golemWalk",
                                                      "golemTurnRight",
                                                      "golemTurnLeft",
                                                      "GolemTurn180",
                                                      "golemIdleProtection",
                                                      "protectionToIdle",
                                                      "idleToProtection",
                                                      "golemWalkBridge",
                                                      "GolemAwakening",
                                                      "GolemEstatua",
                                                      "golemReady",
                                                      "golemLaunchIdle",
                                                      "golemGirlLaunch",
                                                      "golemIdleToWalk",
                                                      "golemIdleBridgeToWalkBridge",
                                                      "golemIdleToIdleBridge",
                                                      "golemIdleBridge",
                                                      "golemTurnBridge1",
                                                      "golemTurnBridge2"};

    AIDefender() = default;
    ~AIDefender() override;

    // Both bases' init: the states, the animations, the dust, the turn
    // cinematics, the waypoints, the configuration, the initial pose and the
    // girl; then a statue.
    void init() override;
    // Both bases' update: the messages, the state, then the golem's own
    // update with this step's walk.
    void update(float dt) override;
    void handleMessage(ControllerMessage& /*message*/) override { }
    // a and b: by type; a only: as cycle; neither: as action. Unknown names
    // play nothing.
    void playAnimation(const std::string& name, bool a, bool b) override;
    void saveConfig() override;
    // Kinds 0 to 4, 6 and 7; the object is not used.
    void handleEvent(InterfaceWorldObject* object, int kind, bool flag) override;
    std::unique_ptr<Controller> clone() const override { return std::make_unique<AIDefender>(); }

    // The body's activation: awakening, half-turn, ready, then the walk.
    void awaken();
    // The body's reset: a statue at the initial pose.
    void backToStatue();
    const Matrix& getInitialPose() const { return initialPose_; }

    // The next waypoint, or idle when there is none.
    void selectNextWaypoint();
    void setAnimations(const std::string& current, const std::string& next, bool byType);
    void chooseTurn(const std::string& turn, const std::string& next);
    // Side -1 (the left foot) or +1.
    void footstep(int side);

    // Before init: the animations come from here instead of the golem's
    // skeleton (tests).
    void setAnimation(std::unique_ptr<GolemAnimation> animation) { animation_ = std::move(animation); }
    GolemAnimation* getAnimation() const { return animation_.get(); }
    const std::string& getCurrentAnimation() const { return current_; }
    const std::string& getNextAnimation() const { return next_; }
    uint16_t getWaypointIndex() const { return waypointIndex_; }
    const Vector3& getTarget() const { return target_; }
    const std::vector<Vector3>& getWaypoints() const { return waypoints_; }
    int getLastFoot() const { return lastFoot_; }
    bool isAwake() const { return awake_; }
    float getWanderSpeed() const { return wanderSpeed_; }
    InterfaceParticleEmitter* getDust() const { return dust_; }

private:
    void idleGolem(float) { }
    void nextWaypoint(float dt);
    void turn(float dt);
    void golemWalk(float dt);
    void golemTransition(float dt);
    void golemWaitForGirl(float dt);
    void golemWaitSection3(float dt);
    void golemTurn(float dt);
    void golemWaitToTravel(float) { }
    void test(float) { }

    // Turns a tenth of the yaw gap toward the target; the gap, radians.
    float steerToTarget();
    Vector3 position() const;
    Vector3 girlPosition() const;
    bool transitionDone() const;
    void playCinematic(int id);
    void readConfig();

    std::unique_ptr<GolemAnimation> animation_;
    std::string current_ = kNoAnimation;
    std::string next_ = kNoAnimation;
    std::vector<Vector3> waypoints_;
    uint16_t waypointIndex_ = 0; // of the next waypoint to take
    Vector3 target_;             // the waypoint approached; (0, 0, 0) for none
    Vector3 step_;               // this update's walk
    float coneVisionAngle_ = 0;  // radians
    float coneVisionDistance_ = 0;
    float sphereAuditionRadius_ = 0;
    float wanderSpeed_ = 0; // units per second
    float chaseSpeed_ = 0;
    float distanceToWaypoint_ = 0; // arrival distance
    int idleWaitTime_ = 0;
    Matrix initialPose_; // the golem's world matrix at init
    WorldObject* girl_ = nullptr;
    int leftTurn_ = -1; // cinematic ids, -1 for none
    int rightTurn_ = -1;
    int halfTurn_ = -1;
    int turnInUse_ = -1;
    int lastStepSound_ = 3;
    int lastFoot_ = 0;
    InterfaceParticleEmitter* dust_ = nullptr; // owned by the particle registry
    float bridgeWaitDistance_ = kBridgeWaitDistance;
    bool awake_ = false;
};
