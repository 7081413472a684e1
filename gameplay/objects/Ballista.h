#pragma once
// A turret that watches the girl, turns its base (yaw) and barrel (pitch)
// bones toward a point ahead of her, and shoots projectiles cloned from a
// prototype while she is in range and the barrel lies inside its firing
// window. States "idle" (turning back to rest), "aware" (turning toward
// her) and "attacking" (aimed, firing at random intervals of one to two
// rates). A state machine and a world object in one; the factory hands out
// its world-object part. Owned by its section; main thread only.

#include "gameplay/ai/FiniteStateMachine.h"
#include "gameplay/objects/WorldObject.h"

#include <string>

class Ballista : public FiniteStateMachine<Ballista>, public WorldObject {
public:
    struct Settings {
        float range = 100.0f; // attacks at or below this distance
        float rate = 1.0f;    // seconds: the shortest interval between shots
        float speed = 1.0f;   // of its projectiles, units per second
        float fovMin = 40.0f; // near distance: an idle ballista becomes aware at or below it
        float fovMax = 60.0f; // far distance: an aware one goes idle at or beyond it
        float minYaw = -3.5f; // the firing window, radians (strict bounds)
        float maxYaw = 3.5f;
        float minPitch = 0.9f;
        float maxPitch = 1.9f;
        std::string projectile = "default"; // prototype name of its projectiles
    };

    static constexpr float kLead = 2.0f;        // units ahead of the girl along her front axis
    static constexpr float kAimHeight = 0.825f; // the aim point stands this high above her
    static constexpr float kBlendIn = 0.05f;    // aim blend gained per aware update
    static constexpr float kBlendOut = 0.01f;   // aim blend lost per idle update
    static constexpr const char* kShotAction = "canonBaseGiratoriaDisparo";
    static constexpr const char* kShotSound = ".\\data\\sounds\\disparoCanon.wav";
    static constexpr const char* kShotEmitters[6] = {"canonDisparoExplosion",    "canonDisparoFogonazo",
                                                     "canonDisparoHumoGravedad", "canonDisparoOnda",
                                                     "canonDisparoTrazadoras",   "canonExplosion"};
    static constexpr const char* kAxisBone = "huesoEje";
    static constexpr const char* kBaseBone = "huesoBase";
    static constexpr const char* kMuzzleBottomBone = "huesoPuntaAbajo";
    static constexpr const char* kMuzzleTopBone = "huesoPuntaArriba";
    // Where the spare projectile of init is fired from: far outside any
    // level, yet finite so that its direction and its physics bounds stay sane.
    static constexpr float kParkingCoordinate = 1.0e6f;
    static constexpr float kSpareSpeed = 0.1f;

    explicit Ballista(const Settings& settings);

    const char* getWorldObjectType() const override { return "Ballista"; }
    // Links to the girl, finds the bones, attaches the shot emitters and
    // fires a spare projectile far away, so that the first real shot reuses it.
    void init() override;
    // The object's update, then the state's.
    void update(float dt) override;

    const Settings& getSettings() const { return settings_; }
    float getYaw() const { return yaw_; }
    float getPitch() const { return pitch_; }
    float getCooldown() const { return cooldown_; }
    float getAimBlend() const { return aimBlend_; }
    WorldObject* getTargetObject() const { return target_; }
    // Distance to the girl; 0 without her.
    float distanceToTarget() const;
    // Turns the bones toward the aim point by `blend` (0 rest, 1 full) and
    // stores the aim's yaw and pitch.
    void aim(float blend);
    // One shot at the girl: the recoil action, the projectile, the sound and
    // the shot emitters.
    void fire();

private:
    void idle(float dt);
    void aware(float dt);
    void attacking(float dt);
    void turnBone(int bone, float angle, float blend, bool withOwnTurn);

    WorldObject* target_ = nullptr; // the girl; not owned
    Settings settings_;
    float yaw_ = 0.0f;      // radians
    float pitch_ = 0.0f;    // radians
    float cooldown_ = 0.0f; // seconds before the next shot may go
    float aimBlend_ = 0.0f;
    float lead_ = kLead;
    int axisBone_ = -1; // bone ids of the animated instance; -1 for none
    int baseBone_ = -1;
    int muzzleBottomBone_ = -1;
    int muzzleTopBone_ = -1;
};
