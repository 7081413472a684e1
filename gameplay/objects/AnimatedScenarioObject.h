#pragma once
// Looping animated scenery (the level kinds "flag" and "tree"): it plays
// the animation named like its mesh, from a random point of its first
// second and at a speed of its own (0.5 to 1), so that neighbours do not
// move in step. Updated by its section (the level must say
// staticObject="0"). Main thread only.

#include "gameplay/objects/WorldObject.h"

#include <string>

class AnimatedScenarioObject : public WorldObject {
public:
    explicit AnimatedScenarioObject(const std::string& animationName);

    const char* getWorldObjectType() const override { return "AnimatedScenarioObject"; }
    // Without a skeletal instance: only the base's.
    void init() override;
    void update(float dt) override { WorldObject::update(dt * speedFactor_); }

    const std::string& getAnimationName() const { return animationName_; }
    float getSpeedFactor() const { return speedFactor_; }

private:
    std::string animationName_;
    float speedFactor_;
};
