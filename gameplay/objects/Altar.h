#pragma once
// An altar the girl's strike activates: its parts rise, its ray glows and
// its camera shows the golem waking. Owned by its section. Main thread
// only.
//
// Still to come: the activation and its reset; this keeps its names.

#include "gameplay/objects/PartOwner.h"
#include "gameplay/objects/WorldObject.h"

#include <string>

class Altar : public WorldObject, public PartOwner {
public:
    // `targetName` is already prefixed with the section name.
    Altar(const std::string& bareName, const std::string& targetName, const std::string& sectionName)
        : WorldObject("altar"), bareName_(bareName), targetName_(targetName), sectionName_(sectionName)
    {
    }
    const std::string& getBareName() const { return bareName_; }
    const std::string& getTargetName() const { return targetName_; }
    const std::string& getSectionName() const { return sectionName_; }

private:
    std::string bareName_;
    std::string targetName_;
    std::string sectionName_;
};
