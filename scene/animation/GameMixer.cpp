/*
 * Schedules Cal3D cycles and actions and blends them into a model's skeleton, with the root bone
 * placed at a transform the caller can set. The scheduling calls only edit the two lists;
 * `updateAnimation` then advances times and weights and drops what has ended, and `updateSkeleton`
 * samples the tracks at those times. The pose therefore reflects the latest `updateAnimation`,
 * which should run first in a frame. With root motion on, `updateSkeleton` also changes the root
 * position and rotation, so each call builds on the one before.
 */
#include "scene/animation/GameMixer.h"

#include <cal3d/bone.h>
#include <cal3d/coreanimation.h>
#include <cal3d/corebone.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coremodel.h>
#include <cal3d/coretrack.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <cmath>

namespace {

// A looped animation must end on its first pose: like Cal3D's own mixer, a
// cycle whose tracks stop short of the duration gets a closing key equal to
// the first one (once; the core animation keeps it).
void closeLoop(CalCoreAnimation* core)
{
    std::list<CalCoreTrack*>& tracks = core->getListCoreTrack();
    if (tracks.empty() || !tracks.front() || tracks.front()->getCoreKeyframeCount() == 0)
        return;
    // The first track's last key decides for the whole animation. Once the closing key sits at the
    // duration this test returns early, so starting the cycle again adds no second one.
    CalCoreKeyframe* last = tracks.front()->getCoreKeyframe(tracks.front()->getCoreKeyframeCount() - 1);
    if (!last || last->getTime() >= core->getDuration())
        return;
    for (CalCoreTrack* track : tracks) {
        if (!track || track->getCoreKeyframeCount() == 0)
            continue;
        CalCoreKeyframe* first = track->getCoreKeyframe(0);
        auto* key = new CalCoreKeyframe();
        key->create();
        key->setTranslation(first->getTranslation());
        key->setRotation(first->getRotation());
        key->setTime(core->getDuration());
        track->addCoreKeyframe(key);
    }
}

// The conjugate over the squared length; a zero quaternion stays as it is.
CalQuaternion inverse(const CalQuaternion& q)
{
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n == 0.0f)
        return q;
    return CalQuaternion(-q.x / n, -q.y / n, -q.z / n, q.w / n);
}

// Takes `a` by value because Cal3D's `*=` changes its left operand. Quaternion products do not
// commute, so the argument order matters to every caller.
CalQuaternion product(CalQuaternion a, const CalQuaternion& b)
{
    a *= b;
    return a;
}

// Which first-update flag the last root track of an action showed.
enum class RootFlag { None, Set, Clear };

} // namespace

float GameMixer::Cycle::duration() const { return core->getDuration(); }
float GameMixer::Action::duration() const { return core->getDuration(); }

GameMixer::GameMixer(CalModel* model) : model_(model)
{
    cycles_.reserve(8);
    actions_.reserve(8);
}

// Ids outside the core model's range give null, which the scheduling calls turn into a false
// result.
CalCoreAnimation* GameMixer::coreAnimation(int id) const
{
    CalCoreModel* coreModel = model_->getCoreModel();
    if (id < 0 || id >= coreModel->getCoreAnimationCount())
        return nullptr;
    return coreModel->getCoreAnimation(id);
}

// The pointer refers into the vector, so it holds only until a cycle is next inserted or erased.
GameMixer::Cycle* GameMixer::findCycle(int id)
{
    for (Cycle& c : cycles_)
        if (c.id == id && c.slotted)
            return &c;
    return nullptr;
}

const GameMixer::Action* GameMixer::findAction(int id) const
{
    for (const Action& a : actions_)
        if (a.id == id)
            return &a;
    return nullptr;
}

bool GameMixer::blendCycle(int id, float weight, float delay)
{
    CalCoreAnimation* core = coreAnimation(id);
    if (!core)
        return false;
    Cycle* cycle = findCycle(id);
    if (!cycle) {
        if (weight == 0.0f)
            return true; // nothing to clear
        closeLoop(core);
        Cycle fresh;
        fresh.id = id;
        fresh.core = core;
        // New cycles go to the front, which shifts the others, so the pointer is taken after the
        // insertion. The weight starts at 0 and moves in `updateAnimation`.
        cycles_.insert(cycles_.begin(), fresh);
        cycle = &cycles_.front();
    } else if (weight == 0.0f) {
        // Out of its slot, the cycle is no longer found by id: a later blend of the same id starts
        // a fresh cycle beside the one still fading.
        cycle->slotted = false;
    }
    cycle->targetWeight = weight;
    cycle->targetDelay = delay;
    return true;
}

bool GameMixer::clearCycle(int id, float delay)
{
    if (!coreAnimation(id))
        return false;
    Cycle* cycle = findCycle(id);
    if (!cycle)
        return true;
    cycle->slotted = false;
    if (!cycle->async) {
        // From now on the cycle runs on its own clock, carried on from the
        // shared one.
        if (animationDuration_ == 0.0f) {
            cycle->timeFactor = 1.0f;
            cycle->time = 0.0f;
        } else {
            // A 1-second cycle under a shared duration of 2 gets factor 0.5; at shared time 1.2 it
            // carries on from 0.6 at half speed, so the pose does not jump when it leaves the
            // shared clock.
            cycle->timeFactor = cycle->duration() / animationDuration_;
            cycle->time = animationTime_ * cycle->timeFactor;
        }
        cycle->async = true;
    }
    cycle->targetWeight = 0.0f;
    cycle->targetDelay = delay;
    return true;
}

bool GameMixer::executeAction(int id, float delayIn, float delayOut, float weightTarget, bool autoLock)
{
    CalCoreAnimation* core = coreAnimation(id);
    if (!core)
        return false;
    Action action;
    action.id = id;
    action.core = core;
    action.delayIn = delayIn;
    action.delayOut = delayOut;
    action.weightTarget = weightTarget;
    action.autoLock = autoLock;
    // Nothing looks for a running action of the same id, so one id can run several times at once.
    actions_.insert(actions_.begin(), action);
    return true;
}

bool GameMixer::removeAction(int id, float fadeOut)
{
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        // Actions already fading out are passed over, so a second call reaches the next running
        // action of the id instead of restarting a fade.
        if (it->id != id || it->state == ActionState::Removing)
            continue;
        if (fadeOut <= 0.0f) {
            actions_.erase(it);
        } else {
            it->state = ActionState::Removing;
            it->removeTime = fadeOut;
            it->removeLeft = fadeOut;
            // Fading from the current weight, not the target, avoids a jump when the action was
            // still fading in.
            it->removeWeight = it->weight;
        }
        return true;
    }
    return false;
}

void GameMixer::removeAllActions() { actions_.clear(); }

namespace {

// One step of an action, as Cal3D times it; false once it has ended.
bool advance(GameMixer::Action& a, float dt)
{
    using State = GameMixer::ActionState;
    const float duration = a.duration();
    if (a.state != State::Stopped)
        a.time += dt;
    if (a.state == State::Removing) {
        a.removeLeft -= dt;
        // A locked action holds its last pose until the fade is over, while an unlocked one also
        // ends on reaching its duration.
        if (a.autoLock && a.time > duration)
            a.time = duration;
        if (a.removeLeft <= 0.0f || (!a.autoLock && a.time >= duration))
            return false;
        // From weight 0.8 with 0.2 of 0.5 seconds left this gives 0.8 x 0.2 / 0.5 = 0.32. The
        // divisor is above 0 because `removeAction` erases at once for a fade of 0 or less.
        a.weight = a.removeWeight * a.removeLeft / a.removeTime;
        return true;
    }
    // The states are tested in sequence, not as alternatives, so a long step can pass from In
    // through Steady to Out in one call. A `delayIn` of 0 skips the division, as time is then not
    // below it.
    if (a.state == State::In) {
        if (a.time < a.delayIn) {
            a.weight = a.time / a.delayIn * a.weightTarget;
        } else {
            a.state = State::Steady;
            a.weight = a.weightTarget;
        }
    }
    if (a.state == State::Steady) {
        if (!a.autoLock && a.time >= duration - a.delayOut) {
            a.state = State::Out;
        } else if (a.autoLock && a.time > duration) {
            a.state = State::Stopped;
            a.time = duration;
        }
    }
    if (a.state == State::Out) {
        if (a.time < duration) {
            // With duration 2, `delayOut` 0.5 and time 1.75 the weight is half the target. A
            // `delayOut` of 0 enters this state only at the end, where the other branch removes
            // the action.
            a.weight = (duration - a.time) / a.delayOut * a.weightTarget;
        } else {
            a.weight = 0.0f;
            return false;
        }
    }
    return true;
}

// One step of a cycle's weight (and of its own time once asynchronous);
// false once it has faded out.
bool advance(GameMixer::Cycle& c, float dt)
{
    if (c.targetDelay <= std::fabs(dt)) {
        c.weight = c.targetWeight;
        c.targetDelay = 0.0f;
        if (c.weight == 0.0f)
            return false;
    } else {
        // Each step covers its share of the remaining time, which makes the ramp linear: from 0 to
        // 1 in 0.5 seconds with steps of 0.1, the factors 0.2 and then 0.25 give the weights 0.2
        // and 0.4.
        float factor = dt / c.targetDelay;
        c.weight = (1.0f - factor) * c.weight + factor * c.targetWeight;
        c.targetDelay -= dt;
    }
    if (c.async) {
        c.time += dt * c.timeFactor;
        float duration = c.duration();
        if (c.time >= duration)
            c.time = duration > 0.0f ? std::fmod(c.time, duration) : 0.0f;
    }
    return true;
}

} // namespace

void GameMixer::updateAnimation(float deltaTime)
{
    // The shared clock moves by the duration computed in the previous update. While that is 0 the
    // time stays at 0, so the first synchronised cycle starts at its beginning.
    if (animationDuration_ == 0.0f) {
        animationTime_ = 0.0f;
    } else {
        animationTime_ += deltaTime;
        if (animationTime_ >= animationDuration_ || animationTime_ < 0.0f)
            animationTime_ = std::fmod(animationTime_, animationDuration_);
        // fmod keeps the sign of the time, so stepping backwards needs this: with duration 2, a
        // time of -0.3 becomes 1.7.
        if (animationTime_ < 0.0f)
            animationTime_ += animationDuration_;
    }

    for (auto it = actions_.begin(); it != actions_.end();)
        it = advance(*it, deltaTime) ? it + 1 : actions_.erase(it);

    float weights = 0.0f;
    float durations = 0.0f;
    for (auto it = cycles_.begin(); it != cycles_.end();) {
        if (!advance(*it, deltaTime)) {
            it = cycles_.erase(it);
            continue;
        }
        if (!it->async) {
            weights += it->weight;
            durations += it->weight * it->duration();
        }
        ++it;
    }
    // Cycles of 2 and 1 seconds with weights 1 and 0.5 give 2.5 / 1.5, about 1.67 seconds.
    // Asynchronous cycles are left out, so one fading on its own clock does not alter the pace of
    // the rest.
    animationDuration_ = weights > 0.0f ? durations / weights : 0.0f;
}

void GameMixer::updateSkeleton()
{
    CalSkeleton* skeleton = model_->getSkeleton();
    if (!skeleton)
        return;
    skeleton->clearState();
    std::vector<CalBone*>& bones = skeleton->getVectorBone();
    if (bones.empty())
        return;

    CalVector rootDelta; // the actions' weighted root motion of this update
    RootFlag flag = RootFlag::None;
    float rootWeight = 0.0f; // what the animations put on the root bone

    for (Action& action : actions_) {
        for (CalCoreTrack* track : action.core->getListCoreTrack()) {
            CalBone* bone = bones[track->getCoreBoneId()];
            CalVector translation;
            CalQuaternion rotation;
            track->getState(action.time, translation, rotation);
            if (bone->getCoreBone()->getParentId() == -1) {
                // Each root track overwrites the flag, so with several such actions the last in
                // the list, the oldest, decides how the rotation is handled below.
                flag = action.firstUpdate ? RootFlag::Set : RootFlag::Clear;
                if (rootMotion_) {
                    if (action.firstUpdate) {
                        action.startTranslation = translation;
                        action.lastTranslation = translation;
                        action.firstUpdate = false;
                    }
                    // The pose keeps the translation of the action's first update and the
                    // difference since the last update goes to the root transform. The first
                    // update yields a zero difference; later, a move of 0.5 at weight 0.5 adds
                    // 0.25.
                    CalVector delta = translation - action.lastTranslation;
                    action.lastTranslation = translation;
                    translation = action.startTranslation;
                    rootDelta += delta * action.weight;
                }
                if (bone == bones[0])
                    rootWeight += action.weight;
            }
            bone->blendState(action.weight, translation, rotation);
        }
    }
    // Locking here closes the actions' share of the blend before any cycle is added, which gives
    // actions priority over cycles.
    skeleton->lockState();

    // Synchronised cycles share a phase rather than a time: at 0.5 of a shared 2 seconds, a
    // 1-second cycle is sampled at 0.25.
    for (Cycle& cycle : cycles_) {
        float time;
        if (cycle.async)
            time = cycle.time;
        else
            time = animationDuration_ == 0.0f ? 0.0f : animationTime_ * cycle.duration() / animationDuration_;
        for (CalCoreTrack* track : cycle.core->getListCoreTrack()) {
            CalBone* bone = bones[track->getCoreBoneId()];
            CalVector translation;
            CalQuaternion rotation;
            track->getState(time, translation, rotation);
            if (bone == bones[0])
                rootWeight += cycle.weight;
            bone->blendState(cycle.weight, translation, rotation);
        }
    }
    skeleton->lockState();

    // The root bone's pose as the animations left it (its rest pose when no
    // animation reached it), then placed at the root transform.
    CalBone* root = bones[0];
    CalQuaternion pose = rootWeight > 0.0f ? root->getRotation() : root->getCoreBone()->getRotation();
    CalVector t = rootWeight > 0.0f ? root->getTranslation() : root->getCoreBone()->getTranslation();
    if (!rootMotion_) {
        t *= rootRotation_;
        root->setTranslation(t + rootPosition_);
        root->setRotation(product(pose, rootRotation_));
    } else {
        if (flag == RootFlag::None) {
            // With no action on a root track the start rotation follows the root rotation.
            startRotation_ = rootRotation_;
        } else if (flag == RootFlag::Set) {
            startBoneRotation_ = pose;
            startRotation_ = rootRotation_;
            lastRotation_ = product(pose, startRotation_);
        } else {
            CalQuaternion now = product(pose, startRotation_);
            // The inverse of the last rotation times the current one is the turn made since the
            // previous update; if the track did not turn, it is the identity and the root rotation
            // stays.
            rootRotation_ *= product(inverse(lastRotation_), now);
            lastRotation_ = now;
            // The turn is now part of the root rotation, so the bone goes back to its starting
            // rotation; keeping the animated pose would apply the turn twice.
            pose = startBoneRotation_;
        }
        root->setRotation(product(pose, rootRotation_));
        // The steps are turned by the rotation at the start of the motion, not the current one,
        // because the track's path is laid out in that starting frame.
        rootDelta *= startRotation_;
        rootPosition_ += rootDelta;
        root->setTranslation(t + rootPosition_);
    }
    // Runs after the root is placed, because the other bones' absolute transforms derive from
    // their parents.
    skeleton->calculateState();
}
