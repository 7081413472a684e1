#pragma once
// The game's Cal3D mixer, plugged into its model with
// `CalModel::setAbstractMixer` (the model owns and deletes it). It keeps
// Cal3D's default scheduling and blending rules (cycles on one shared
// animation time whose duration is the weighted mean of the synchronised
// cycles; cycles fading out run on their own time; actions fade in and out;
// actions are blended first, then the cycles fill what weight is left) and
// adds what the library's mixer lacks: the core-animation id of every
// running animation, a cycle's target weight that can be read and set,
// removing an action with a fade-out, and a root transform (a position and
// a rotation, Cal3D's quaternion convention) at which the skeleton's root
// bone is placed, with a root-motion switch under which an action's root
// track moves that transform instead of the pose. Main thread only.

#include <cal3d/mixer.h>
#include <cal3d/quaternion.h>
#include <cal3d/vector.h>

#include <vector>

class CalCoreAnimation;
class CalModel;

class GameMixer final : public CalAbstractMixer {
public:
    // One running cycle. `slotted` marks the cycle that blendCycle and
    // clearCycle of its id address; a cleared cycle leaves its slot and fades
    // out on its own time.
    struct Cycle {
        int id = -1;
        CalCoreAnimation* core = nullptr;
        float weight = 0.0f;
        float targetWeight = 0.0f;
        float targetDelay = 0.0f; // seconds left to reach the target weight
        float time = 0.0f;        // own time, once asynchronous
        float timeFactor = 1.0f;
        bool async = false;
        bool slotted = true;
        float duration() const;
    };
    enum class ActionState { In, Steady, Out, Stopped, Removing };
    // One running action, with what root motion keeps of its root track.
    struct Action {
        int id = -1;
        CalCoreAnimation* core = nullptr;
        ActionState state = ActionState::In;
        float time = 0.0f;
        float weight = 0.0f;
        float delayIn = 0.0f;
        float delayOut = 0.0f;
        float weightTarget = 1.0f;
        bool autoLock = false;
        bool firstUpdate = true; // set when executed; root motion starts at the next first update
        float removeTime = 0.0f; // fade-out of a removal: seconds in total and left, and the weight it
        float removeLeft = 0.0f; // started from
        float removeWeight = 0.0f;
        CalVector startTranslation;
        CalVector lastTranslation;
        float duration() const;
    };

    explicit GameMixer(CalModel* model);
    ~GameMixer() override = default;
    GameMixer(const GameMixer&) = delete;
    GameMixer& operator=(const GameMixer&) = delete;

    // ---- scheduling, as Cal3D's mixer -------------------------------------
    // Starts the cycle (a new one at weight 0) or retargets the running one,
    // reaching `weight` in `delay` seconds; weight 0 clears it. False for an
    // id the core model does not have.
    bool blendCycle(int id, float weight, float delay);
    // The cycle of the id fades out over `delay` seconds on its own time.
    bool clearCycle(int id, float delay);
    bool executeAction(int id, float delayIn, float delayOut, float weightTarget = 1.0f, bool autoLock = false);
    // Removes the first action of the id: at once for a fade-out of 0 or
    // less, otherwise its weight falls to 0 over `fadeOut` seconds. False
    // when no such action runs.
    bool removeAction(int id, float fadeOut);
    void removeAllActions();

    void updateAnimation(float deltaTime) override;
    void updateSkeleton() override;

    // ---- the root transform --------------------------------------------------
    void setRootPosition(const CalVector& p) { rootPosition_ = p; }
    const CalVector& getRootPosition() const { return rootPosition_; }
    void setRootRotation(const CalQuaternion& q) { rootRotation_ = q; }
    const CalQuaternion& getRootRotation() const { return rootRotation_; }
    void setRootMotion(bool on) { rootMotion_ = on; }
    bool hasRootMotion() const { return rootMotion_; }

    // ---- what runs ---------------------------------------------------------
    // Newest first, as Cal3D lists them.
    std::vector<Cycle>& getCycles() { return cycles_; }
    const std::vector<Cycle>& getCycles() const { return cycles_; }
    std::vector<Action>& getActions() { return actions_; }
    const std::vector<Action>& getActions() const { return actions_; }
    // The first cycle of the id still in its slot (target weight not 0), or null.
    Cycle* findCycle(int id);
    const Action* findAction(int id) const;
    // The shared time and duration of the synchronised cycles (seconds).
    float getAnimationTime() const { return animationTime_; }
    float getAnimationDuration() const { return animationDuration_; }

private:
    CalCoreAnimation* coreAnimation(int id) const;

    CalModel* model_;
    std::vector<Cycle> cycles_;
    std::vector<Action> actions_;
    float animationTime_ = 0.0f;
    float animationDuration_ = 0.0f;

    CalVector rootPosition_;
    CalQuaternion rootRotation_;
    bool rootMotion_ = false;
    CalQuaternion startRotation_;     // the root rotation when the current root motion began
    CalQuaternion startBoneRotation_; // the root bone's rotation then
    CalQuaternion lastRotation_;      // root bone rotation times start rotation, previous update
};
