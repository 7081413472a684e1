#pragma once
// What the golem's AI does with its animations, by name: the few ways it
// plays them and the progress it waits on. The AI holds one; the game's
// plays the records of AnimationManager on the golem's animated instance,
// and tests script the progress instead. A name without a record plays
// nothing and reads as not playing. Owned by its AIDefender; main thread
// only.

#include <string>

class InstanceSkeletalAnimation;

class GolemAnimation {
public:
    virtual ~GolemAnimation() = default;

    virtual bool has(const std::string& name) const = 0;
    // As an action or as the only cycle, by the animation's own type.
    virtual void playByType(const std::string& name) = 0;
    // Every cycle cleared, then this one.
    virtual void playCycle(const std::string& name) = 0;
    virtual void executeAction(const std::string& name) = 0;
    // The action, then the cycle when it is half done.
    virtual void playActionThenCycle(const std::string& action, const std::string& cycle) = 0;
    virtual void stop(const std::string& name) = 0;
    virtual void clearAllCycles() = 0;
    virtual void removeAllActions() = 0;
    virtual bool isActionPlaying(const std::string& name) const = 0;
    virtual bool isCycleActive(const std::string& name) const = 0;
    // Time over duration of its running action, 0 to 1; 0 when none runs.
    virtual float actionProgress(const std::string& name) const = 0;
    // 100 x time / duration: of its action for an action, of the cycle
    // phase for a cycle; 0 when it does not run.
    virtual float progressPercent(const std::string& name) const = 0;
};
