/*
 * Drives one Cal3D model per animated object. The play calls hand record ids, fades and weights to
 * the mixer, which owns the running cycles and actions, while this class keeps a small queue: a
 * watched action and the cycles that follow it. Each update poses the skeleton, turns the look-at
 * bones on top of that pose and then checks the queue, and the renderer afterwards reads the bones
 * through computeBonePalette. Most queries search the mixer's lists by id, so they know only what
 * the mixer currently holds.
 */
#include "scene/animation/InstanceSkeletalAnimation.h"

#include "scene/animation/AnimationManager.h"
#include "scene/animation/BonePalette.h"
#include "scene/animation/CalConvert.h"
#include "scene/animation/GameMixer.h"
#include "scene/animation/SkeletalAnimation.h"
#include "scene/animation/SkeletalAnimationInfo.h"

#include <cal3d/bone.h>
#include <cal3d/coremodel.h>
#include <cal3d/coreskeleton.h>
#include <cal3d/matrix.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <algorithm>

namespace {

// The core model an instance without skeleton type stands on: an empty
// skeleton and no animations.
CalCoreModel* emptyCoreModel()
{
    // Built on the first call and shared by every instance that needs it, so nothing may be loaded
    // into it for one object alone. It gets an empty core skeleton because CalModel builds its own
    // skeleton from the core model's.
    static CalCoreModel* model = [] {
        static CalCoreModel empty("");
        empty.setCoreSkeleton(new CalCoreSkeleton());
        return &empty;
    }();
    return model;
}

CalCoreModel* coreModelOf(SkeletalAnimation* skeleton)
{
    // A type whose skeleton is not loaded is treated like no type at all. The choice is made once,
    // in the constructor, so a skeleton loaded later does not reach an instance that already
    // exists.
    if (skeleton && skeleton->getCoreModel().getCoreSkeleton())
        return &skeleton->getCoreModel();
    return emptyCoreModel();
}

// The model's bone of the id, or null for an id its skeleton lacks.
CalBone* boneById(CalModel& model, int id)
{
    // Bone ids are positions in this vector. The sign is tested before the cast, since -1 (the
    // answer for an unknown bone name) would turn into a huge size_t.
    std::vector<CalBone*>& bones = model.getSkeleton()->getVectorBone();
    return id >= 0 && size_t(id) < bones.size() ? bones[id] : nullptr;
}

} // namespace

InstanceSkeletalAnimation::InstanceSkeletalAnimation(SkeletalAnimation* skeleton)
    : skeleton_(skeleton), model_(std::make_unique<CalModel>(coreModelOf(skeleton)))
{
    // The model made Cal3D's default mixer; ours takes its place, and the
    // model deletes it with itself.
    delete model_->getAbstractMixer();
    mixer_ = new GameMixer(model_.get());
    model_->setAbstractMixer(mixer_);
    // Growing past this capacity moves the rotators, so pointers into getBoneRotators() do not
    // survive addBoneRotator in general.
    rotators_.reserve(4);
}

// Defined here and not in the header, where CalModel is only declared: unique_ptr needs the
// complete type to delete it.
InstanceSkeletalAnimation::~InstanceSkeletalAnimation() = default;

void InstanceSkeletalAnimation::update(float dt)
{
    // The order matters. The model update writes the whole pose, so rotators run before it would
    // be overwritten, and the queue comes last to judge the action by this step's time. Follow-up
    // cycles it starts therefore show from the next update on.
    model_->update(dt);
    updateBoneRotators();
    if (queueActive)
        updateActionQueue();
}

void InstanceSkeletalAnimation::attachMeshes()
{
    if (skeleton_ && skeleton_->getMeshId() >= 0)
        model_->attachMesh(skeleton_->getMeshId());
}

// ---- playing -------------------------------------------------------------------

void InstanceSkeletalAnimation::playCycle(SkeletalAnimationInfo* record)
{
    if (!record)
        return;
    // With an action in the mixer and a follow-up waiting, the record only replaces that
    // follow-up. For example, with an attack running and idle queued, playCycle(run) starts run
    // once the attack is past half, not now.
    if (hasActions() && nextCycle) {
        nextCycle = record;
        queueActive = true;
        return;
    }
    // In the call below, a cycle's blendIn goes where the mixer's blendCycle takes the target
    // weight, and its blendOut where it takes the delay.
    record->setActive(true);
    mixer_->blendCycle(record->id, record->blendIn, record->blendOut);
}

// Fades the slotted cycles out, starts the action and arms the queue. An earlier watched action is
// not removed from the mixer, it just stops being watched. With next null, the queue ends at the
// hand-over point without starting anything.
void InstanceSkeletalAnimation::playAction(SkeletalAnimationInfo* action, SkeletalAnimationInfo* next,
                                           SkeletalAnimationInfo* second)
{
    if (!action)
        return;
    clearAllCycles();
    currentAction = action;
    nextCycle = next;
    secondCycle = second;
    queueActive = true;
    mixer_->executeAction(action->id, action->blendIn, action->blendOut, 1.0f, false);
}

// Unlike playAction, this leaves the running cycles and the queued ones alone. A follow-up that
// still waits now waits for this action instead.
void InstanceSkeletalAnimation::executeAction(SkeletalAnimationInfo* record)
{
    if (!record)
        return;
    currentAction = record;
    queueActive = true;
    mixer_->executeAction(record->id, record->blendIn, record->blendOut, 1.0f, false);
}

// A cycle replaces the slotted cycles; an action is laid over whatever plays and is not watched by
// the queue.
void InstanceSkeletalAnimation::playAnimation(SkeletalAnimationInfo* record)
{
    if (!record)
        return;
    if (record->isCycle()) {
        record->setActive(true);
        // Must come before playCycle, or the new cycle could be cleared together with the old
        // ones.
        clearAllCycles();
        playCycle(record);
    } else {
        mixer_->executeAction(record->id, record->blendIn, record->blendOut, 1.0f, false);
    }
}

void InstanceSkeletalAnimation::blendCycle(SkeletalAnimationInfo* record, float weight)
{
    constexpr float kLeast = 0.01f; // lower weights count as 0
    if (!record)
        return;
    if (weight < kLeast)
        weight = 0.0f;
    // A target weight of 0 marks a cycle that is on its way out. It is passed over, so a new
    // weight starts the cycle afresh below.
    for (GameMixer::Cycle& cycle : mixer_->getCycles()) {
        if (cycle.id != record->id || cycle.targetWeight == 0.0f)
            continue;
        if (weight != 0.0f) {
            cycle.targetWeight = weight;
            return;
        }
        mixer_->clearCycle(record->id, kCycleClearTime);
    }
    if (weight != 0.0f) {
        record->setActive(true);
        mixer_->blendCycle(record->id, weight, 0.0f);
    }
}

float InstanceSkeletalAnimation::addCycleWeight(SkeletalAnimationInfo* record, float delta, bool stop)
{
    constexpr float kLeast = 0.001f; // a lower target clears the cycle
    if (!record)
        return 0.0f;
    if (GameMixer::Cycle* cycle = mixer_->findCycle(record->id); cycle && cycle->targetWeight != 0.0f) {
        if (stop || cycle->targetWeight + delta < kLeast) {
            mixer_->clearCycle(record->id, kCycleClearTime);
            return 0.0f;
        }
        cycle->targetWeight = std::clamp(cycle->targetWeight + delta, 0.0f, 1.0f);
        return cycle->targetWeight;
    }
    float w = std::fabs(delta);
    record->setActive(true);
    mixer_->blendCycle(record->id, w, 0.0f);
    return w;
}

// Goes straight to the mixer with no delay: other cycles stay, and a waiting queue does not hold
// it back as it does in playCycle.
void InstanceSkeletalAnimation::playCycleAtWeight(SkeletalAnimationInfo* record, float weight)
{
    if (!record)
        return;
    record->setActive(true);
    mixer_->blendCycle(record->id, weight, 0.0f);
}

// A cycle is cleared with no fade, an action leaves over its blendOut. The record is marked
// inactive at once, even while the action still fades. The queue fields are not touched.
void InstanceSkeletalAnimation::stopAnimation(SkeletalAnimationInfo* record)
{
    if (!record)
        return;
    if (record->isCycle())
        mixer_->clearCycle(record->id, 0.0f);
    else
        mixer_->removeAction(record->id, record->blendOut);
    record->setActive(false);
}

// Only slotted cycles are cleared; the others play on. The result is false in every case and
// carries no information.
bool InstanceSkeletalAnimation::clearAllCycles()
{
    for (GameMixer::Cycle& cycle : mixer_->getCycles())
        if (cycle.slotted)
            mixer_->clearCycle(cycle.id, kCycleClearTime);
    return false;
}

bool InstanceSkeletalAnimation::removeAllActions()
{
    mixer_->removeAllActions();
    return false;
}

// Stops the watching only: the action itself plays on in the mixer.
void InstanceSkeletalAnimation::clearQueue()
{
    queueActive = false;
    currentAction = nullptr;
    nextCycle = nullptr;
}

// The flag here and the mixer's must agree, so changes go through this method, including the
// switch-off in updateActionQueue.
void InstanceSkeletalAnimation::setRootMotion(bool on)
{
    rootMotion_ = on;
    mixer_->setRootMotion(on);
}

// Leaves the record's active mark and the queue alone, unlike playCycle.
void InstanceSkeletalAnimation::blendCycleByName(const std::string& name, float weight, float delay)
{
    if (SkeletalAnimationInfo* record = AnimationManager::getInstance().getAnimation(name))
        mixer_->blendCycle(record->id, weight, delay);
}

// Hands over from the watched action to its follow-up cycles, once, when the action passes
// kQueueTakeOver. The action is not stopped; it plays out over the new cycles.
void InstanceSkeletalAnimation::updateActionQueue()
{
    const GameMixer::Action* action = currentAction ? mixer_->findAction(currentAction->id) : nullptr;
    // The duration is tested before the division, and the negated comparisons also reject NaN. For
    // an action of 2 seconds, time 1.0 gives exactly 0.5 and still waits; time 1.1 gives 0.55 and
    // hands over.
    if (!action || !(action->duration() > 0.0f) || !(action->time / action->duration() > kQueueTakeOver))
        return;
    if (nextCycle) {
        // From here on the rest of the action no longer moves the root transform.
        if (rootMotion_)
            setRootMotion(false);
        // Clears before the follow-ups start, since afterwards it could fade them too.
        clearAllCycles();
        mixer_->blendCycle(nextCycle->id, nextCycle->blendIn, nextCycle->blendOut);
        if (secondCycle) {
            mixer_->blendCycle(secondCycle->id, secondCycle->blendIn, secondCycle->blendOut);
            secondCycle = nullptr;
        }
        // The watched record is now a cycle's. The next check looks its id up among the actions,
        // so the queue rests as long as no action of that id runs.
        currentAction = nextCycle;
    } else {
        queueActive = false;
        currentAction = nullptr;
    }
    nextCycle = nullptr;
}

// ---- queries ---------------------------------------------------------------------

bool InstanceSkeletalAnimation::hasCycles() const { return !mixer_->getCycles().empty(); }
bool InstanceSkeletalAnimation::hasActions() const { return !mixer_->getActions().empty(); }

// A cycle with target weight 0 counts as stopped here, though hasCycles still counts it while it
// is in the mixer's list.
bool InstanceSkeletalAnimation::isCycleActive(const SkeletalAnimationInfo* record) const
{
    if (!record)
        return false;
    for (const GameMixer::Cycle& cycle : mixer_->getCycles())
        if (cycle.id == record->id && cycle.targetWeight != 0.0f)
            return true;
    return false;
}

bool InstanceSkeletalAnimation::isActionPlaying(const SkeletalAnimationInfo* record) const
{
    return record && mixer_->findAction(record->id);
}

float InstanceSkeletalAnimation::getActionProgress(int id) const
{
    const auto& actions = mixer_->getActions();
    // kAnyAction is negative and so can not be a core animation's id. It picks the front of the
    // list; an empty list has no front and must be tested first.
    const GameMixer::Action* action =
        id == kAnyAction ? (actions.empty() ? nullptr : &actions.front()) : mixer_->findAction(id);
    if (!action || !(action->duration() > 0.0f))
        return 0.0f;
    return action->time / action->duration();
}

// In seconds. A result of 0 can mean an action that has just begun as well as none at all;
// isActionPlaying tells them apart.
float InstanceSkeletalAnimation::getActionTime(int id) const
{
    const GameMixer::Action* action = mixer_->findAction(id);
    return action ? action->time : 0.0f;
}

// Knows only animations in the mixer: one that is loaded but not playing gives 0. Every type other
// than 1 is looked up among the cycles, fading ones included.
float InstanceSkeletalAnimation::getAnimationDuration(int id, int type) const
{
    constexpr int kActionType = 1;
    if (type == kActionType) {
        const GameMixer::Action* action = mixer_->findAction(id);
        return action ? action->duration() : 0.0f;
    }
    for (const GameMixer::Cycle& cycle : mixer_->getCycles())
        if (cycle.id == id)
            return cycle.duration();
    return 0.0f;
}

float InstanceSkeletalAnimation::getAnimationTime() const { return mixer_->getAnimationTime(); }

// ---- the root transform ----------------------------------------------------------

void InstanceSkeletalAnimation::setRootPosition(const Vector3& p) { mixer_->setRootPosition(CalVector(p.x, p.y, p.z)); }

Vector3 InstanceSkeletalAnimation::getRootPosition() const { return convertVectorCopy(mixer_->getRootPosition()); }

// The components pass through unchanged, so the caller must already have negated w for Cal3D.
void InstanceSkeletalAnimation::setRootRotation(const Quaternion& q)
{
    mixer_->setRootRotation(CalQuaternion(q.x, q.y, q.z, q.w));
}

Quaternion InstanceSkeletalAnimation::getRootRotation() const
{
    const CalQuaternion& q = mixer_->getRootRotation();
    return {q.x, q.y, q.z, q.w};
}

// ---- look-at and skinning --------------------------------------------------------

int InstanceSkeletalAnimation::getBoneId(const std::string& boneName) const
{
    CalCoreSkeleton* core = model_->getCoreModel()->getCoreSkeleton();
    return core ? core->getCoreBoneId(boneName) : -1;
}

// An unknown name becomes id -1 and then null. The core skeleton's id fits the instance's bones
// because Cal3D creates them in core order.
CalBone* InstanceSkeletalAnimation::getBone(const std::string& boneName) const
{
    int id = getBoneId(boneName);
    return boneById(*model_, id);
}

Quaternion InstanceSkeletalAnimation::getBoneRotation(int boneId) const
{
    CalBone* bone = boneById(*model_, boneId);
    if (!bone)
        return Quaternion();
    const CalQuaternion& q = bone->getRotation();
    return {q.x, q.y, q.z, q.w};
}

void InstanceSkeletalAnimation::setBoneRotation(int boneId, const Quaternion& rotation)
{
    if (CalBone* bone = boneById(*model_, boneId)) {
        bone->setRotation(CalQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
        // Without this the absolute pose and the skinning matrices would keep the old rotation.
        // The next model update poses the bone again, so a lasting change has to be set after each
        // update.
        bone->calculateState();
    }
}

Quaternion InstanceSkeletalAnimation::getBoneRotationAbsolute(int boneId) const
{
    CalBone* bone = boneById(*model_, boneId);
    if (!bone)
        return Quaternion();
    const CalQuaternion& q = bone->getRotationAbsolute();
    return {q.x, q.y, q.z, q.w};
}

Vector3 InstanceSkeletalAnimation::getBoneTranslationAbsolute(int boneId) const
{
    CalBone* bone = boneById(*model_, boneId);
    return bone ? convertVectorCopy(bone->getTranslationAbsolute()) : Vector3();
}

// Each call adds a rotator, even for a bone that already has one. The rotator is tied to this
// instance.
void InstanceSkeletalAnimation::addBoneRotator(const std::string& boneName, float weight)
{
    BoneRotator& rotator = rotators_.emplace_back();
    rotator.setBone(this, boneName, weight);
}

void InstanceSkeletalAnimation::lookAt(const Vector3& direction)
{
    for (BoneRotator& rotator : rotators_)
        rotator.lookAt(direction);
}

void InstanceSkeletalAnimation::stopLookAt()
{
    for (BoneRotator& rotator : rotators_)
        rotator.stopLookAt();
}

void InstanceSkeletalAnimation::updateBoneRotators()
{
    for (BoneRotator& rotator : rotators_)
        rotator.update();
}

int InstanceSkeletalAnimation::computeBonePalette(int submesh, BonePalette& palette) const
{
    if (!skeleton_ || submesh < 0 || size_t(submesh) >= skeleton_->getBonePalettes().size())
        return 0;
    // Position j in this list is the bone index that encodeMeshCache stored in the vertices. With
    // the list {2, 5, 9}, a vertex that stores 1 is moved by bone 5, so entry 1 must hold bone 5.
    const std::vector<int>& bones = skeleton_->getBonePalettes()[submesh];
    const std::vector<CalBone*>& modelBones = model_->getSkeleton()->getVectorBone();
    int count = int(std::min(bones.size(), size_t(BonePalette::kBones)));
    for (int j = 0; j < count; ++j) {
        int id = bones[j];
        // The slot is left as it was, not closed up: moving later bones forward would put them
        // under the wrong index.
        if (id < 0 || size_t(id) >= modelBones.size())
            continue;
        CalBone* bone = modelBones[id];
        const CalMatrix& m = bone->getTransformMatrix();
        const CalVector& t = bone->getTranslationBoneSpace();
        float* out = palette.bone(j);
        // Four rows of three: where the x, y and z axes go, then the translation. A vertex p ends
        // up at p.x * row0 + p.y * row1 + p.z * row2 + row3.
        const float rows[12] = {m.dxdx, m.dydx, m.dzdx, m.dxdy, m.dydy, m.dzdy, m.dxdz, m.dydz, m.dzdz, t.x, t.y, t.z};
        std::copy(rows, rows + 12, out);
    }
    return count;
}
