#pragma once
// One object's animated instance of a skeleton type: a Cal3D model over the
// type's core model, animated by the game's mixer (`GameMixer`). Controllers
// and scripts play its cycles and actions through `SkeletalAnimationInfo`
// records; an action can carry up to two follow-up cycles that take over
// when it is half done. The mixer places the skeleton at the owner's root
// transform (a position and a rotation in Cal3D's convention, the Direct3D
// quaternion with w negated); with root motion on, an action's root track
// moves that transform instead of the pose. Bone rotators turn look-at
// bones on top of the pose, and the renderer takes each submesh's bone
// palette. Cal3D stays behind this floor: the model is held, and bones are
// reached by id with the engine's math types (rotations in Cal3D's
// convention). Owned by its world object; main thread only.

#include "platform/math/Math3D.h"
#include "scene/animation/BoneRotator.h"

#include <memory>
#include <string>
#include <vector>

class CalBone;
class CalModel;
class GameMixer;
class SkeletalAnimation;
struct BonePalette;
struct SkeletalAnimationInfo;

class InstanceSkeletalAnimation {
public:
    // Any action id in the queries.
    static constexpr int kAnyAction = -100;
    // Fade of the cycles that clearAllCycles and the weight operations clear (seconds).
    static constexpr float kCycleClearTime = 0.1f;
    // Progress of the watched action at which its follow-up cycles take over.
    static constexpr float kQueueTakeOver = 0.5f;

    // Over the type's core model; null gives an instance of an empty
    // skeleton that plays nothing.
    explicit InstanceSkeletalAnimation(SkeletalAnimation* skeleton);
    virtual ~InstanceSkeletalAnimation();
    InstanceSkeletalAnimation(const InstanceSkeletalAnimation&) = delete;
    InstanceSkeletalAnimation& operator=(const InstanceSkeletalAnimation&) = delete;

    // One game step of dt seconds: the model update (the mixer advances and
    // poses the skeleton at the root transform), the bone rotators, then the
    // action queue. Takes the place of Cal3D's model update.
    virtual void update(float dt);

    SkeletalAnimation* getSkeleton() const { return skeleton_; }
    GameMixer& getGameMixer() const { return *mixer_; }
    CalModel& getCalModel() const { return *model_; }
    // Attaches the skeleton type's Cal3D mesh, when it has one.
    void attachMeshes();

    // ---- playing -------------------------------------------------------------
    // Null records do nothing.
    void playCycle(SkeletalAnimationInfo* record);
    void playAction(SkeletalAnimationInfo* action, SkeletalAnimationInfo* next, SkeletalAnimationInfo* second);
    void executeAction(SkeletalAnimationInfo* record);
    void playAnimation(SkeletalAnimationInfo* record);
    void blendCycle(SkeletalAnimationInfo* record, float weight);
    float addCycleWeight(SkeletalAnimationInfo* record, float delta, bool stop);
    void playCycleAtWeight(SkeletalAnimationInfo* record, float weight);
    void stopAnimation(SkeletalAnimationInfo* record);
    bool clearAllCycles();
    bool removeAllActions();
    void clearQueue();
    void setRootMotion(bool on);
    // The mixer's blendCycle of the record registered under the name (the
    // cycle a clone starts with); nothing when there is none.
    void blendCycleByName(const std::string& name, float weight, float delay);

    // ---- queries -----------------------------------------------------------
    bool hasCycles() const;
    bool hasActions() const;
    bool isAnimating() const { return hasActions() || hasCycles(); }
    bool isCycleActive(const SkeletalAnimationInfo* record) const;
    bool isActionPlaying(const SkeletalAnimationInfo* record) const;
    bool isPlaying(const SkeletalAnimationInfo* record) const
    {
        return isCycleActive(record) || isActionPlaying(record);
    }
    // Time over duration of the first action of the id (of any id for
    // kAnyAction); 0 when none runs.
    float getActionProgress(int id) const;
    float getActionTime(int id) const;
    // Type 1: of the first action of the id; otherwise of its first cycle.
    float getAnimationDuration(int id, int type) const;
    // The shared time of the synchronised cycles (seconds): the cycle phase.
    float getAnimationTime() const;
    bool hasRootMotion() const { return rootMotion_; }

    // ---- the root transform (Cal3D's quaternion convention) ----------------
    void setRootPosition(const Vector3& p);
    Vector3 getRootPosition() const;
    void setRootRotation(const Quaternion& q);
    Quaternion getRootRotation() const;

    // ---- look-at and skinning ------------------------------------------------
    void addBoneRotator(const std::string& boneName, float weight);
    virtual void lookAt(const Vector3& direction);
    virtual void stopLookAt();
    void updateBoneRotators();
    std::vector<BoneRotator>& getBoneRotators() { return rotators_; }
    // The core skeleton's id of the bone name, -1 when there is none.
    int getBoneId(const std::string& boneName) const;
    // The instance's bone of that name, or null.
    CalBone* getBone(const std::string& boneName) const;
    // Bones by id (nothing, or zero, for an id the skeleton lacks): the
    // pose relative to the parent, which the mixer wrote in this step, and
    // the absolute pose. Setting a relative rotation recomputes the bone and
    // its children.
    Quaternion getBoneRotation(int boneId) const;
    void setBoneRotation(int boneId, const Quaternion& rotation);
    Quaternion getBoneRotationAbsolute(int boneId) const;
    Vector3 getBoneTranslationAbsolute(int boneId) const;
    // Fills the palette's first entries with the bones of the submesh's
    // palette (at most BonePalette::kBones); the rest keep their values.
    // Returns the number of entries written.
    int computeBonePalette(int submesh, BonePalette& palette) const;

    // The watched action and its queued cycles.
    SkeletalAnimationInfo* currentAction = nullptr;
    SkeletalAnimationInfo* nextCycle = nullptr;
    SkeletalAnimationInfo* secondCycle = nullptr;
    bool queueActive = false;

private:
    void updateActionQueue();

    SkeletalAnimation* skeleton_; // the skeleton type, owned by the resource cache
    std::unique_ptr<CalModel> model_;
    GameMixer* mixer_; // owned by the model
    std::vector<BoneRotator> rotators_;
    bool rootMotion_ = false;
};
