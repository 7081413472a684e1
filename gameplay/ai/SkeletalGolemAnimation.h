#pragma once
// The golem's animations as the game plays them: the records of the names
// the AI uses, looked up once in AnimationManager, played on the golem's
// animated instance. Owned by its AIDefender; main thread only.

#include "gameplay/ai/GolemAnimation.h"

#include <map>
#include <string>
#include <vector>

struct SkeletalAnimationInfo;

class SkeletalGolemAnimation : public GolemAnimation {
public:
    // `instance` may be null (an object without a skeleton plays nothing).
    SkeletalGolemAnimation(InstanceSkeletalAnimation* instance, const std::vector<const char*>& names);

    bool has(const std::string& name) const override { return find(name) != nullptr; }
    void playByType(const std::string& name) override;
    void playCycle(const std::string& name) override;
    void executeAction(const std::string& name) override;
    void playActionThenCycle(const std::string& action, const std::string& cycle) override;
    void stop(const std::string& name) override;
    void clearAllCycles() override;
    void removeAllActions() override;
    bool isActionPlaying(const std::string& name) const override;
    bool isCycleActive(const std::string& name) const override;
    float actionProgress(const std::string& name) const override;
    float progressPercent(const std::string& name) const override;

private:
    SkeletalAnimationInfo* find(const std::string& name) const;

    InstanceSkeletalAnimation* instance_;                   // the golem's, not owned
    std::map<std::string, SkeletalAnimationInfo*> records_; // owned by AnimationManager
};
