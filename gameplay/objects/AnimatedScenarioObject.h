#pragma once
// Looping animated scenery (the level kinds "flag" and "tree"): it plays
// the animation named like its mesh, at a speed of its own. Updated by its
// section (the level must say staticObject="0"). Main thread only.
//
// Still to come: the speed factor and the cycle; this keeps the name.

#include "gameplay/objects/WorldObject.h"

#include <string>

class AnimatedScenarioObject : public WorldObject {
public:
    explicit AnimatedScenarioObject(const std::string& animationName)
        : WorldObject("typeAnimatedScenarioObject"), animationName_(animationName)
    {
    }
    const char* getWorldObjectType() const override { return "AnimatedScenarioObject"; }
    const std::string& getAnimationName() const { return animationName_; }

private:
    std::string animationName_;
};
