#pragma once
// The base of the three cannons that fire the girl from one island to the
// next. A cannon stands hidden in its housing until she touches its body;
// it then rises (its cinematic "canonSalir_" + full name), takes her in,
// turns its base bone (yaw) and then its axis bone (pitch) to its aim at
// 0.0314 rad an update, and fires her out along the barrel. The kinds differ
// in who aims and who fires (getCannonType: "MANUAL", "SEMIAUTO", "AUTO").
// The girl's controller drives the sequence: activate, setReady, enter,
// canShoot, shoot. The occupant is held by a checked handle, so a girl gone
// mid-ride leaves no dangling pointer. Owned by its section. Main thread only.

#include "engine/util/ScriptHandle.h"
#include "gameplay/objects/WorldObject.h"

#include <string>

class CameraControllerCannon;

class Cannon : public WorldObject {
public:
    static constexpr const char* kRiseCinematicPrefix = "canonSalir_";
    static constexpr const char* kRiseSound = ".\\data\\sounds\\canonSalir.wav";
    static constexpr const char* kReadySound = ".\\data\\sounds\\canonListo.wav";
    static constexpr const char* kShotSound = ".\\data\\sounds\\disparoCanon.wav";
    static constexpr const char* kShotAction = "canonDeAgujeroDisparo";
    static constexpr const char* kShotEmitter = "canonExplosion";
    static constexpr const char* kBarrelEffect = "texEffect";
    static constexpr const char* kBarrelPicture = ".\\data\\materials\\additional textures\\interiorCanon.tga";
    static constexpr const char* kCannonCamera = "controler_camera_cannon";
    static constexpr const char* kOrbitCamera = "controler_camera_orbit";
    static constexpr const char* kZoneCameraSuffix = "_camera";
    static constexpr const char* kAxisBone = "huesoEje";
    static constexpr const char* kBaseBone = "huesoBaseAgujero";
    static constexpr const char* kMuzzleBottomBone = "huesoPuntaAbajo";
    static constexpr const char* kMuzzleTopBone = "huesoPuntaArriba";
    static constexpr float kTurnPerUpdate = 0.0314f; // radians of either turn an update
    static constexpr float kCameraBehind = 0.9f;     // the cannon camera's distance behind the muzzle
    static constexpr float kLaunchAhead = 2.0f;      // she leaves this far out of the muzzle
    static constexpr float kLaunchTurn = 3.14f;      // added to the yaw for her facing

    // `type` is the level objType; `fullName` the section name, '_' and the
    // object's name. Angles in radians.
    Cannon(const std::string& type, const std::string& fullName, float initialYaw, float initialPitch, float force);
    // Empties itself (the girl keeps nothing of it) and leaves the barrel view.
    ~Cannon() override;

    const char* getWorldObjectType() const override { return "Cannon"; }
    // Shown, the rise cinematic from its start, the rise sound.
    void activate() override;
    // Hidden, the four bones found, the shot emitter attached.
    void init() override;
    // A section reset or a new game: a rise still playing is posed at its
    // start and stopped; the cannon is emptied, not ready, not aimed, back at
    // its rest aim and out of the barrel view.
    void reset() override;

    // False, changing nothing, when occupied; otherwise the girl is taken in
    // (her rotation becomes the identity) and the kind's own step runs.
    virtual bool enter(WorldObject* girl);
    // Occupied and aimed (the automatic one also needs its time up).
    virtual bool canShoot() const;
    // Fires the occupant: she is shown and placed at the muzzle, the cannon
    // sinks back and resets its aim. Her launch velocity comes back.
    virtual Vector3 shoot();
    virtual const char* getCannonType() const = 0;
    virtual void setReady(bool on) { ready_ = on; }

    // One update of the two bone turns (only while ready).
    void updateAim();
    // The barrel direction's muzzle point M, axis point E (false, and
    // nothing written, for a cannon that lacks a bone).
    bool getMuzzle(Vector3& muzzle, Vector3& axis) const;

    const std::string& getFullName() const { return fullName_; }
    WorldObject* getOccupant() const;
    bool isOccupied() const { return getOccupant() != nullptr; }
    bool hasBones() const;
    bool isReady() const { return ready_; }
    bool isAimed() const { return aimed_; }
    bool isInBarrelView() const { return barrelView_; }
    float getYaw() const { return yaw_; }
    float getPitch() const { return pitch_; }
    float getYawBlend() const { return yawBlend_; }
    float getPitchBlend() const { return pitchBlend_; }
    float getInitialYaw() const { return initialYaw_; }
    float getInitialPitch() const { return initialPitch_; }
    float getForce() const { return force_; }
    int getRiseCinematicId() const { return riseCinematic_; }
    bool isRising() const;

protected:
    // The kind's steps around the common ones.
    virtual void onEnter() { }
    void enterBarrelView();
    void leaveBarrelView();
    // The cannon camera 0.9 behind the muzzle, looking along the barrel.
    void followWithCamera();
    // The common part of the shot.
    Vector3 fire();
    void emptyCannon() { occupant_ = ScriptHandle(); }
    void turnBone(int bone, float angle, float blend);
    static CameraControllerCannon* cannonCamera();

    float yaw_;
    float pitch_;

private:
    void restAim();

    std::string fullName_;
    ScriptHandle occupant_; // the girl's world object while she is inside
    int axisBone_ = -1;     // bone ids of the animated instance; -1 for none
    int baseBone_ = -1;
    int muzzleBottomBone_ = -1;
    int muzzleTopBone_ = -1;
    float initialYaw_;
    float initialPitch_;
    float yawStep_;   // blend gained an update; infinite for an angle of 0
    float pitchStep_; // (IEEE: clamped at the next update)
    float yawBlend_ = 0.0f;
    float pitchBlend_ = 0.0f;
    float force_;
    int riseCinematic_ = 0;
    int barrelEffectId_ = 0; // the "texEffect" this cannon switched on, 0 for none
    bool aimed_ = false;
    bool ready_ = false;
    bool barrelView_ = false;
};
